// The shared list rebuild of the activity panels.
#include "core/ListPanel.hpp"

#include "core/App.hpp"
#include "core/BtnWork.hpp"

namespace dl {

ListView::ListView(Node& panel, const std::string& layerName, const std::string& contentName)
    : layer(panel.find("img_frame/" + layerName)),
      content(layer.named(contentName)),
      txt_name(panel.find("img_frame/txt_name")),
      bn_back(panel.find("img_frame/bn_back")),
      bn_close(panel.find("img_frame/bn_close")) {
  for (auto& c : layer.children()) {
    if (c->name().starts_with("txt_empty")) empty_lines_.push_back(c.get());
  }
}

void ListView::showEmptyLine(bool empty, const std::string& name) {
  for (Node* line : empty_lines_) line->setActive(empty && line->name() == name && !line->text().empty());
}

void ListView::rebuild(int ui_step, const std::string& title, const ListShape& shape,
                       const std::vector<ListItem>& items, const std::string& emptyLine) {
  layer.setActive(true);
  content.destroyChildrenWithTag("btn_work");
  showEmptyLine(ui_step == 0 && items.empty(), emptyLine);
  if (ui_step != 0) return;
  txt_name.setText(title);
  bn_back.setActive(false);
  bn_close.setActive(true);
  content.setSize(0, shape.height);
  content.setPosition({0, 0});
  Layouts& layouts = App::share().layouts();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ListItem& item = items[i];
    Node& node = layouts.instantiate(shape.templ, content);
    node.setPosition({0, shape.y0 - shape.pitch * static_cast<float>(i)});
    auto work = std::make_unique<BtnWork>();
    work->init(item.kind, item.index);
    BtnWork* press = work.get();
    node.setComponent(std::move(work));
    node.setBinding("BtnWork.btnPress");
    node.setOnClick([press] { press->btnPress(); });
    node.find("txt0").setText(item.txt0);
    Node& txt1 = node.find("txt1");
    txt1.setText(item.txt1);
    txt1.setTextColor(item.txt1Red ? Color{255, 0, 0, 255} : Color{0, 0, 0, 255});
  }
}

}  // namespace dl
