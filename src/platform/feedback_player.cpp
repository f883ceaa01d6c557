// Feedback clips: read from JSON, built under a layer as sprites, posed on every fixed step.
#include "platform/feedback_player.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/common_services.hpp"
#include "platform/rich_text.hpp"

namespace dl {

using nlohmann::json;

namespace {

// Bounded so that a typing slip fails at start instead of freezing the screen for minutes.
constexpr int kMostSteps = 600;

// Every rule broken in a feedback file ends here as a LayoutError, so the readers below need no
// error results. Callers put the place in front of the reason, which gives messages such as:
// feedback <origin>: coin.actors[2]: "size" must be above 0.
[[noreturn]] void fail(const std::string& origin, const std::string& what) {
  throw LayoutError("feedback " + origin + ": " + what);
}

// Needs a JSON object, because an array's iterator has no key; the callers check that first.
// "comment" passes at every level, so notes can stand anywhere in the file, while a misspelt key
// fails instead of silently leaving a default in place.
void onlyKeys(const std::string& origin, const std::string& at, const json& j,
              std::initializer_list<const char*> keys) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "comment") continue;
    if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; })) {
      fail(origin, at + ": unknown key \"" + it.key() + "\"");
    }
  }
}

// An absent key returns the fallback without a range check, which is how "until" can come back as
// -1 although a written value must lie from 0 to most, both included. A value written as 3.0 is
// refused, since JSON holds it as a floating number.
int readSteps(const std::string& origin, const std::string& at, const json& j, const char* key, int fallback,
              int most) {
  if (!j.contains(key)) return fallback;
  const json& v = j.at(key);
  if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > most) {
    fail(origin, at + ": \"" + key + "\" must be a whole number of steps from 0 to " + std::to_string(most));
  }
  return v.get<int>();
}

// Negative values pass down to -4000. The fallback is not checked, so a caller with a narrower
// range must test the result itself.
float readNumber(const std::string& origin, const std::string& at, const json& j, const char* key, float fallback) {
  if (!j.contains(key)) return fallback;
  const json& v = j.at(key);
  if (!v.is_number() || std::fabs(v.get<double>()) > 4000) {
    fail(origin, at + ": \"" + key + "\" must be a number within 4000");
  }
  return static_cast<float>(v.get<double>());
}

// Both halves must be given; there is no default for one of them. The fallback may be another
// field already read, as readActor does for "to".
Vec2 readPair(const std::string& origin, const std::string& at, const json& j, const char* key, Vec2 fallback) {
  if (!j.contains(key)) return fallback;
  const json& v = j.at(key);
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number() ||
      std::fabs(v[0].get<double>()) > 4000 || std::fabs(v[1].get<double>()) > 4000) {
    fail(origin, at + ": \"" + key + "\" must be two numbers within 4000");
  }
  return {static_cast<float>(v[0].get<double>()), static_cast<float>(v[1].get<double>())};
}

// The key must be present: callers test contains() first, otherwise at() would throw the JSON
// library's exception in place of a LayoutError.
std::string readName(const std::string& origin, const std::string& at, const json& j, const char* key) {
  if (!j.at(key).is_string() || j.at(key).get<std::string>().empty()) {
    fail(origin, at + ": \"" + key + "\" must be a sprite name");
  }
  return j.at(key).get<std::string>();
}

// A line's ends and look: the actors it follows by their place in the clip's list.
void readLine(const std::string& origin, const std::string& at, const json& j, FeedbackPlayer::Actor& a) {
  const json& f = j.at("follows");
  if (!f.is_array() || f.empty()) fail(origin, at + ": \"follows\" must be a list of actor numbers");
  for (const json& k : f) {
    if (!k.is_number_integer() || k.get<int>() < 0) fail(origin, at + ": every followed actor must be a number from 0");
    // Only the lower bound can be checked here, because the later actors are not read yet.
    // readClip checks the upper bound once the whole list exists.
    a.follows.push_back(k.get<int>());
  }
  a.offset = readPair(origin, at, j, "offset", {});
  a.width = readNumber(origin, at, j, "width", a.width);
  if (!(a.width > 0 && a.width <= 40)) fail(origin, at + ": \"width\" must be a number above 0, at most 40");
  if (j.contains("color")) {
    // A value that is not a string and a string that is no colour both become nullopt, so one test
    // below reports either.
    const std::optional<Color> c =
        j.at("color").is_string() ? parseHexColor(j.at("color").get<std::string>()) : std::nullopt;
    if (!c) fail(origin, at + ": \"color\" must be a colour such as \"#4A2C12\"");
    a.color = *c;
  }
}

