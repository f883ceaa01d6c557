// Sprite-frame animations by name: each loops a node's sprite through its frames on fixed steps.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/services.hpp"

namespace dl {

class SpriteAnimator : public Animator {
 public:
  struct Animation {
    std::string name;
    std::vector<std::string> frames;  // sprite names
    float fps = 0;
  };

  // Reads { "role1_run": { "frames": ["role1_run0", ...], "fps": 10 }, ... }; replaces what
  // was read before. Throws LayoutError naming the origin and the entry at fault.
  void load(const std::string& jsonText, const std::string& origin);
  void loadFile(const std::string& path);

  // Shows the first frame at once; an unknown name is a LayoutError.
  void play(Node& node, const std::string& animation) override;
  void step(float dt) override;
  void stop(const Node& node);
  // Forgets every node, before the scene that holds them goes away.
  void clear() { running_.clear(); }

  const Animation* find(const std::string& name) const;
  // The animation running on a node, or null.
  const Animation* playing(const Node& node) const;

  std::vector<std::pair<std::string, std::string>> plays;  // node path, animation: every play

 private:
  struct Running {
    Node* node;
    std::size_t animation;
    float elapsed;
  };
  std::string origin_ = "animations";
  std::vector<Animation> animations_;
  std::vector<Running> running_;
};

}  // namespace dl
