// The widget tree: hierarchy, lookups by path, geometry and change tracking.
#include "platform/scene.hpp"

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace dl {

void Bindings::add(const std::string& name, Handler h) {
  handlers_.emplace_back(name, std::move(h));
}

const Bindings::Handler* Bindings::find(const std::string& name) const {
  for (auto& [n, h] : handlers_) {
    if (n == name) return &h;
  }
  return nullptr;
}

namespace {

// A value no tree has had: each thread counts in its own range, so no thread waits on another.
std::uint64_t freshStructure() {
  static std::atomic<std::uint64_t> threads{0};
  thread_local std::uint64_t next = (threads.fetch_add(1) + 1) << 40;
  return ++next;
}

// The same for branch revisions, which every touch takes: each thread has room for 2^44 of them.
std::uint64_t freshRevision() {
  static std::atomic<std::uint64_t> threads{0};
  thread_local std::uint64_t next = (threads.fetch_add(1) + 1) << 44;
  return ++next;
}

}  // namespace

Node::Node(std::string name)
    : name_(std::move(name)),
      structure_(freshStructure()),
      children_structure_(freshStructure()),
      branch_revision_(freshRevision()) {}

// This node's branch and every branch above it have changed their shape.
void Node::restructured() {
  for (Node* n = this; n; n = n->parent_) n->structure_ = freshStructure();
}

void Node::setName(std::string n) {
  name_ = std::move(n);
  restructured();
  if (parent_) parent_->children_structure_ = freshStructure();
}

void Node::setComponent(std::unique_ptr<Component> c) {
  component_ = std::move(c);
  restructured();
  if (parent_) parent_->children_structure_ = freshStructure();
}

Node* Node::addChild(std::unique_ptr<Node> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  touch();
  restructured();
  children_structure_ = freshStructure();
  return children_.back().get();
}

void Node::destroyChildrenWithTag(const std::string& tag) {
  Node* top = this;
  while (top->parent_) top = top->parent_;
  std::vector<std::unique_ptr<Node>> kept;
  bool removed = false;
  for (auto& c : children_) {
    if (c->tag() == tag) {
      c->parent_ = nullptr;
      top->graveyard_.push_back(std::move(c));
      removed = true;
    } else {
      kept.push_back(std::move(c));
    }
  }
  children_.swap(kept);
  if (removed) {
    touch();
    restructured();
    children_structure_ = freshStructure();
  }
}

void Node::collectGarbage() {
  graveyard_.clear();
}

Node* Node::tryFind(const std::string& path) {
  Node* at = this;
  std::size_t start = 0;
  while (at && start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    Node* next = nullptr;
    for (auto& c : at->children_) {
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    }
    at = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return at;
}

Node& Node::find(const std::string& path) {
  Node* n = tryFind(path);
  if (!n) {
    throw LayoutError("layout " + origin() + ": " + this->path() + " has no child \"" + path + "\"");
  }
  return *n;
}

Node* Node::findDeep(const std::string& name) {
  for (auto& c : children_) {
    if (c->name_ == name) return c.get();
    if (Node* n = c->findDeep(name)) return n;
  }
  return nullptr;
}

namespace {

void collectNamed(Node& node, const std::string& name, std::vector<Node*>& out) {
  for (auto& c : node.children()) {
    if (c->name() == name) out.push_back(c.get());
    collectNamed(*c, name, out);
  }
}

// The unique nodes found by name since the tree last changed its shape, on this thread.
struct NamedKey {
  const Node* below;
  std::string name;
  bool operator==(const NamedKey&) const = default;
};
struct NamedHash {
  std::size_t operator()(const NamedKey& k) const {
    return std::hash<const void*>()(k.below) * 31 + std::hash<std::string>()(k.name);
  }
};
struct Found {
  std::uint64_t at;  // the branch's structure when it was found
  Node* node;
};
struct NamedCache {
  std::unordered_map<NamedKey, Found, NamedHash> found;
};

}  // namespace

// A name that matches twice would leave the choice to the order of the layout: refuse it.
Node& Node::named(const std::string& name) {
  thread_local NamedCache cache;
  if (cache.found.size() > 4096) cache.found.clear();  // most are of branches long gone
  NamedKey key{this, name};
  auto it = cache.found.find(key);
  if (it != cache.found.end() && it->second.at == structure_) return *it->second.node;
  Node& n = searchNamed(name);
  if (it != cache.found.end()) {
    it->second = {structure_, &n};
  } else {
    cache.found.emplace(std::move(key), Found{structure_, &n});
  }
  return n;
}

Node& Node::searchNamed(const std::string& name) {
  std::vector<Node*> found;
  collectNamed(*this, name, found);
  if (found.empty()) throw LayoutError("layout " + origin() + ": " + path() + " has no child named \"" + name + "\"");
  if (found.size() > 1) {
    throw LayoutError("layout " + origin() + ": " + path() + " has more than one child named \"" + name +
                      "\": " + found[0]->path() + " and " + found[1]->path());
  }
  return *found[0];
}

std::string Node::path() const {
  if (!parent_) return name_.empty() ? std::string("(root)") : name_;
  if (!parent_->parent_) return name_;
  return parent_->path() + "/" + name_;
}

const std::string& Node::origin() const {
  static const std::string none = "(scene)";
  for (const Node* n = this; n; n = n->parent_) {
    if (n->origin_) return *n->origin_;
  }
  return none;
}

std::unique_ptr<Node> Node::cloneTree() const {
  auto n = std::make_unique<Node>(name_);
  n->tag_ = tag_;
  n->origin_ = origin_;
  n->active_ = active_;
  n->pos_ = pos_;
  n->size_ = size_;
  n->anchor_ = anchor_;
  n->pivot_ = pivot_;
  n->stretchX_ = stretchX_;
  n->clip_ = clip_;
  n->scroll_ = scroll_;
  n->sprite_ = sprite_;
  n->hasFillColor_ = hasFillColor_;
  n->fillColor_ = fillColor_;
  n->fillAmount_ = fillAmount_;
  n->filled_ = filled_;
  n->hasText_ = hasText_;
  n->text_ = text_;
  n->textColor_ = textColor_;
  n->fontSize_ = fontSize_;
  n->align_ = align_;
  n->points_ = points_;
  n->lineWidth_ = lineWidth_;
  n->lineColor_ = lineColor_;
  n->isButton_ = isButton_;
  n->interactable_ = interactable_;
  n->binding_ = binding_;
  n->panelClass_ = panelClass_;
  if (component_) n->component_ = component_->clone();
  for (auto& c : children_) n->addChild(c->cloneTree());
  return n;
}

bool Node::activeInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_) {
    if (!n->active_) return false;
  }
  return true;
}