// Turns one entry of "actors" into an Actor and checks it fully, so the playing code can use its
// fields without tests. clipSteps bounds the times, so the clip's length has to be read first.
FeedbackPlayer::Actor readActor(const std::string& origin, const std::string& at, const json& j, int clipSteps) {
  using Actor = FeedbackPlayer::Actor;
  if (!j.is_object()) fail(origin, at + ": must be an object");
  onlyKeys(origin, at, j,
           {"sprite", "frames", "fps", "size", "from", "to", "start", "end", "until", "arc", "repeat", "ease",
            "follows", "offset", "width", "color"});
  Actor a;
  // Each key found counts as 1, so the sum refuses both an actor with no look and one with two.
  if (int(j.contains("sprite")) + int(j.contains("frames")) + int(j.contains("follows")) != 1) {
    fail(origin, at + ": needs \"sprite\" or \"frames\", one of them (or \"follows\" for a line)");
  }
  if (j.contains("follows")) readLine(origin, at, j, a);
  if (j.contains("sprite")) a.sprite = readName(origin, at, j, "sprite");
  if (j.contains("frames")) {
    const json& f = j.at("frames");
    if (!f.is_array() || f.empty()) fail(origin, at + ": \"frames\" must be a list of sprite names");
    for (const json& s : f) {
      if (!s.is_string() || s.get<std::string>().empty()) fail(origin, at + ": every frame must be a sprite name");
      a.frames.push_back(s.get<std::string>());
    }
    // The fallback of 0 fails the test below, which makes "fps" required wherever "frames" is
    // given.
    a.fps = readNumber(origin, at, j, "fps", 0);
    if (!(a.fps > 0 && a.fps <= 120)) fail(origin, at + ": \"fps\" must be a number above 0, at most 120");
  } else if (j.contains("fps")) {
    fail(origin, at + ": \"fps\" goes with \"frames\"");
  }
  a.size = readPair(origin, at, j, "size", a.size);
  if (a.size.x <= 0 || a.size.y <= 0) fail(origin, at + ": \"size\" must be above 0");
  a.from = readPair(origin, at, j, "from", {});
  // Without "to" the target is the start itself, so the actor stands still. "from" must therefore
  // be read first.
  a.to = readPair(origin, at, j, "to", a.from);
  a.start = readSteps(origin, at, j, "start", 0, clipSteps);
  a.end = readSteps(origin, at, j, "end", clipSteps, clipSteps);
  if (a.end < a.start) fail(origin, at + ": \"end\" comes before \"start\"");
  // -1 means the actor is not hidden again. "end" only stops the motion; "until" is what takes the
  // sprite off the card.
  a.until = readSteps(origin, at, j, "until", -1, clipSteps);
  if (a.until >= 0 && a.until < a.start) fail(origin, at + ": \"until\" comes before \"start\"");
  a.arc = readNumber(origin, at, j, "arc", 0);
  a.repeat = readSteps(origin, at, j, "repeat", 0, 50);
  if (j.contains("ease")) {
    const std::string e = j.at("ease").is_string() ? j.at("ease").get<std::string>() : "";
    if (e == "linear") {
      a.ease = Actor::Ease::Linear;
    } else if (e == "in") {
      a.ease = Actor::Ease::In;
    } else if (e == "out") {
      a.ease = Actor::Ease::Out;
    } else {
      fail(origin, at + ": \"ease\" must be \"linear\", \"in\" or \"out\"");
    }
  }
  return a;
}

