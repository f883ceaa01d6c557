// The shared list rebuild of the activity panels.
#include "core/ListView.hpp"

#include <string_view>

#include "core/App.hpp"
#include "core/BtnWork.hpp"

namespace dl {

namespace {

constexpr float kIconGap = 4;                  // between two pictures of a strip
const std::string kRowTag = "btn_work";        // what the rows of a list are tagged
const std::string kDroppedTag = "~list_drop";  // a row or picture about to be removed
const std::string kName = "txt0";
const std::string kDetail = "txt1";
const std::string kIconModel = "img_icon";

// A direct child by name, or null; without building the path strings a find takes.
Node* childNamed(const Node& n, std::string_view name) {
  for (auto& c : n.children()) {
    if (c->name() == name) return c.get();
  }
  return nullptr;
}

// The same where the template must have it: a missing part fails as a find would.
Node& part(Node& n, const std::string& name) {
  Node* c = childNamed(n, name);
  return c ? *c : n.find(name);
}

bool same(Vec2 a, Vec2 b) {
  return a.x == b.x && a.y == b.y;
}

bool samePoints(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!same(a[i], b[i])) return false;
  }
  return true;
}

// The parts of a node only a template gives: a row that differs in one is never reused. The
// row itself is made a button by the list, whatever its template says.
bool sameKind(const Node& n, const Node& p, bool row = false) {
  return n.panelClass() == p.panelClass() && n.ownOrigin() == p.ownOrigin() && (row || n.isButton() == p.isButton()) &&
         n.hasText() == p.hasText() && n.hasFill() == p.hasFill();
}

void restoreLook(Node& n, const Node& p) {
  if (n.tag() != p.tag()) n.setTag(p.tag());
  if (n.active() != p.active()) n.setActive(p.active());
  if (!same(n.position(), p.position())) n.setPosition(p.position());
  if (!same(n.size(), p.size())) n.setSize(p.size().x, p.size().y);
  if (!same(n.anchor(), p.anchor())) n.setAnchor(p.anchor());
  if (!same(n.pivot(), p.pivot())) n.setPivot(p.pivot());
  if (n.stretchX() != p.stretchX()) n.setStretchX(p.stretchX());
  if (n.clip() != p.clip()) n.setClip(p.clip());
  if (n.scrolls() != p.scrolls()) n.setScrolls(p.scrolls());
  if (n.scrollOffset() != p.scrollOffset()) n.setScrollOffset(p.scrollOffset());
  n.setSprite(p.sprite());
  if (p.hasFill() && !(n.fillColor() == p.fillColor())) n.setFillColor(p.fillColor());
  if (n.fillAmount() != p.fillAmount()) n.setFillAmount(p.fillAmount());
  if (n.filled() != p.filled()) n.setFilled(p.filled());
  if (p.hasText()) n.setText(p.text());
  if (!(n.textColor() == p.textColor())) n.setTextColor(p.textColor());
  if (n.fontSize() != p.fontSize()) n.setFontSize(p.fontSize());
  if (n.align() != p.align()) n.setAlign(p.align());
  if (!samePoints(n.points(), p.points())) n.setPoints(p.points());
  if (n.lineWidth() != p.lineWidth()) n.setLineWidth(p.lineWidth());
  if (!(n.lineColor() == p.lineColor())) n.setLineColor(p.lineColor());
  n.setInteractable(p.interactable());
}

// A part of a row back to how its template made it. False when the part has changed in a way
// only a fresh copy undoes: a child added, removed or renamed, a component or a binding given.
// The strip's own pictures, after the template's children, are left to the strip; a picture
// is brought back to the strip's model under its own name.
bool restorePart(Node& n, const Node& p, const Node* strip, bool ownName = false) {
  if ((!ownName && n.name() != p.name()) || !sameKind(n, p) || n.component() || n.binding() != p.binding()) {
    return false;
  }
  const auto& kids = n.children();
  const auto& model = p.children();
  if (kids.size() < model.size() || (kids.size() != model.size() && &n != strip)) return false;
  for (std::size_t i = 0; i < model.size(); ++i) {
    if (!restorePart(*kids[i], *model[i], strip)) return false;
  }
  restoreLook(n, p);
  return true;
}

