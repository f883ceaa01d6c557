// Layout loader: every key checked, every mistake reported with the file and the node path.
#include "platform/layout.hpp"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/common_services.hpp"
#include "platform/rich_text.hpp"

namespace dl {

using nlohmann::json;

namespace {

const std::set<std::string> kKeys = {"name",     "panel",   "tag",     "active",    "pos",      "size",  "anchor",
                                     "pivot",    "stretch", "clip",    "scroll",    "sprite",   "color", "fill",
                                     "filled",   "text",    "font",    "textColor", "align",    "click", "interactable",
                                     "children", "include", "comment", "lineColor", "lineWidth"};

[[noreturn]] void fail(const std::string& origin, const std::string& path, const std::string& what) {
  throw LayoutError("layout " + origin + ": " + (path.empty() ? std::string("(top)") : path) + ": " + what);
}

// Canvas units stay far inside what a float holds and what the renderer turns into pixels, so
// no later conversion to int can overflow.
constexpr double kFarthest = 100000;

bool inRange(const json& v, double low, double high) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  return d >= low && d <= high;  // also false for NaN
}

Vec2 readVec(const json& j, const char* key, const std::string& origin, const std::string& path) {
  const json& v = j.at(key);
  if (!v.is_array() || v.size() != 2 || !inRange(v[0], -kFarthest, kFarthest) ||
      !inRange(v[1], -kFarthest, kFarthest)) {
    fail(origin, path, std::string("\"") + key + "\" must be two numbers from -100000 to 100000");
  }
  return {static_cast<float>(v[0].get<double>()), static_cast<float>(v[1].get<double>())};
}

float readFraction(const json& j, const char* key, const std::string& origin, const std::string& path) {
  if (!inRange(j.at(key), 0, 1)) fail(origin, path, std::string("\"") + key + "\" must be a number from 0 to 1");
  return static_cast<float>(j.at(key).get<double>());
}

// Integers only: a text size given as 1e40 or 99999999999 is refused here, not cut by a cast.
int readFontSize(const json& j, const std::string& origin, const std::string& path) {
  const json& v = j.at("font");
  if (!v.is_number_integer() || !inRange(v, 1, 1000))
    fail(origin, path, "\"font\" must be a whole number from 1 to 1000");
  return static_cast<int>(v.get<std::int64_t>());
}

Color readColor(const json& j, const char* key, const std::string& origin, const std::string& path) {
  if (!j.at(key).is_string()) fail(origin, path, std::string("\"") + key + "\" must be a colour like \"#0096E5\"");
  auto c = parseHexColor(j.at(key).get<std::string>());
  if (!c) fail(origin, path, std::string("\"") + key + "\" must be a colour like \"#0096E5\"");
  return *c;
}

template <class T>
T readAs(const json& j, const char* key, const std::string& origin, const std::string& path, const char* what) {
  try {
    return j.at(key).get<T>();
  } catch (const json::exception&) {
    fail(origin, path, std::string("\"") + key + "\" must be " + what);
  }
}

Align readAlign(const json& j, const std::string& origin, const std::string& path) {
  std::string a = readAs<std::string>(j, "align", origin, path, "a text");
  if (a == "left") return Align::Left;
  if (a == "center") return Align::Center;
  if (a == "right") return Align::Right;
  fail(origin, path, "\"align\" must be left, center or right");
}

void applyLooks(Node& n, const json& j, const std::string& origin, const std::string& path) {
  if (j.contains("sprite")) n.setSprite(readAs<std::string>(j, "sprite", origin, path, "a text"));
  if (j.contains("color")) n.setFillColor(readColor(j, "color", origin, path));
  if (j.contains("fill")) n.setFillAmount(readFraction(j, "fill", origin, path));
  if (j.contains("filled")) n.setFilled(readAs<bool>(j, "filled", origin, path, "true or false"));
  if (j.contains("text")) n.setText(readAs<std::string>(j, "text", origin, path, "a text"));
  if (j.contains("font")) n.setFontSize(readFontSize(j, origin, path));
  if (j.contains("textColor")) n.setTextColor(readColor(j, "textColor", origin, path));
  if (j.contains("align")) n.setAlign(readAlign(j, origin, path));
  if (j.contains("lineColor")) n.setLineColor(readColor(j, "lineColor", origin, path));
  if (j.contains("lineWidth")) {
    if (!inRange(j.at("lineWidth"), 0, 100)) fail(origin, path, "\"lineWidth\" must be a number from 0 to 100");
    n.setLineWidth(static_cast<float>(j.at("lineWidth").get<double>()));
  }
}

void applyGeometry(Node& n, const json& j, const std::string& origin, const std::string& path) {
  if (j.contains("pos")) n.setPosition(readVec(j, "pos", origin, path));
  if (j.contains("size")) {
    Vec2 s = readVec(j, "size", origin, path);
    n.setSize(s.x, s.y);
  }
  if (j.contains("anchor")) n.setAnchor(readVec(j, "anchor", origin, path));
  if (j.contains("pivot")) n.setPivot(readVec(j, "pivot", origin, path));
  if (j.contains("stretch")) {
    if (j.at("stretch") != "x") fail(origin, path, "\"stretch\" can only be \"x\"");
    n.setStretchX(true);
  }
  if (j.contains("clip")) n.setClip(readAs<bool>(j, "clip", origin, path, "true or false"));
  if (j.contains("scroll")) n.setScrolls(readAs<bool>(j, "scroll", origin, path, "true or false"));
}

void applyButton(Node& n, const json& j, const std::string& origin, const std::string& path) {
  if (j.contains("click")) {
    std::string b = readAs<std::string>(j, "click", origin, path, "a text");
    std::string name;
    int arg = 0;
    if (!parseBinding(b, name, arg)) fail(origin, path, "binding \"" + b + "\" is not of the form handler(N)");
    n.setBinding(b);
  }
  if (j.contains("interactable")) n.setInteractable(readAs<bool>(j, "interactable", origin, path, "true or false"));
}

std::string readName(const json& j, const std::string& origin, const std::string& path) {
  if (!j.contains("name") || !j.at("name").is_string() || j.at("name").get<std::string>().empty()) {
    fail(origin, path, "a node needs a \"name\"");
  }
  return j.at("name").get<std::string>();
}

std::string join(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + "/" + name;
}

// Every key of a node but its children: also what an include writes over the included nodes.
void applyKeys(Node& n, const json& j, const std::string& origin, const std::string& path) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!kKeys.count(it.key())) fail(origin, path, "unknown key \"" + it.key() + "\"");
  }
  if (j.contains("name")) n.setName(readName(j, origin, path));
  if (j.contains("panel")) n.setPanelClass(readAs<std::string>(j, "panel", origin, path, "a class name"));
  if (j.contains("tag")) n.setTag(readAs<std::string>(j, "tag", origin, path, "a text"));
  if (j.contains("active")) n.setActive(readAs<bool>(j, "active", origin, path, "true or false"));
  applyGeometry(n, j, origin, path);
  applyLooks(n, j, origin, path);
  applyButton(n, j, origin, path);
}