// Reads the length before the actors, whose times are limited by it, and checks the links between
// actors last.
FeedbackPlayer::Clip readClip(const std::string& origin, const std::string& name, const json& j) {
  if (!j.is_object() || !j.contains("steps") || !j.contains("actors")) {
    fail(origin, name + ": needs \"steps\" and \"actors\"");
  }
  onlyKeys(origin, name, j, {"steps", "card", "size", "actors"});
  FeedbackPlayer::Clip c;
  c.name = name;
  c.steps = readSteps(origin, name, j, "steps", 1, kMostSteps);
  if (c.steps < 1) fail(origin, name + ": \"steps\" must be at least 1");
  if (j.contains("card")) c.card = readName(origin, name, j, "card");
  c.size = readPair(origin, name, j, "size", c.size);
  if (c.size.x <= 0 || c.size.y <= 0) fail(origin, name + ": \"size\" must be above 0");
  const json& actors = j.at("actors");
  if (!actors.is_array() || actors.empty()) fail(origin, name + ": \"actors\" must be a list of sprites");
  for (std::size_t i = 0; i < actors.size(); ++i) {
    c.actors.push_back(readActor(origin, name + ".actors[" + std::to_string(i) + "]", actors[i], c.steps));
  }
  // A second pass, since a line may follow an actor listed after it. In a clip of three where
  // actor 2 is a line, it may follow 0 and 1; 3 is out of range, 2 is itself, and another line has
  // no place of its own. lineEndAt indexes the list unchecked on the strength of this.
  for (std::size_t i = 0; i < c.actors.size(); ++i) {
    for (int k : c.actors[i].follows) {
      if (k >= static_cast<int>(c.actors.size()) || k == static_cast<int>(i) || !c.actors[k].follows.empty()) {
        fail(origin, name + ".actors[" + std::to_string(i) + "]: follows " + std::to_string(k) +
                         ", which is not another sprite of the clip");
      }
    }
  }
  return c;
}

// Each curve keeps 0 at 0 and 1 at 1, so easing changes the pace but not the ends. At u = 0.25, In
// gives 0.0625, Out gives 0.4375 and Linear 0.25.
float eased(FeedbackPlayer::Actor::Ease e, float u) {
  switch (e) {
    case FeedbackPlayer::Actor::Ease::In:
      return u * u;
    case FeedbackPlayer::Actor::Ease::Out:
      return 1 - (1 - u) * (1 - u);
    case FeedbackPlayer::Actor::Ease::Linear:
      break;
  }
  return u;
}

}  // namespace

// Parses and checks the whole text before anything is handed out, so a Book that exists is
// complete. It touches no player, which lets loadFile share one Book between several.
std::shared_ptr<const FeedbackPlayer::Book> FeedbackPlayer::readBook(const std::string& jsonText,
                                                                     const std::string& origin) {
  json j;
  try {
    j = json::parse(jsonText);
  } catch (const json::exception& e) {
    fail(origin, std::string("not valid JSON: ") + e.what());
  }
  if (!j.is_object() || !j.contains("actions") || !j.contains("clips") || !j.at("actions").is_object() ||
      !j.at("clips").is_object()) {
    fail(origin, "must hold \"actions\" (action to clip) and \"clips\" (clips by name)");
  }
  onlyKeys(origin, "the file", j, {"actions", "clips"});
  auto book = std::make_shared<Book>();
  // Clips go before actions, because each action is checked against the names collected here.
  for (auto it = j.at("clips").begin(); it != j.at("clips").end(); ++it) {
    if (it.key() == "comment") continue;
    book->clips.push_back(readClip(origin, it.key(), it.value()));
  }
  for (auto it = j.at("actions").begin(); it != j.at("actions").end(); ++it) {
    if (it.key() == "comment") continue;
    if (!it.value().is_string()) fail(origin, "action " + it.key() + ": must name a clip");
    const std::string clip = it.value().get<std::string>();
    if (std::none_of(book->clips.begin(), book->clips.end(), [&](const Clip& c) { return c.name == clip; })) {
      fail(origin, "action " + it.key() + ": no clip \"" + clip + "\"");
    }
    book->actions[it.key()] = clip;
  }
  return book;
}

