// The widget tree: named nodes on a 720 x 1280 canvas (y up), with texts, sprites and buttons.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dl {

struct Vec2 {
  float x = 0;
  float y = 0;
};

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Color&) const = default;
};

// Thrown for a layout that does not fit the code: names the file and the path at fault.
class LayoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Something a node can carry for the rules (a list item's kind and index).
class Component {
 public:
  virtual ~Component() = default;
  virtual std::unique_ptr<Component> clone() const = 0;
};

// A component that follows the finger on its node (a touch area): positions in canvas units.
class PointerHandler : public Component {
 public:
  virtual void onPointerDown(Vec2 pos) = 0;
  virtual void onPointerMove(Vec2 pos) = 0;
  virtual void onPointerUp() = 0;
  virtual void onPointerExit() = 0;
};

enum class Align { Left, Center, Right };

// The handlers one panel (or the controller) offers to its buttons, by name: "btnSet" -> f(int).
class Bindings {
 public:
  using Handler = std::function<void(int)>;
  explicit Bindings(std::string owner) : owner_(std::move(owner)) {}
  void add(const std::string& name, Handler h);
  const Handler* find(const std::string& name) const;
  const std::string& owner() const { return owner_; }

 private:
  std::string owner_;
  std::vector<std::pair<std::string, Handler>> handlers_;
};

class Node {
 public:
  explicit Node(std::string name = "");
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // Freed nodes' memory is kept per thread for the next ones.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size);

  // --- identity and hierarchy
  const std::string& name() const { return name_; }
  void setName(std::string n);
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  // What a button does ("confirm", "cancel", "video", ...), as its layout names it; "" for none.
  const std::string& role() const { return role_; }
  void setRole(std::string r) { role_ = std::move(r); }
  Node* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  Node* addChild(std::unique_ptr<Node> child);
  // Detaches them at once; they are deleted at the next collectGarbage() of the root, so a
  // handler may rebuild the list its own button belongs to.
  void destroyChildrenWithTag(const std::string& tag);
  void collectGarbage();
  // Exact path of names below this node ("btn_video/txt"); throws LayoutError naming it.
  Node& find(const std::string& path);
  Node* tryFind(const std::string& path);
  Node* child(std::string_view name) const;  // the direct child of this name, or null
  // First node of this name at any depth below, in creation order (depth first).
  Node* findDeep(const std::string& name);
  // The only node of this name below, for a child a panel needs: throws LayoutError naming
  // the file and the paths when it is missing or found twice.
  Node& named(const std::string& name);
  std::string path() const;  // names from the root, joined by "/"
  std::unique_ptr<Node> cloneTree() const;

  // Layout file the node came from, for error messages.
  const std::string& origin() const;
  const std::shared_ptr<const std::string>& ownOrigin() const { return origin_; }  // null when inherited
  void setOrigin(std::shared_ptr<const std::string> o) { origin_ = std::move(o); }

  // --- visibility
  bool active() const { return active_; }
  void setActive(bool on);
  bool activeInHierarchy() const;

  // --- geometry (pivot placed at anchor of parent + position)
  Vec2 position() const { return pos_; }
  void setPosition(Vec2 p);
  Vec2 size() const { return size_; }
  void setSize(float w, float h);  // a stretched width keeps its stretch
  Vec2 anchor() const { return anchor_; }
  void setAnchor(Vec2 a);
  Vec2 pivot() const { return pivot_; }
  void setPivot(Vec2 p);
  bool stretchX() const { return stretchX_; }
  void setStretchX(bool s);
  bool clip() const { return clip_; }
  void setClip(bool c);
  bool scrolls() const { return scroll_; }
  void setScrolls(bool s) { scroll_ = s; }
  float scrollOffset() const { return scrollOffset_; }
  void setScrollOffset(float y);
  Vec2 effectiveSize() const;  // size with the stretch applied
  Vec2 canvasOrigin() const;   // bottom-left corner on the canvas
  // The same two from the parent's, for a walk down the tree that has them already.
  Vec2 effectiveSizeIn(Vec2 parentSize) const { return stretchX_ ? Vec2{parentSize.x, size_.y} : size_; }
  // One formula for both, so a walk down the tree and a lookup from a node agree to the bit; in
  // the header, as the walks call it for every node they pass.
  Vec2 canvasOriginIn(Vec2 parentOrigin, Vec2 parentSize) const {  // a node that has a parent
    const Vec2 s = effectiveSizeIn(parentSize);
    const float ax = parentOrigin.x + anchor_.x * parentSize.x + pos_.x;
    const float ay = parentOrigin.y + anchor_.y * parentSize.y + pos_.y + parent_->scrollOffset_;
    return {ax - pivot_.x * s.x, ay - pivot_.y * s.y};
  }

  // --- looks
  const std::string& sprite() const { return sprite_; }
  void setSprite(const std::string& s);
  bool hasFill() const { return hasFillColor_; }
  Color fillColor() const { return fillColor_; }
  void setFillColor(Color c);
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float f);
  bool filled() const { return filled_; }  // draws only the left fillAmount of itself
  void setFilled(bool f) { filled_ = f; }

  // --- text
  bool hasText() const { return hasText_; }
  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  Color textColor() const { return textColor_; }
  void setTextColor(Color c);
  int fontSize() const { return fontSize_; }
  void setFontSize(int s);
  Align align() const { return align_; }
  void setAlign(Align a);

  // The size every text below the root is drawn at, times its own (the player's text size).
  float textScale() const { return root()->textScale_; }
  void setTextScale(float s);

  // --- a line through points in canvas units from the node's bottom-left corner (a chart)
  const std::vector<Vec2>& points() const { return points_; }
  void setPoints(std::vector<Vec2> points);
  bool hasLine() const { return lineWidth_ > 0 && points_.size() >= 2; }
  float lineWidth() const { return lineWidth_; }
  void setLineWidth(float w);
  Color lineColor() const { return lineColor_; }
  void setLineColor(Color c);

  // --- button
  bool isButton() const { return isButton_; }
  bool interactable() const { return interactable_; }
  void setInteractable(bool on);
  const std::string& binding() const { return binding_; }
  void setBinding(std::string b) {
    binding_ = std::move(b);
    isButton_ = true;
    touch();
  }
  void setOnClick(std::function<void()> f) {
    onClick_ = std::move(f);
    touch();
  }
  bool hasHandler() const { return static_cast<bool>(onClick_); }
  void click();  // runs the bound handler

  // --- panels: the class named in the layout and the handlers it registered
  const std::string& panelClass() const { return panelClass_; }
  void setPanelClass(std::string c) {
    panelClass_ = std::move(c);
    touch();
  }
  Bindings* bindings() const { return bindings_; }
  void setBindings(Bindings* b) { bindings_ = b; }

  // --- rules' component
  Component* component() const { return component_.get(); }
  template <class T>
  T* componentAs() const {
    return dynamic_cast<T*>(component_.get());
  }
  void setComponent(std::unique_ptr<Component> c);

  // Rises on every change below the root, so a frontend redraws only when needed. A text, sprite,
  // colour, fill, font, alignment, line or visibility set to what it already is changes nothing.
  std::uint64_t revision() const { return root()->revision_; }
  void touch();
  // Changes whenever a node of this branch is added, removed, renamed or given a component: what
  // a lookup by name or path below it depends on. No two branches, on any thread, ever share a
  // value, so a lookup remembered with it holds exactly while it is unchanged.
  std::uint64_t structure() const { return structure_; }
  // The same for this node's own children only: their list, names and components.
  std::uint64_t childrenStructure() const { return children_structure_; }
  // Changes whenever this node or one below it is touched (as revision() counts: its looks,
  // place, visibility, handlers, children), to a value no node has had: a look at this branch
  // alone, remembered with it, holds exactly while it is unchanged.
  std::uint64_t branchRevision() const { return branch_revision_; }

 private:
  // Sets one of this node's looks and marks the change, unless it already holds the value.
  template <class T>
  void change(T& field, const T& value) {
    if (field == value) return;
    field = value;
    touch();
  }
  struct CopyOf {};
  Node(CopyOf, const Node& from);  // one node of cloneTree
  const Node* root() const;
  void restructured();
  Node& searchNamed(const std::string& name);

  std::string name_;
  std::string tag_;
  std::string role_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::shared_ptr<const std::string> origin_;

  bool active_ = true;
  Vec2 pos_{}, size_{}, anchor_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
  bool stretchX_ = false, clip_ = false, scroll_ = false;
  float scrollOffset_ = 0;

  std::string sprite_;
  bool hasFillColor_ = false;
  Color fillColor_{};
  float fillAmount_ = 1;
  bool filled_ = false;

  bool hasText_ = false;
  std::string text_;
  Color textColor_{0, 0, 0, 255};
  int fontSize_ = 30;
  Align align_ = Align::Center;
  float textScale_ = 1;

  std::vector<Vec2> points_;
  float lineWidth_ = 0;
  Color lineColor_{0, 0, 0, 255};

  bool isButton_ = false;
  bool interactable_ = true;
  std::string binding_;
  std::function<void()> onClick_;

  std::string panelClass_;
  Bindings* bindings_ = nullptr;

  std::unique_ptr<Component> component_;
  std::uint64_t revision_ = 0;
  std::uint64_t structure_;
  std::uint64_t children_structure_;
  std::uint64_t branch_revision_;
  std::vector<std::unique_ptr<Node>> graveyard_;
};

}  // namespace dl
