// Box overlaps of bodies with a layer's items, the events they give, and blocking.
#include "platform/contacts.hpp"

#include <algorithm>

namespace dl {

bool overlaps(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

Box canvasBox(const Node& node) {
  Vec2 o = node.canvasOrigin();
  Vec2 s = node.effectiveSize();
  return {o.x, o.y, o.x + s.x, o.y + s.y};
}

Vec2 canvasPivot(const Node& node) {
  Vec2 o = node.canvasOrigin();
  Vec2 s = node.effectiveSize();
  return {o.x + node.pivot().x * s.x, o.y + node.pivot().y * s.y};
}

void Contacts::setTags(std::vector<std::string> solid, std::vector<std::string> triggers) {
  solid_ = std::move(solid);
  triggers_ = std::move(triggers);
}

void Contacts::addBody(Node& body) {
  bodies_.push_back(&body);
}

void Contacts::setLayer(Node& layer) {
  layer_ = &layer;
}

int Contacts::kindOf(const Node& other) const {
  if (std::find(solid_.begin(), solid_.end(), other.tag()) != solid_.end()) return 1;
  if (std::find(triggers_.begin(), triggers_.end(), other.tag()) != triggers_.end()) return 0;
  return -1;
}

Box Contacts::bodyBox(const Node& body) const {
  for (auto& c : body.children()) {
    if (c->name() == "box") return canvasBox(*c);
  }
  return canvasBox(body);
}

bool Contacts::blockedAhead(const Node& body) const {
  return blockerAhead(body) != nullptr;
}

const Node* Contacts::blockerAhead(const Node& body) const {
  if (!layer_ || !layer_->activeInHierarchy()) return nullptr;
  const Box b = bodyBox(body);
  const float centre = b.centre().y;
  const Frame f = layerFrame();
  for (auto& c : layer_->children()) {
    if (!c->active()) continue;
    // The box is a few sums now: it goes first, and only an item it meets has its tag read.
    const Box o = itemBox(*c, f);
    if (o.centre().y > centre && overlaps(b, o) && kindOf(*c) == 1) return c.get();
  }
  return nullptr;
}

// The layer's origin and size, taken once for all its items: an item's box from them is the
// same to the bit as canvasBox, which walks up the tree for each.
Contacts::Frame Contacts::layerFrame() const {
  return {layer_->canvasOrigin(), layer_->effectiveSize()};
}

Box Contacts::itemBox(const Node& item, const Frame& f) {
  const Vec2 o = item.canvasOriginIn(f.origin, f.size);
  const Vec2 s = item.effectiveSizeIn(f.size);
  return {o.x, o.y, o.x + s.x, o.y + s.y};
}

std::vector<ContactEvent> Contacts::test() {
  std::vector<Touch> now;
  if (layer_ && layer_->activeInHierarchy()) {
    const Frame f = layerFrame();
    for (Node* body : bodies_) {
      if (!body->activeInHierarchy()) continue;
      const Box b = bodyBox(*body);
      for (auto& c : layer_->children()) {
        if (!c->active() || !overlaps(b, itemBox(*c, f))) continue;
        const int kind = kindOf(*c);
        if (kind < 0) continue;
        now.push_back({body, c.get(), kind == 1, c->tag(), toWorld(canvasPivot(*c))});
      }
    }
  }
  auto has = [](const std::vector<Touch>& in, const Touch& t) {
    return std::any_of(in.begin(), in.end(), [&](const Touch& u) { return u.body == t.body && u.other == t.other; });
  };
  std::vector<ContactEvent> events;
  for (const Touch& t : touching_) {
    if (!has(now, t)) {
      events.push_back({ContactPhase::Exit, t.body, t.solid, t.tag, t.position});
    }
  }
  for (const Touch& t : now) {
    if (!has(touching_, t)) events.push_back({ContactPhase::Enter, t.body, t.solid, t.tag, t.position});
  }
  touching_ = std::move(now);
  return events;
}

}  // namespace dl