// The running entries point into the old book's clips, so they are cleared before that book may be
// released.
void FeedbackPlayer::use(std::shared_ptr<const Book> book, const std::string& origin) {
  clear();
  book_ = std::move(book);
  origin_ = origin;
}

void FeedbackPlayer::load(const std::string& jsonText, const std::string& origin) {
  // readBook throws before use() is entered, so a bad text leaves the player with the book it had.
  use(readBook(jsonText, origin), origin);
}

namespace {

// The clips read from each file in this process, with the text they came from: the next game
// of the simulator, or a restart, takes them again while the file reads the same.
template <class Book>
class ReadBooks {
 public:
  std::shared_ptr<const Book> find(const std::string& path, const std::shared_ptr<const std::string>& text) {
    std::lock_guard<std::mutex> l(lock_);
    auto it = books_.find(path);
    // Equal pointers settle it cheaply; only different ones cost a comparison of the texts. A file
    // rewritten with the same contents still finds its book.
    if (it == books_.end() || (it->second.first != text && *it->second.first != *text)) return nullptr;
    return it->second.second;
  }
  void keep(const std::string& path, std::shared_ptr<const std::string> text, std::shared_ptr<const Book> book) {
    std::lock_guard<std::mutex> l(lock_);
    // Clearing drops only this table's references. A player still holding a book keeps it alive
    // through its own pointer.
    if (books_.size() >= 512) books_.clear();  // the folders of many tests: start again
    books_[path] = {std::move(text), std::move(book)};
  }

 private:
  std::mutex lock_;
  std::map<std::string, std::pair<std::shared_ptr<const std::string>, std::shared_ptr<const Book>>> books_;
};

}  // namespace

void FeedbackPlayer::loadFile(const std::string& path) {
  static ReadBooks<Book> read;
  auto text = readDataFile(path);
  if (!text) fail(path, "cannot be read");
  auto book = read.find(path, text);
  if (!book) {
    // Parsing runs outside the table's lock. Two threads may both parse a new file, and the later
    // keep() simply replaces the earlier entry.
    book = readBook(*text, path);
    read.keep(path, text, book);
  }
  use(std::move(book), path);
}

// Null when no book is loaded or the action has no clip. The pointer leads into the book's own
// list, so it is good only while that book lives.
const FeedbackPlayer::Clip* FeedbackPlayer::clipFor(const std::string& action) const {
  if (!book_) return nullptr;
  auto it = book_->actions.find(action);
  if (it == book_->actions.end()) return nullptr;
  for (const Clip& c : book_->clips) {
    if (c.name == it->second) return &c;
  }
  return nullptr;
}

Vec2 FeedbackPlayer::placeAt(const Actor& a, int step) {
  const int span = a.end - a.start;
  // Before start the share is 0 and after end it is 1, so the actor waits at "from" and rests at
  // "to". With start 10 and end 30, step 15 gives 5 / 20 = 0.25. An empty span would divide by
  // zero, so it jumps at start instead.
  float u = span > 0 ? std::clamp(static_cast<float>(step - a.start) / static_cast<float>(span), 0.0f, 1.0f)
                     : (step >= a.start ? 1.0f : 0.0f);
  if (a.repeat > 0) {
    // There and back repeat times: the way out on the first half of each round.
    const float phase = u * static_cast<float>(a.repeat) * 2;
    // With repeat 2 and a share of 0.4, phase is 1.6: leg 1 is a way back and f is 0.6, so u
    // becomes 0.4. At a share of 1 phase is 4, and the cap keeps it in the last leg, 3, where u
    // ends at 0.
    const int leg = std::min(static_cast<int>(phase), a.repeat * 2 - 1);
    const float f = phase - static_cast<float>(leg);
    u = leg % 2 == 0 ? f : 1 - f;
    if (step >= a.end) u = 0;
  }
  const float e = eased(a.ease, u);
  // The arc uses u before easing and peaks at u = 0.5. With an arc of 40, u = 0.25 lifts the actor
  // by 40 * 4 * 0.25 * 0.75 = 30, and both ends get no lift.
  return {a.from.x + (a.to.x - a.from.x) * e, a.from.y + (a.to.y - a.from.y) * e + a.arc * 4 * u * (1 - u)};
}