// The row itself carries its component, binding and handler, which the list sets anew.
bool restoreRow(Node& row, const Node& proto, const std::string& stripName) {
  if (row.name() != proto.name() || !sameKind(row, proto, true) || !row.componentAs<BtnWork>()) return false;
  if (row.children().size() != proto.children().size()) return false;
  const Node* strip = childNamed(row, stripName);
  for (std::size_t i = 0; i < proto.children().size(); ++i) {
    if (!restorePart(*row.children()[i], *proto.children()[i], strip)) return false;
  }
  restoreLook(row, proto);
  return true;
}

bool sameItem(const ListItem& a, const ListItem& b) {
  return a.kind == b.kind && a.index == b.index && a.txt1Red == b.txt1Red && a.txt0 == b.txt0 && a.txt1 == b.txt1 &&
         a.icons == b.icons;
}

// Removes the children from the given index on, in one pass.
void dropChildrenFrom(Node& parent, std::size_t from) {
  if (from >= parent.children().size()) return;
  for (std::size_t i = from; i < parent.children().size(); ++i) parent.children()[i]->setTag(kDroppedTag);
  parent.destroyChildrenWithTag(kDroppedTag);
}

// The strip's hidden img_icon is the model: one copy per picture, side by side from its place.
// The copies a reused row already has are rewritten; the rest are made or removed.
void showIcons(Node& item, const std::string& stripName, const Node* protoStrip,
               const std::vector<std::string>& icons) {
  Node* strip = childNamed(item, stripName);
  if (!strip) return;
  const std::size_t own = protoStrip ? protoStrip->children().size() : strip->children().size();
  if (icons.empty()) {
    dropChildrenFrom(*strip, own);
    return;
  }
  const Node& model = part(*strip, kIconModel);
  const float pitch = model.size().x + kIconGap;
  for (std::size_t i = 0; i < icons.size(); ++i) {
    const std::string name = "img_icon" + std::to_string(i);
    const std::size_t at = own + i;
    Node* icon = nullptr;
    if (at < strip->children().size() && restorePart(*strip->children()[at], model, nullptr, true)) {
      icon = strip->children()[at].get();
    } else {
      dropChildrenFrom(*strip, at);
      icon = strip->addChild(model.cloneTree());
    }
    if (icon->name() != name) icon->setName(name);
    icon->setSprite(icons[i]);
    icon->setPosition({model.position().x + pitch * static_cast<float>(i), model.position().y});
    icon->setActive(true);
  }
  dropChildrenFrom(*strip, own + icons.size());
}

float rowY(const ListShape& shape, std::size_t i) {
  return shape.y0 - shape.pitch * static_cast<float>(i);
}

}  // namespace

ListView::ListView(App& app, Node& panel, const std::string& layerName, const std::string& contentName)
    : layer(panel.find("img_frame/" + layerName)),
      content(layer.named(contentName)),
      txt_name(panel.find("img_frame/txt_name")),
      bn_back(panel.find("img_frame/bn_back")),
      bn_close(panel.find("img_frame/bn_close")),
      app_(app),
      protos_(std::make_unique<Node>()) {
  for (auto& c : layer.children()) {
    if (c->name().starts_with("txt_empty")) empty_lines_.push_back(c.get());
  }
}

void ListView::showEmptyLine(bool empty, const std::string& name) {
  for (Node* line : empty_lines_) line->setActive(empty && line->name() == name && !line->text().empty());
}

// An untouched copy of a template, outside the scene: what a reused row is brought back to.
Node& ListView::proto(const std::string& templ) {
  for (auto& c : protos_->children()) {
    if (c->name() == templ) return *c->children().front();
  }
  Node* holder = protos_->addChild(std::make_unique<Node>(templ));
  return app_.layouts().instantiate(templ, *holder);
}

bool ListView::untouchedSinceFill(std::size_t at, const Node& row) const {
  return at < filled_.size() && filled_[at].node == &row && filled_[at].revision == row.branchRevision() &&
         filled_[at].structure == row.structure();
}

