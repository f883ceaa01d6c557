// The shared yes/no question.
#include "core/UI_Confirm.hpp"

#include "core/App.hpp"

namespace dl {

// Asks one question at a time: ask stores the callback and shows the node, and btnConfirm hides it
// and runs the callback on 1. The layout's labels are copied here, before ask can overwrite them,
// so a later question without labels gets them back.
UI_Confirm::UI_Confirm(App& app, Node& node)
    : Panel(app, node, "UI_Confirm"),
      txt_info(node.find("img_frame/txt_info")),
      no_txt(node.find("img_frame/btn_no/txt")),
      yes_txt(node.find("img_frame/btn_yes/txt")),
      no_default_(no_txt.text()),
      yes_default_(yes_txt.text()) {
  bindings_.add("btnConfirm", [this](int i) { btnConfirm(i); });
}

void UI_Confirm::ask(const std::string& text, std::function<void()> onYes, const std::string& noLabel,
                     const std::string& yesLabel) {
  txt_info.setText(text);
  no_txt.setText(noLabel.empty() ? no_default_ : noLabel);
  yes_txt.setText(yesLabel.empty() ? yes_default_ : yesLabel);
  onYes_ = std::move(onYes);
  node_.setActive(true);
}

// The answer is taken before running it, so onYes may ask again.
void UI_Confirm::btnConfirm(int index) {
  app_.clickSound();
  node_.setActive(false);
  std::function<void()> yes = std::move(onYes_);
  // A moved-from function has no specified content, so it is cleared explicitly.
  onYes_ = nullptr;
  if (index == 1 && yes) yes();
}

}  // namespace dl