bool FeedbackPlayer::shownAt(const Actor& a, int step) {
  // Both bounds are included: start 5 with until 8 shows steps 5, 6, 7 and 8.
  return step >= a.start && (a.until < 0 || step <= a.until);
}

// The first followed actor that is shown wins, so list order is priority. A line following 0 and 1
// moves over to 1 on the step after 0 is hidden, and there is no end at all while none is shown.
std::optional<Vec2> FeedbackPlayer::lineEndAt(const Clip& c, const Actor& a, int step) {
  for (int k : a.follows) {
    const Actor& followed = c.actors[k];
    if (!shownAt(followed, step)) continue;
    const Vec2 p = placeAt(followed, step);
    return Vec2{p.x + a.offset.x, p.y + a.offset.y};
  }
  return std::nullopt;
}

// The line's node covers the card, so its points are the card's places moved to its corner.
void FeedbackPlayer::poseLine(const Clip& c, const Actor& a, int step, Node& n) {
  const std::optional<Vec2> end = lineEndAt(c, a, step);
  n.setActive(shownAt(a, step) && end.has_value());
  if (!end) return;
  // Places are measured from the card's centre: on a card of 200 by 100, the place (-40, 10)
  // becomes the point (60, 60).
  const Vec2 half{c.size.x / 2, c.size.y / 2};
  n.setPoints({{a.from.x + half.x, a.from.y + half.y}, {end->x + half.x, end->y + half.y}});
}

void FeedbackPlayer::play(Node& layer, const std::string& action, std::function<void()> done) {
  const Clip* clip = clipFor(action);
  if (!clip) {
    // An action without a clip still completes at once, so callers can put their follow-up in done
    // without asking whether a clip exists. It is not counted as played.
    if (done) done();
    return;
  }
  lastAction = action;
  ++playCount;
  if (instant()) {
    if (done) done();
    return;
  }
  // One clip at a time: one still running ends first, so its result is not lost.
  while (!clips_.empty()) {
    // The entry leaves the list before its callback runs, since that callback may call play()
    // itself. The loop then ends whatever it started too.
    Playing p = std::move(clips_.front());
    clips_.erase(clips_.begin());
    finish(std::move(p));
  }
  auto box = std::make_unique<Node>("fx_" + clip->name);
  box->setTag("fx_clip");
  box->setSize(clip->size.x, clip->size.y);
  box->setClip(true);  // sprites entering from a side appear at the card's edge
  if (!clip->card.empty()) box->setSprite(clip->card);
  for (std::size_t i = 0; i < clip->actors.size(); ++i) {
    const Actor& a = clip->actors[i];
    auto n = std::make_unique<Node>("fx_actor" + std::to_string(i));
    if (a.follows.empty()) {
      n->setSize(a.size.x, a.size.y);
    } else {
      n->setSize(clip->size.x, clip->size.y);
      n->setLineWidth(a.width);
      n->setLineColor(a.color);
    }
    // One child per actor in list order; pose() finds an actor's node by this index.
    box->addChild(std::move(n));
  }
  Node* added = layer.addChild(std::move(box));
  clips_.push_back({clip, added, 0, 0.02f, std::move(done)});
  // Posed at step 0 now, so the sprites have their places before the first step. The dt of 0.02 is
  // replaced by the real one on that step.
  pose(clips_.back());
}

