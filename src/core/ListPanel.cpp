// The shared list rebuild of the activity panels.
#include "core/ListPanel.hpp"

#include "core/App.hpp"
#include "core/BtnWork.hpp"

namespace dl {

namespace {

// Refills an activity panel's list from scratch on each rebuild: old rows go, then one template
// copy per item is placed, wired to its press and filled with texts and pictures. The constructor
// looks up the widgets once, and rebuild reuses those references. An open sub-view gets the layer
// with its rows cleared and nothing more.
constexpr float kIconGap = 4;  // between two pictures of a strip

// The strip's hidden img_icon is the model: one copy per picture, side by side from its place.
void showIcons(Node& item, const std::vector<std::string>& icons) {
  Node* strip = item.tryFind("ui_icons");
  if (!strip || icons.empty()) return;
  const Node& model = strip->find("img_icon");
  // The pitch follows the model's width: at 40 wide, the copies sit 0, 44 and 88 to the right of
  // it.
  const float pitch = model.size().x + kIconGap;
  for (std::size_t i = 0; i < icons.size(); ++i) {
    std::unique_ptr<Node> icon = model.cloneTree();
    icon->setName("img_icon" + std::to_string(i));
    icon->setSprite(icons[i]);
    icon->setPosition({model.position().x + pitch * static_cast<float>(i), model.position().y});
    icon->setActive(true);
    strip->addChild(std::move(icon));
  }
}

}  // namespace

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
  // Every line is set on each call, so one shown by an earlier rebuild goes off again.
  for (Node* line : empty_lines_) line->setActive(empty && line->name() == name && !line->text().empty());
}

void ListView::rebuild(int ui_step, const std::string& title, const ListShape& shape,
                       const std::vector<ListItem>& items, const std::string& emptyLine) {
  layer.setActive(true);
  content.destroyChildrenWithTag("btn_work");
  showEmptyLine(ui_step == 0 && items.empty(), emptyLine);
  // Title and header buttons stay as they are while a sub-view is open.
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
    // Rows go downwards: with y0 -80 and pitch 160 they sit at -80, -240, -400.
    node.setPosition({0, shape.y0 - shape.pitch * static_cast<float>(i)});
    auto work = std::make_unique<BtnWork>();
    work->init(item.kind, item.index);
    // Taken before the move empties work; the row then owns the object its click handler points
    // to.
    BtnWork* press = work.get();
    node.setComponent(std::move(work));
    node.setBinding("BtnWork.btnPress");
    node.setOnClick([press] { press->btnPress(); });
    node.find("txt0").setText(item.txt0);
    Node& txt1 = node.find("txt1");
    txt1.setText(item.txt1);
    txt1.setTextColor(item.txt1Red ? Color{255, 0, 0, 255} : Color{0, 0, 0, 255});
    showIcons(node, item.icons);
  }
}

}  // namespace dl