void checkSiblings(const Node& parent, const std::string& origin, const std::string& path) {
  std::set<std::string> seen;
  for (auto& c : parent.children()) {
    if (!seen.insert(c->name()).second) fail(origin, path, "two children are named \"" + c->name() + "\"");
  }
}

// The file a node's keys were read from: its own or its nearest parent's.
std::shared_ptr<const std::string> originOf(const Node& n) {
  for (const Node* p = &n; p; p = p->parent()) {
    if (p->ownOrigin()) return p->ownOrigin();
  }
  return nullptr;
}

// Keys from another file go over this node: its children keep naming the file they came from.
void overwrittenBy(Node& n, const std::shared_ptr<const std::string>& label) {
  std::shared_ptr<const std::string> was = originOf(n);
  for (auto& c : n.children()) {
    if (!c->ownOrigin()) c->setOrigin(was);
  }
  n.setOrigin(label);
}

}  // namespace

Layouts::Layouts(std::string sceneDir) : dir_(std::move(sceneDir)) {}

std::string Layouts::readFile(const std::string& file) const {
  std::string text;
  if (!readWholeFile(dir_ + "/" + file, text)) throw LayoutError("layout " + file + ": cannot be read from " + dir_);
  return text;
}

namespace {

// Trees built from the layout files, shared by every game of the process: a game that starts
// over (or the simulator's next game) copies the tree instead of parsing and checking the JSON
// again. A tree is taken only when every file it came from still reads the same.
struct Built {
  std::vector<std::pair<std::string, std::string>> from;  // file, text: the file itself first
  std::unique_ptr<const Node> tree;
};

class BuiltTrees {
 public:
  std::shared_ptr<const Built> find(const std::string& key) {
    std::lock_guard<std::mutex> l(lock_);
    auto it = trees_.find(key);
    return it == trees_.end() ? nullptr : it->second;
  }
  void keep(const std::string& key, std::shared_ptr<const Built> b) {
    std::lock_guard<std::mutex> l(lock_);
    if (trees_.size() >= 512) trees_.clear();  // the folders of many tests: start again
    trees_[key] = std::move(b);
  }

 private:
  std::mutex lock_;
  std::map<std::string, std::shared_ptr<const Built>> trees_;
};

BuiltTrees& builtTrees() {
  static BuiltTrees trees;
  return trees;
}

// A game's copy names its files with strings of its own, so games on other threads never count
// references to the same ones.
void ownOrigins(Node& n, std::map<const std::string*, std::shared_ptr<const std::string>>& made) {
  if (const auto& o = n.ownOrigin()) {
    auto& mine = made[o.get()];
    if (!mine) mine = std::make_shared<const std::string>(*o);
    n.setOrigin(mine);
  }
  for (const auto& c : n.children()) ownOrigins(*c, made);
}

}  // namespace

