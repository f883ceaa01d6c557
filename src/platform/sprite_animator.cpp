// Sprite-frame animations: read from JSON, played on nodes, advanced on fixed steps.
#include "platform/sprite_animator.hpp"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/common_services.hpp"

namespace dl {

using nlohmann::json;

namespace {

// Turns JSON lists of sprite names into animations and shows them by changing a node's sprite as
// time passes. Loading checks the whole text before it replaces anything; play then adds a running
// entry, and each step advances its time and picks the frame. Entries hold a bare node pointer and
// an index into the loaded list, so a node must be stopped before it is destroyed, and a new load
// ends whatever is running.
[[noreturn]] void fail(const std::string& origin, const std::string& what) {
  throw LayoutError("animations " + origin + ": " + what);
}

SpriteAnimator::Animation readAnimation(const std::string& origin, const std::string& name, const json& j) {
  SpriteAnimator::Animation a;
  a.name = name;
  if (!j.is_object() || !j.contains("frames") || !j.contains("fps")) {
    fail(origin, name + ": needs \"frames\" and \"fps\"");
  }
  // Unknown keys are refused, so a misspelt one is reported rather than ignored.
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() != "frames" && it.key() != "fps" && it.key() != "comment") {
      fail(origin, name + ": unknown key \"" + it.key() + "\"");
    }
  }
  const json& frames = j.at("frames");
  if (!frames.is_array() || frames.empty()) fail(origin, name + ": \"frames\" must be a list of sprite names");
  for (const json& f : frames) {
    if (!f.is_string() || f.get<std::string>().empty()) fail(origin, name + ": every frame must be a sprite name");
    a.frames.push_back(f.get<std::string>());
  }
  // Bounded so that the frame number, elapsed time times fps, always fits its integer.
  const double fps = j.at("fps").is_number() ? j.at("fps").get<double>() : 0;
  // An fps that is not a number has become 0 above and is refused here too.
  if (!(fps > 0 && fps <= 1000)) fail(origin, name + ": \"fps\" must be a number above 0, at most 1000");
  a.fps = static_cast<float>(fps);
  return a;
}

}  // namespace

void SpriteAnimator::load(const std::string& jsonText, const std::string& origin) {
  json j;
  try {
    j = json::parse(jsonText);
  } catch (const json::exception& e) {
    fail(origin, std::string("not valid JSON: ") + e.what());
  }
  if (!j.is_object()) fail(origin, "must be an object of animations by name");
  // Collected apart, so a bad entry throws while the old animations and what is running are still
  // intact.
  std::vector<Animation> read;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "comment") continue;
    read.push_back(readAnimation(origin, it.key(), it.value()));
  }
  // Running entries index the old list and must go before it is replaced; their nodes keep the
  // sprite last shown.
  running_.clear();
  animations_ = std::move(read);
  origin_ = origin;
}

void SpriteAnimator::loadFile(const std::string& path) {
  std::string text;
  if (!readWholeFile(path, text)) fail(path, "cannot be read");
  load(text, path);
}

const SpriteAnimator::Animation* SpriteAnimator::find(const std::string& name) const {
  for (const Animation& a : animations_) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

void SpriteAnimator::play(Node& node, const std::string& animation) {
  const Animation* a = find(animation);
  if (!a) fail(origin_, node.path() + ": no animation \"" + animation + "\"");
  plays.emplace_back(node.path(), animation);
  // Keeps one entry a node at most; playing the same animation again restarts it from its first
  // frame.
  stop(node);
  running_.push_back({&node, static_cast<std::size_t>(a - animations_.data()), 0.0f});
  node.setSprite(a->frames.front());
}

void SpriteAnimator::stop(const Node& node) {
  for (auto it = running_.begin(); it != running_.end();) {
    it = it->node == &node ? running_.erase(it) : it + 1;
  }
}

void SpriteAnimator::step(float dt) {
  for (Running& r : running_) {
    const Animation& a = animations_[r.animation];
    const float loop = static_cast<float>(a.frames.size()) / a.fps;
    // Four frames at 8 fps loop in 0.5 s: 0.45 plus a step of 0.1 wraps to 0.05, frame 0. Wrapping
    // also keeps the time small, so it stays precise however long the animation runs.
    r.elapsed = std::fmod(r.elapsed + dt, loop);
    auto frame = static_cast<std::size_t>(r.elapsed * a.fps);
    // Rounding can carry a time just short of the loop's end up to the frame count itself.
    if (frame >= a.frames.size()) frame = a.frames.size() - 1;
    r.node->setSprite(a.frames[frame]);
  }
}

const SpriteAnimator::Animation* SpriteAnimator::playing(const Node& node) const {
  for (const Running& r : running_) {
    if (r.node == &node) return &animations_[r.animation];
  }
  return nullptr;
}

}  // namespace dl