void FeedbackPlayer::pose(Playing& p) {
  for (std::size_t i = 0; i < p.clip->actors.size(); ++i) {
    const Actor& a = p.clip->actors[i];
    Node& n = *p.box->children()[i];
    if (!a.follows.empty()) {
      poseLine(*p.clip, a, p.step, n);
      continue;
    }
    n.setActive(shownAt(a, p.step));
    n.setPosition(placeAt(a, p.step));
    if (a.frames.empty()) {
      n.setSprite(a.sprite);
    } else {
      const float since = static_cast<float>(std::max(0, p.step - a.start)) * p.dt;
      // Frames count from the actor's own start and wrap round. At 10 fps with a dt of 0.02, 22
      // steps make 0.44 s, so picture 4, which among three frames is 4 % 3 = 1.
      const auto k = static_cast<std::size_t>(since * a.fps) % a.frames.size();
      n.setSprite(a.frames[k]);
    }
  }
}

// The nodes go before done runs. The callback may start another clip in the same layer, and its
// box carries the same tag, so the other order would destroy it.
void FeedbackPlayer::finish(Playing p) {
  if (Node* layer = p.box->parent()) layer->destroyChildrenWithTag("fx_clip");
  if (p.done) p.done();
}

// Calls at with the share done: 4 steps give 0 here, then 0.25, 0.5, 0.75 and 1 from step(),
// followed by done. When instant, or with no steps, at gets only 1 and done runs before this
// returns. Either callback may be empty.
void FeedbackPlayer::run(int steps, std::function<void(float)> at, std::function<void()> done) {
  if (instant() || steps <= 0) {
    if (at) at(1.0f);
    if (done) done();
    return;
  }
  if (at) at(0.0f);
  runs_.push_back({steps, 0, std::move(at), std::move(done)});
}

// What a callback starts during a step (a count after a shown result) takes its first step
// on the next one.
void FeedbackPlayer::step(float dt) {
  // Moved out so that callbacks can add to runs_ and clips_ without disturbing the loops here.
  std::vector<Running> runs = std::move(runs_);
  runs_.clear();
  std::vector<Playing> clips = std::move(clips_);
  clips_.clear();
  std::vector<Playing> over;
  for (Playing& p : clips) {
    ++p.step;
    p.dt = dt;
    // A clip of 30 steps is posed at 0 to 29 and ends on step 30 without a pose.
    if (p.step < p.clip->steps) {
      pose(p);
      clips_.push_back(std::move(p));
    } else {
      over.push_back(std::move(p));
    }
  }
  for (Playing& p : over) finish(std::move(p));
  std::vector<Running> kept;
  for (Running& r : runs) {
    ++r.step;
    if (r.step < r.steps) {
      if (r.at) r.at(static_cast<float>(r.step) / static_cast<float>(r.steps));
      kept.push_back(std::move(r));
      continue;
    }
    if (r.at) r.at(1.0f);
    if (r.done) r.done();
  }
  // Runs begun by callbacks join after the older ones, which keeps the order in which they were
  // started.
  for (Running& r : runs_) kept.push_back(std::move(r));
  runs_ = std::move(kept);
}

void FeedbackPlayer::settle() {
  // A callback that calls settle() again returns here, and the outer loop finishes the work.
  if (settling_) return;
  settling_ = true;
  // A callback may start more (a shown result starts its count): those end at once too.
  while (running()) {
    if (!clips_.empty()) {
      Playing p = std::move(clips_.front());
      clips_.erase(clips_.begin());
      finish(std::move(p));
      continue;
    }
    // Reached only when no clip is left, so clips end before runs. The share jumps straight to 1,
    // so at must give the final picture from that value alone.
    Running r = std::move(runs_.front());
    runs_.erase(runs_.begin());
    if (r.at) r.at(1.0f);
    if (r.done) r.done();
  }
  settling_ = false;
}

// Drops everything without calling at or done, unlike settle(), and leaves the layer's nodes
// alone.
void FeedbackPlayer::clear() {
  clips_.clear();
  runs_.clear();
  settling_ = false;
}

}  // namespace dl