std::unique_ptr<Node> Layouts::builtBefore(const std::string& file, const std::string& text) {
  std::shared_ptr<const Built> b = builtTrees().find(dir_ + "/" + file);
  if (!b || b->from.front().second != text) return nullptr;
  for (std::size_t i = 1; i < b->from.size(); ++i) {
    std::string now;
    if (!readWholeFile(dir_ + "/" + b->from[i].first, now) || now != b->from[i].second) return nullptr;
  }
  if (!readFor_.empty()) readFor_.back().insert(readFor_.back().end(), b->from.begin(), b->from.end());
  std::unique_ptr<Node> copy = b->tree->cloneTree();
  std::map<const std::string*, std::shared_ptr<const std::string>> made;
  ownOrigins(*copy, made);
  return copy;
}

void Layouts::keepBuilt(const std::string& file, const std::string& text, const Node& tree) {
  auto b = std::make_shared<Built>();
  b->from.emplace_back(file, text);
  for (auto& read : readFor_.back()) {  // a file included many times is checked once
    if (std::none_of(b->from.begin(), b->from.end(), [&](const auto& f) { return f.first == read.first; }))
      b->from.push_back(std::move(read));
  }
  std::unique_ptr<Node> kept = tree.cloneTree();
  std::map<const std::string*, std::shared_ptr<const std::string>> made;
  ownOrigins(*kept, made);
  b->tree = std::move(kept);
  readFor_.pop_back();
  if (!readFor_.empty()) readFor_.back().insert(readFor_.back().end(), b->from.begin(), b->from.end());
  builtTrees().keep(dir_ + "/" + file, std::move(b));
}

std::unique_ptr<Node> Layouts::load(const std::string& file) {
  const std::string text = readFile(file);
  if (auto copy = builtBefore(file, text)) return copy;
  readFor_.emplace_back();
  std::unique_ptr<Node> tree;
  try {
    tree = parse(file, text);
  } catch (...) {
    readFor_.pop_back();
    throw;
  }
  keepBuilt(file, text, *tree);
  return tree;
}

std::unique_ptr<Node> Layouts::parse(const std::string& file, const std::string& text) {
  loading_.push_back(file);
  struct Leave {
    std::vector<std::string>& files;
    ~Leave() { files.pop_back(); }
  } leave{loading_};
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {
    // Not only syntax: a number too large for a double ("1e400") is refused while parsing too.
    throw LayoutError("layout " + file + ": not valid JSON: " + e.what());
  }
  auto origin = std::make_shared<const std::string>(file);
  auto node = build(&j, origin, "", 0);
  if (!node->ownOrigin()) node->setOrigin(origin);
  return node;
}

std::unique_ptr<Node> Layouts::build(const void* raw, const std::shared_ptr<const std::string>& origin,
                                     const std::string& parentPath, int depth) {
  const json& j = *static_cast<const json*>(raw);
  const std::string& o = *origin;
  if (!j.is_object()) fail(o, parentPath, "a node must be a JSON object");
  if (depth > 64) fail(o, parentPath, "nodes nested too deep");
  if (j.contains("include")) return include(&j, origin, parentPath, depth);
  std::string name = readName(j, o, parentPath);
  std::string path = join(parentPath, name);
  auto n = std::make_unique<Node>(name);
  applyKeys(*n, j, o, path);
  appendChildren(*n, &j, origin, path, depth, nullptr);
  return n;
}

void Layouts::appendChildren(Node& n, const void* raw, const std::shared_ptr<const std::string>& origin,
                             const std::string& path, int depth, const std::shared_ptr<const std::string>& own) {
  const json& j = *static_cast<const json*>(raw);
  if (!j.contains("children")) return;
  const json& kids = j.at("children");
  if (!kids.is_array()) fail(*origin, path, "\"children\" must be a list");
  for (const json& k : kids) {
    Node* child = n.addChild(build(&k, origin, path, depth + 1));
    if (own && !child->ownOrigin()) child->setOrigin(own);
  }
  checkSiblings(n, *origin, path);
}

