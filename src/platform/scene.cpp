// The widget tree: hierarchy, lookups by path, geometry and change tracking.
#include "platform/scene.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>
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

namespace {

// Nodes come and go by the dozen whenever a press rebuilds a list, so each thread keeps the
// memory of the nodes it freed for its next ones. The list is plain data, readable while the
// thread ends; once it has been given back, a freed node goes straight to the allocator.
struct FreeBlock {
  FreeBlock* next;
};
struct FreeBlocks {
  FreeBlock* first = nullptr;
  std::size_t count = 0;
  bool closed = false;
};
thread_local FreeBlocks freeBlocks;
constexpr std::size_t kKeptBlocks = 1024;

// The address checker sees every node come and go, so a node used after it was freed is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepBlocks = false;
#else
constexpr bool kKeepBlocks = true;
#endif
#else
constexpr bool kKeepBlocks = true;
#endif

struct GiveBackAtExit {
  ~GiveBackAtExit() {
    freeBlocks.closed = true;
    while (FreeBlock* b = freeBlocks.first) {
      freeBlocks.first = b->next;
      ::operator delete(b);
    }
    freeBlocks.count = 0;
  }
};

FreeBlocks& blocks() {
  thread_local GiveBackAtExit giveBack;  // made on the thread's first node, undone at its end
  (void)giveBack;
  return freeBlocks;
}

}  // namespace

void* Node::operator new(std::size_t size) {
  FreeBlocks& list = blocks();
  if (!kKeepBlocks || size != sizeof(Node) || !list.first) return ::operator new(size);
  FreeBlock* b = list.first;
  list.first = b->next;
  --list.count;
  return b;
}

void Node::operator delete(void* p, std::size_t size) {
  FreeBlocks& list = blocks();
  if (!kKeepBlocks || size != sizeof(Node) || list.closed || list.count >= kKeptBlocks) {
    ::operator delete(p);
    return;
  }
  list.first = new (p) FreeBlock{list.first};
  ++list.count;
}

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
  // Kept children close up in place, in their order; the removed wait in the root's graveyard.
  auto kept = children_.begin();
  for (auto& c : children_) {
    if (c->tag_ == tag) {
      c->parent_ = nullptr;
      top->graveyard_.push_back(std::move(c));
    } else {
      if (&*kept != &c) *kept = std::move(c);
      ++kept;
    }
  }
  if (kept == children_.end()) return;
  children_.erase(kept, children_.end());
  touch();
  restructured();
  children_structure_ = freshStructure();
}

void Node::collectGarbage() {
  graveyard_.clear();
}

Node* Node::child(std::string_view name) const {
  for (auto& c : children_) {
    if (c->name_ == name) return c.get();
  }
  return nullptr;
}

// Walks the path part by part without copying a part out of it.
Node* Node::tryFind(const std::string& path) {
  Node* at = this;
  std::string_view rest = path;
  while (at) {
    const std::size_t slash = rest.find('/');
    at = at->child(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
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

// The unique nodes found by name since the tree last changed its shape, on this thread. A
// lookup hashes the asked name where it is, without a copy.
struct NamedKey {
  const Node* below;
  std::string name;
};
struct NamedLook {
  const Node* below;
  std::string_view name;
};
struct NamedHash {
  using is_transparent = void;
  std::size_t operator()(const NamedLook& k) const {
    return std::hash<const void*>()(k.below) * 31 + std::hash<std::string_view>()(k.name);
  }
  std::size_t operator()(const NamedKey& k) const { return (*this)(NamedLook{k.below, k.name}); }
};
struct NamedEqual {
  using is_transparent = void;
  static NamedLook look(const NamedKey& k) { return {k.below, k.name}; }
  static NamedLook look(const NamedLook& k) { return k; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return look(a).below == look(b).below && look(a).name == look(b).name;
  }
};
struct Found {
  std::uint64_t at;  // the branch's structure when it was found
  Node* node;
};
struct NamedCache {
  std::unordered_map<NamedKey, Found, NamedHash, NamedEqual> found;
};

}  // namespace

// A name that matches twice would leave the choice to the order of the layout: refuse it.
Node& Node::named(const std::string& name) {
  thread_local NamedCache cache;
  if (cache.found.size() > 4096) cache.found.clear();  // most are of branches long gone
  auto it = cache.found.find(NamedLook{this, name});
  if (it != cache.found.end() && it->second.at == structure_) return *it->second.node;
  Node& n = searchNamed(name);
  if (it != cache.found.end()) {
    it->second = {structure_, &n};
  } else {
    cache.found.emplace(NamedKey{this, name}, Found{structure_, &n});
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

// Everything a layout gives a node; what the rules attach (handlers, bindings, the scroll
// position) stays with the original.
Node::Node(CopyOf, const Node& from)
    : name_(from.name_),
      tag_(from.tag_),
      role_(from.role_),
      origin_(from.origin_),
      active_(from.active_),
      pos_(from.pos_),
      size_(from.size_),
      anchor_(from.anchor_),
      pivot_(from.pivot_),
      stretchX_(from.stretchX_),
      clip_(from.clip_),
      scroll_(from.scroll_),
      sprite_(from.sprite_),
      hasFillColor_(from.hasFillColor_),
      fillColor_(from.fillColor_),
      fillAmount_(from.fillAmount_),
      filled_(from.filled_),
      hasText_(from.hasText_),
      text_(from.text_),
      textColor_(from.textColor_),
      fontSize_(from.fontSize_),
      align_(from.align_),
      points_(from.points_),
      lineWidth_(from.lineWidth_),
      lineColor_(from.lineColor_),
      isButton_(from.isButton_),
      interactable_(from.interactable_),
      binding_(from.binding_),
      panelClass_(from.panelClass_),
      component_(from.component_ ? from.component_->clone() : nullptr),
      structure_(freshStructure()),
      children_structure_(freshStructure()) {}

// A copy is new to every lookup, so its children are put in place directly: no change to count
// and no branch above to tell.
std::unique_ptr<Node> Node::cloneTree() const {
  std::unique_ptr<Node> n(new Node(CopyOf{}, *this));
  n->children_.reserve(children_.size());
  for (auto& c : children_) {
    n->children_.push_back(c->cloneTree());
    n->children_.back()->parent_ = n.get();
  }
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
  change(sprite_, s);
}

void Node::setFillColor(Color c) {
  if (hasFillColor_ && fillColor_ == c) return;
  hasFillColor_ = true;
  fillColor_ = c;
  touch();
}

void Node::setFillAmount(float f) {
  change(fillAmount_, std::clamp(f, 0.0f, 1.0f));
}

void Node::setText(const std::string& t) {
  hasText_ = true;
  change(text_, t);
}

void Node::setTextColor(Color c) {
  change(textColor_, c);
}

void Node::setFontSize(int s) {
  change(fontSize_, s);
}

void Node::setAlign(Align a) {
  change(align_, a);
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
  change(lineWidth_, std::max(0.0f, w));
}

void Node::setLineColor(Color c) {
  change(lineColor_, c);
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
