// The shared yes/no question.
#include "core/UI_Confirm.hpp"

#include "core/App.hpp"

namespace dl {

UI_Confirm::UI_Confirm(Node& node) : Panel(node, "UI_Confirm"), txt_info(node.find("img_frame/txt_info")) {
  node.find("img_frame/btn_no");
  node.find("img_frame/btn_yes");
  bindings_.add("btnConfirm", [this](int i) { btnConfirm(i); });
}

void UI_Confirm::ask(const std::string& text, std::function<void()> onYes) {
  txt_info.setText(text);
  onYes_ = std::move(onYes);
  node_.setActive(true);
}

// The answer is taken before running it, so onYes may ask again.
void UI_Confirm::btnConfirm(int index) {
  App::share().clickSound();
  node_.setActive(false);
  std::function<void()> yes = std::move(onYes_);
  onYes_ = nullptr;
  if (index == 1 && yes) yes();
}

}  // namespace dl
