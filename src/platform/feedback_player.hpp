// Feedback clips by name: sprites moved over a card on fixed steps, and timed progress calls.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.hpp"

namespace dl {

class FeedbackPlayer : public Feedback {
 public:
  // One sprite of a clip: where it moves from and to between two steps, and how.
  struct Actor {
    std::string sprite;
    std::vector<std::string> frames;  // cycled at fps instead of one sprite
    float fps = 0;
    Vec2 size{80, 80};
    Vec2 from{}, to{};
    int start = 0, end = 0, until = -1;  // until: hidden after that step (-1: stays)
    float arc = 0;                       // the height of a hop over the way
    int repeat = 0;                      // there and back this many times
    enum class Ease { Linear, In, Out } ease = Ease::Linear;
    // A line instead of a sprite: from `from` to the first of these actors shown, at offset
    // from its middle (a fishing line from the rod's tip to the float).
    std::vector<int> follows;
    Vec2 offset{};
    float width = 3;
    Color color{74, 44, 18, 255};
  };
  struct Clip {
    std::string name;
    int steps = 1;
    std::string card;
    Vec2 size{560, 420};
    std::vector<Actor> actors;
  };

  // Reads { "actions": { "fish": "cast", ... }, "clips": { "cast": { "steps": 50, "card":
  // "fx_card", "actors": [ ... ] } } }; replaces what was read. Throws LayoutError naming the
  // origin and the entry at fault.
  void load(const std::string& jsonText, const std::string& origin);
  void loadFile(const std::string& path);

  void play(Node& layer, const std::string& action, std::function<void()> done) override;
  void run(int steps, std::function<void(float)> at, std::function<void()> done = {}) override;
  void step(float dt) override;
  void settle() override;
  bool running() const override { return !clips_.empty() || !runs_.empty(); }
  bool instant() const override { return instant_ || settling_; }
  void setInstant(bool on) { instant_ = on; }
  // Forgets everything running, without its callbacks, before the scene goes away.
  void clear();

  const Clip* clipFor(const std::string& action) const;
  // Where an actor stands and whether it is shown at a step of its clip.
  static Vec2 placeAt(const Actor& a, int step);
  static bool shownAt(const Actor& a, int step);
  // A line's far end at a step: the first followed actor shown, or nothing to draw.
  static std::optional<Vec2> lineEndAt(const Clip& c, const Actor& a, int step);
  std::string lastAction;  // the action of the clip played last
  std::size_t playCount = 0;

 private:
  struct Playing {
    const Clip* clip;
    Node* box;
    int step;
    float dt;  // the length of a step, for the frames' rate
    std::function<void()> done;
  };
  struct Running {
    int steps;
    int step;
    std::function<void(float)> at;
    std::function<void()> done;
  };
  void pose(Playing& p);
  static void poseLine(const Clip& c, const Actor& a, int step, Node& n);
  void finish(Playing p);

  // The clips and the actions that name them, as one file gave them; shared by the games of
  // a process that read the same file, never changed once read.
  struct Book {
    std::vector<Clip> clips;
    std::map<std::string, std::string> actions;
  };
  static std::shared_ptr<const Book> readBook(const std::string& jsonText, const std::string& origin);
  void use(std::shared_ptr<const Book> book, const std::string& origin);

  std::string origin_ = "feedback";
  std::shared_ptr<const Book> book_;
  std::vector<Playing> clips_;
  std::vector<Running> runs_;
  bool instant_ = false;
  bool settling_ = false;
};

}  // namespace dl