void Node::setActive(bool on) {
  if (active_ != on) {
    active_ = on;
    touch();
  }
}

void Node::setPosition(Vec2 p) {
  pos_ = p;
  touch();
}

void Node::setSize(float w, float h) {
  size_ = {w, h};
  touch();
}

void Node::setAnchor(Vec2 a) {
  anchor_ = a;
  touch();
}

void Node::setPivot(Vec2 p) {
  pivot_ = p;
  touch();
}

void Node::setStretchX(bool s) {
  stretchX_ = s;
  touch();
}

void Node::setClip(bool c) {
  clip_ = c;
  touch();
}

void Node::setScrollOffset(float y) {
  scrollOffset_ = y;
  touch();
}

Vec2 Node::effectiveSize() const {
  Vec2 s = size_;
  if (stretchX_ && parent_) s.x = parent_->effectiveSize().x;
  return s;
}

Vec2 Node::canvasOrigin() const {
  if (!parent_) {
    Vec2 s = effectiveSize();
    return {pos_.x - pivot_.x * s.x, pos_.y - pivot_.y * s.y};
  }
  return canvasOriginIn(parent_->canvasOrigin(), parent_->effectiveSize());
}

void Node::setSprite(const std::string& s) {
  if (sprite_ != s) {
    sprite_ = s;
    touch();
  }
}

void Node::setFillColor(Color c) {
  hasFillColor_ = true;
  fillColor_ = c;
  touch();
}

void Node::setFillAmount(float f) {
  fillAmount_ = std::clamp(f, 0.0f, 1.0f);
  touch();
}

void Node::setText(const std::string& t) {
  hasText_ = true;
  if (text_ != t) {
    text_ = t;
    touch();
  }
}

void Node::setTextColor(Color c) {
  textColor_ = c;
  touch();
}

void Node::setFontSize(int s) {
  fontSize_ = s;
  touch();
}

void Node::setAlign(Align a) {
  align_ = a;
  touch();
}

void Node::setTextScale(float s) {
  Node* r = this;
  while (r->parent_) r = r->parent_;
  if (r->textScale_ != s) {
    r->textScale_ = s;
    touch();
  }
}

void Node::setPoints(std::vector<Vec2> points) {
  points_ = std::move(points);
  touch();
}

void Node::setLineWidth(float w) {
  lineWidth_ = std::max(0.0f, w);
  touch();
}

void Node::setLineColor(Color c) {
  lineColor_ = c;
  touch();
}

void Node::setInteractable(bool on) {
  if (interactable_ != on) {
    interactable_ = on;
    touch();
  }
}

void Node::click() {
  if (onClick_) onClick_();
}

const Node* Node::root() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  return n;
}

void Node::touch() {
  const std::uint64_t now = freshRevision();
  Node* n = this;
  n->branch_revision_ = now;
  while (n->parent_) {
    n = n->parent_;
    n->branch_revision_ = now;
  }
  ++n->revision_;
}

}  // namespace dl