// {"include": FILE} is that file's tree as it is. Any key beside it goes over the included
// root, "set" maps exact paths below that root to keys for those nodes, and "children" come
// after the included ones.
std::unique_ptr<Node> Layouts::include(const void* raw, const std::shared_ptr<const std::string>& origin,
                                       const std::string& parentPath, int depth) {
  const json& j = *static_cast<const json*>(raw);
  const std::string& o = *origin;
  std::string f = readAs<std::string>(j, "include", o, parentPath, "a file name");
  if (f.find("..") != std::string::npos) fail(o, parentPath, "include \"" + f + "\" leaves the scene folder");
  if (std::find(loading_.begin(), loading_.end(), f) != loading_.end()) {
    std::string chain;
    for (const std::string& file : loading_) chain += file + " > ";
    fail(o, parentPath, "include \"" + f + "\" comes back to itself: " + chain + f);
  }
  std::unique_ptr<Node> root = included(f);
  if (j.size() == 1) return root;

  json keys = j;
  keys.erase("include");
  json set = json::object();
  if (keys.contains("set")) {
    set = keys.at("set");
    keys.erase("set");
    if (!set.is_object()) fail(o, parentPath, "\"set\" must map paths below the root of " + f + " to keys");
  }
  json children = json::object();
  if (keys.contains("children")) {
    children["children"] = keys.at("children");
    keys.erase("children");
  }
  const std::string path = join(parentPath, keys.contains("name") ? readName(keys, o, parentPath) : root->name());
  auto label = std::make_shared<const std::string>(o + " (include " + f + ")");

  // Every path is found before any key is written, so a renamed node is still reached by
  // the name the included file gives it.
  struct Target {
    Node* node;
    std::string path;  // as the including file writes it, for messages
    const json* keys;
  };
  std::vector<Target> targets;
  for (auto it = set.begin(); it != set.end(); ++it) {
    Node* node = it.key().empty() ? nullptr : root->tryFind(it.key());
    if (!node) fail(o, path, "\"set\" names \"" + it.key() + "\", which is no node below the root of " + f);
    const std::string at = join(path, it.key());
    if (!it.value().is_object()) fail(o, at, "\"set\" gives each path an object of keys");
    if (it.value().contains("include")) fail(o, at, "\"include\" cannot be set on an included node");
    targets.push_back({node, at, &it.value()});
  }

  overwrittenBy(*root, label);
  applyKeys(*root, keys, o, path);
  appendChildren(*root, &children, origin, path, depth, origin);
  for (const Target& t : targets) {
    json over = *t.keys;
    over.erase("children");
    overwrittenBy(*t.node, label);
    applyKeys(*t.node, over, o, t.path);
  }
  for (const Target& t : targets) {
    checkSiblings(*t.node->parent(), o, t.path.substr(0, t.path.rfind('/')));
    json added = json::object();
    if (t.keys->contains("children")) added["children"] = t.keys->at("children");
    appendChildren(*t.node, &added, origin, t.path, depth, origin);
  }
  return root;
}

// A file included a second time is kept and copied for every later include (a template), so that
// a file included once is never held twice. It cannot lead back to a file being read now: that
// loop would have stopped its first reading.
std::unique_ptr<Node> Layouts::included(const std::string& file) {
  auto it = included_.find(file);
  if (it != included_.end()) return it->second->cloneTree();
  if (includedOnce_.insert(file).second) return load(file);
  return included_.emplace(file, load(file)).first->second->cloneTree();
}

Node& Layouts::instantiate(const std::string& templ, Node& parent) {
  auto it = templates_.find(templ);
  if (it == templates_.end()) it = templates_.emplace(templ, load(templ + ".json")).first;
  Node* copy = parent.addChild(it->second->cloneTree());
  Bindings* nearest = nullptr;
  for (Node* p = &parent; p && !nearest; p = p->parent()) nearest = p->bindings();
  if (nearest) bindButtons(*copy, *nearest);
  return *copy;
}

bool parseBinding(const std::string& binding, std::string& name, int& arg) {
  std::size_t open = binding.find('(');
  arg = 0;
  if (open == std::string::npos) {
    name = binding;
    return !name.empty();
  }
  if (binding.back() != ')' || open == 0) return false;
  name = binding.substr(0, open);
  std::string inner = binding.substr(open + 1, binding.size() - open - 2);
  if (inner.empty()) return true;
  std::size_t used = 0;
  try {
    arg = std::stoi(inner, &used);
  } catch (const std::exception&) {
    return false;
  }
  return used == inner.size();
}

namespace {

void bindWith(Node& node, Bindings& table) {
  Bindings& use = node.bindings() ? *node.bindings() : table;
  if (!node.binding().empty()) {
    std::string name;
    int arg = 0;
    parseBinding(node.binding(), name, arg);
    const Bindings::Handler* h = use.find(name);
    if (!h) {
      throw LayoutError("layout " + node.origin() + ": " + node.path() + ": binding \"" + node.binding() +
                        "\" names no handler of " + use.owner());
    }
    Bindings::Handler f = *h;
    node.setOnClick([f, arg] { f(arg); });
  }
  for (auto& c : node.children()) bindWith(*c, use);
}

}  // namespace

void bindButtons(Node& node, Bindings& controller) {
  bindWith(node, controller);
}

}  // namespace dl
