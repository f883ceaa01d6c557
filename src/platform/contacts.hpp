// Contacts of moving bodies with the items of a layer: box overlaps, enter and exit events, blocking.
#pragma once

#include <string>
#include <vector>

#include "platform/scene.hpp"

namespace dl {

// An axis-aligned box in canvas units.
struct Box {
  float left = 0, bottom = 0, right = 0, top = 0;
  Vec2 centre() const { return {(left + right) / 2, (bottom + top) / 2}; }
};

// Whether two boxes share some area; boxes that only meet along an edge do not.
bool overlaps(const Box& a, const Box& b);
// A node's rectangle on the canvas.
Box canvasBox(const Node& node);
// The canvas point of a node's pivot.
Vec2 canvasPivot(const Node& node);

enum class ContactPhase { Enter, Exit };

struct ContactEvent {
  ContactPhase phase = ContactPhase::Enter;
  Node* body = nullptr;  // the moving body
  bool solid = false;    // the other blocks (true) or is a trigger (false)
  std::string tag;       // the other's tag
  Vec2 position;         // the other's pivot in world units
};

// Bodies tested against the tagged children of one layer. Solid others block a body's way
// forward (see blockedAhead); triggers only report. World units are canvas units measured
// from the world origin.
class Contacts {
 public:
  void setWorldOrigin(Vec2 canvasPoint) { origin_ = canvasPoint; }
  Vec2 toWorld(Vec2 canvasPoint) const { return {canvasPoint.x - origin_.x, canvasPoint.y - origin_.y}; }
  void setTags(std::vector<std::string> solid, std::vector<std::string> triggers);
  // The body's contact box is its child "box" when it has one, else the body itself.
  void addBody(Node& body);
  void setLayer(Node& layer);

  Box bodyBox(const Node& body) const;
  // Whether the body overlaps a solid whose centre lies above its box's centre: a body held
  // so does not move forward, which keeps the overlap (and so the contact) until it steers out.
  bool blockedAhead(const Node& body) const;
  // The solid that holds the body so, or null.
  const Node* blockerAhead(const Node& body) const;
  // This test's overlaps against the last test's: new ones enter, lost ones exit (also when
  // the other has left the layer). Exits come first, so a body that slides from one obstacle
  // onto the next within a step is left touching the second.
  std::vector<ContactEvent> test();
  // Drops the remembered overlaps without events, after the layer was emptied.
  void forget() { touching_.clear(); }

 private:
  struct Touch {
    Node* body;
    const Node* other;
    bool solid;
    std::string tag;
    Vec2 position;
  };
  // 1 solid, 0 trigger, -1 takes no part.
  int kindOf(const Node& other) const;
  struct Frame {
    Vec2 origin, size;
  };
  Frame layerFrame() const;
  static Box itemBox(const Node& item, const Frame& f);

  Vec2 origin_{};
  std::vector<std::string> solid_, triggers_;
  std::vector<Node*> bodies_;
  Node* layer_ = nullptr;
  std::vector<Touch> touching_;
};

}  // namespace dl