// The rows of the last list, when they are still the content's last children and each can be
// brought back to its template: the first wanted of them stay, the others go. Otherwise every
// row goes and the list is made anew. A row untouched since its fill needs no bringing back.
std::vector<ListView::KeptRow> ListView::keepRows(const std::string& templ, std::size_t wanted) {
  std::vector<KeptRow> rows;
  const auto& kids = content.children();
  std::size_t first = kids.size();
  while (first > 0 && kids[first - 1]->tag() == kRowTag) --first;
  bool fits = templ == rowsTempl_ && first < kids.size();
  for (std::size_t i = 0; i < first && fits; ++i) fits = kids[i]->tag() != kRowTag;
  if (fits) {
    const Node& p = proto(templ);
    for (std::size_t i = first; i < kids.size() && rows.size() < wanted && fits; ++i) {
      const bool untouched = untouchedSinceFill(rows.size(), *kids[i]);
      fits = untouched || restoreRow(*kids[i], p, app_.names().iconStrip);
      rows.push_back({kids[i].get(), untouched});
    }
  }
  if (!fits) {
    content.destroyChildrenWithTag(kRowTag);
    filled_.clear();
    return {};
  }
  dropChildrenFrom(content, first + rows.size());
  return rows;
}

Node& ListView::makeRow(const std::string& templ) {
  Node& node = app_.layouts().instantiate(templ, content);
  auto work = std::make_unique<BtnWork>(app_);
  BtnWork* press = work.get();
  node.setComponent(std::move(work));
  node.setBinding("BtnWork.btnPress");
  node.setOnClick([press] { press->btnPress(); });
  return node;
}

void ListView::fillRow(Node& node, const ListShape& shape, std::size_t i, const ListItem& item, bool reused) {
  node.setPosition({0, rowY(shape, i)});
  BtnWork& work = *node.componentAs<BtnWork>();
  if (work.btn_type != item.kind || work.btn_index != item.index) node.touch();
  work.init(item.kind, item.index);
  part(node, kName).setText(item.txt0);
  Node& txt1 = part(node, kDetail);
  txt1.setText(item.txt1);
  txt1.setTextColor(item.txt1Red ? Color{255, 0, 0, 255} : Color{0, 0, 0, 255});
  const Node* protoStrip = reused ? childNamed(proto(shape.templ), app_.names().iconStrip) : nullptr;
  showIcons(node, app_.names().iconStrip, protoStrip, item.icons);
}

void ListView::remember(std::size_t at, Node& node, float y, const ListItem& item) {
  if (filled_.size() <= at) filled_.resize(at + 1);
  FilledRow& f = filled_[at];
  f.node = &node;
  f.revision = node.branchRevision();
  f.structure = node.structure();
  f.y = y;
  if (!sameItem(f.item, item)) f.item = item;
}

void ListView::rebuild(int ui_step, const std::string& title, const ListShape& shape,
                       const std::vector<ListItem>& items, const std::string& emptyLine) {
  layer.setActive(true);
  std::vector<KeptRow> kept;
  if (ui_step == 0) {
    kept = keepRows(shape.templ, items.size());
  } else {
    content.destroyChildrenWithTag(kRowTag);
    filled_.clear();
  }
  showEmptyLine(ui_step == 0 && items.empty(), emptyLine);
  if (ui_step != 0) return;
  txt_name.setText(title);
  bn_back.setActive(false);
  bn_close.setActive(true);
  content.setSize(0, shape.height);
  content.setPosition({0, 0});
  rowsTempl_ = shape.templ;
  filled_.resize(kept.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bool reused = i < kept.size();
    Node& node = reused ? *kept[i].node : makeRow(shape.templ);
    const float y = rowY(shape, i);
    if (reused && kept[i].untouched && filled_[i].y == y && sameItem(filled_[i].item, items[i])) continue;
    fillRow(node, shape, i, items[i], reused);
    remember(i, node, y, items[i]);
  }
}

}  // namespace dl
