// Layout loader: every key checked, every mistake reported with the file and the node path.
#include "platform/layout.hpp"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string_view>

#include "platform/common_services.hpp"
#include "platform/rich_text.hpp"

namespace dl {

using nlohmann::json;

namespace {

// The keys a node may have, in the order they are applied.
enum Key {
  kName,
  kPanel,
  kTag,
  kRole,
  kActive,
  kPos,
  kSize,
  kAnchor,
  kPivot,
  kStretch,
  kClip,
  kScroll,
  kSprite,
  kColor,
  kFill,
  kFilled,
  kText,
  kFont,
  kTextColor,
  kAlign,
  kLineColor,
  kLineWidth,
  kClick,
  kInteractable,
  kChildren,
  kInclude,
  kComment,
  kKeyCount
};
constexpr const char* kKeyNames[kKeyCount] = {
    "name",      "panel", "tag",       "role",      "active", "pos",          "size",     "anchor",  "pivot",
    "stretch",   "clip",  "scroll",    "sprite",    "color",  "fill",         "filled",   "text",    "font",
    "textColor", "align", "lineColor", "lineWidth", "click",  "interactable", "children", "include", "comment"};

Key keyNamed(std::string_view name) {
  for (int k = 0; k < kKeyCount; ++k) {
    if (name == kKeyNames[k]) return static_cast<Key>(k);
  }
  return kKeyCount;
}

[[noreturn]] void fail(const std::string& origin, const std::string& path, const std::string& what) {
  throw LayoutError("layout " + origin + ": " + (path.empty() ? std::string("(top)") : path) + ": " + what);
}

// A node's keys, found in one pass over its object: each the value given, or null.
struct Keys {
  const json* at[kKeyCount] = {};
  const json* operator[](Key k) const { return at[k]; }
};

// Refuses a key no node has (an include may also carry "set", which the include reads).
Keys keysOf(const json& j, const std::string& origin, const std::string& path, bool setAllowed) {
  Keys keys;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (setAllowed && it.key() == "set") continue;
    const Key k = keyNamed(it.key());
    if (k == kKeyCount) fail(origin, path, "unknown key \"" + it.key() + "\"");
    keys.at[k] = &it.value();
  }
  return keys;
}

std::string quoted(Key k) {
  return std::string("\"") + kKeyNames[k] + "\"";
}

// Canvas units stay far inside what a float holds and what the renderer turns into pixels, so
// no later conversion to int can overflow.
constexpr double kFarthest = 100000;

bool inRange(const json& v, double low, double high) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  return d >= low && d <= high;  // also false for NaN
}

Vec2 readVec(const json& v, Key key, const std::string& origin, const std::string& path) {
  if (!v.is_array() || v.size() != 2 || !inRange(v[0], -kFarthest, kFarthest) ||
      !inRange(v[1], -kFarthest, kFarthest)) {
    fail(origin, path, quoted(key) + " must be two numbers from -100000 to 100000");
  }
  return {static_cast<float>(v[0].get<double>()), static_cast<float>(v[1].get<double>())};
}

float readFraction(const json& v, Key key, const std::string& origin, const std::string& path) {
  if (!inRange(v, 0, 1)) fail(origin, path, quoted(key) + " must be a number from 0 to 1");
  return static_cast<float>(v.get<double>());
}

// Integers only: a text size given as 1e40 or 99999999999 is refused here, not cut by a cast.
int readFontSize(const json& v, const std::string& origin, const std::string& path) {
  if (!v.is_number_integer() || !inRange(v, 1, 1000))
    fail(origin, path, "\"font\" must be a whole number from 1 to 1000");
  return static_cast<int>(v.get<std::int64_t>());
}

Color readColor(const json& v, Key key, const std::string& origin, const std::string& path) {
  if (!v.is_string()) fail(origin, path, quoted(key) + " must be a colour like \"#0096E5\"");
  auto c = parseHexColor(v.get<std::string>());
  if (!c) fail(origin, path, quoted(key) + " must be a colour like \"#0096E5\"");
  return *c;
}

template <class T>
T readAs(const json& v, Key key, const std::string& origin, const std::string& path, const char* what) {
  try {
    return v.get<T>();
  } catch (const json::exception&) {
    fail(origin, path, quoted(key) + " must be " + what);
  }
}

Align readAlign(const json& v, const std::string& origin, const std::string& path) {
  std::string a = readAs<std::string>(v, kAlign, origin, path, "a text");
  if (a == "left") return Align::Left;
  if (a == "center") return Align::Center;
  if (a == "right") return Align::Right;
  fail(origin, path, "\"align\" must be left, center or right");
}

void applyLooks(Node& n, const Keys& k, const std::string& origin, const std::string& path) {
  if (k[kSprite]) n.setSprite(readAs<std::string>(*k[kSprite], kSprite, origin, path, "a text"));
  if (k[kColor]) n.setFillColor(readColor(*k[kColor], kColor, origin, path));
  if (k[kFill]) n.setFillAmount(readFraction(*k[kFill], kFill, origin, path));
  if (k[kFilled]) n.setFilled(readAs<bool>(*k[kFilled], kFilled, origin, path, "true or false"));
  if (k[kText]) n.setText(readAs<std::string>(*k[kText], kText, origin, path, "a text"));
  if (k[kFont]) n.setFontSize(readFontSize(*k[kFont], origin, path));
  if (k[kTextColor]) n.setTextColor(readColor(*k[kTextColor], kTextColor, origin, path));
  if (k[kAlign]) n.setAlign(readAlign(*k[kAlign], origin, path));
  if (k[kLineColor]) n.setLineColor(readColor(*k[kLineColor], kLineColor, origin, path));
  if (const json* w = k[kLineWidth]) {
    if (!inRange(*w, 0, 100)) fail(origin, path, "\"lineWidth\" must be a number from 0 to 100");
    n.setLineWidth(static_cast<float>(w->get<double>()));
  }
}

void applyGeometry(Node& n, const Keys& k, const std::string& origin, const std::string& path) {
  if (k[kPos]) n.setPosition(readVec(*k[kPos], kPos, origin, path));
  if (k[kSize]) {
    Vec2 s = readVec(*k[kSize], kSize, origin, path);
    n.setSize(s.x, s.y);
  }
  if (k[kAnchor]) n.setAnchor(readVec(*k[kAnchor], kAnchor, origin, path));
  if (k[kPivot]) n.setPivot(readVec(*k[kPivot], kPivot, origin, path));
  if (k[kStretch]) {
    if (*k[kStretch] != "x") fail(origin, path, "\"stretch\" can only be \"x\"");
    n.setStretchX(true);
  }
  if (k[kClip]) n.setClip(readAs<bool>(*k[kClip], kClip, origin, path, "true or false"));
  if (k[kScroll]) n.setScrolls(readAs<bool>(*k[kScroll], kScroll, origin, path, "true or false"));
}

void applyButton(Node& n, const Keys& k, const std::string& origin, const std::string& path) {
  if (k[kClick]) {
    std::string b = readAs<std::string>(*k[kClick], kClick, origin, path, "a text");
    std::string name;
    int arg = 0;
    if (!parseBinding(b, name, arg)) fail(origin, path, "binding \"" + b + "\" is not of the form handler(N)");
    n.setBinding(b);
  }
  if (k[kInteractable])
    n.setInteractable(readAs<bool>(*k[kInteractable], kInteractable, origin, path, "true or false"));
}

std::string readName(const json* v, const std::string& origin, const std::string& path) {
  if (!v || !v->is_string() || v->get_ref<const std::string&>().empty()) fail(origin, path, "a node needs a \"name\"");
  return v->get<std::string>();
}

std::string readName(const json& j, const std::string& origin, const std::string& path) {
  auto it = j.find("name");
  return readName(it == j.end() ? nullptr : &*it, origin, path);
}

std::string join(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + "/" + name;
}

// What a button does, as a player would name it, so that whoever reads the screen finds it by that
// and not by its words: one of a few known roles, so that a misspelt one stops the start.
constexpr std::string_view kRoles[] = {"confirm", "cancel", "ok", "video", "close", "buy", "work", "leave", "next"};

std::string readRole(const json& v, const std::string& origin, const std::string& path) {
  const std::string role = readAs<std::string>(v, kRole, origin, path, "a text");
  if (std::find(std::begin(kRoles), std::end(kRoles), role) != std::end(kRoles)) return role;
  std::string known;
  for (std::string_view r : kRoles) known += (known.empty() ? "" : ", ") + std::string(r);
  fail(origin, path, "\"role\" \"" + role + "\" is none of " + known);
}

// Every key of a node but its children: also what an include writes over the included nodes.
void applyKeys(Node& n, const json& j, const std::string& origin, const std::string& path, bool setAllowed = false) {
  const Keys k = keysOf(j, origin, path, setAllowed);
  if (k[kName]) n.setName(readName(k[kName], origin, path));
  if (k[kPanel]) n.setPanelClass(readAs<std::string>(*k[kPanel], kPanel, origin, path, "a class name"));
  if (k[kTag]) n.setTag(readAs<std::string>(*k[kTag], kTag, origin, path, "a text"));
  if (k[kRole]) n.setRole(readRole(*k[kRole], origin, path));
  if (k[kActive]) n.setActive(readAs<bool>(*k[kActive], kActive, origin, path, "true or false"));
  applyGeometry(n, k, origin, path);
  applyLooks(n, k, origin, path);
  applyButton(n, k, origin, path);
}

// The list of children a node's object gives, or null.
const json* childrenOf(const json& j) {
  auto it = j.find("children");
  return it == j.end() ? nullptr : &*it;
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

std::shared_ptr<const std::string> Layouts::readFile(const std::string& file) const {
  auto text = readDataFile(dir_ + "/" + file);
  if (!text) throw LayoutError("layout " + file + ": cannot be read from " + dir_);
  return text;
}

namespace {

// Trees built from the layout files, shared by every game of the process: a game that starts
// over (or the simulator's next game) copies the tree instead of parsing and checking the JSON
// again. A tree is taken only when every file it came from still reads the same.
using FileText = std::shared_ptr<const std::string>;

// Kept texts of an unchanged file are the same pointer; other equal texts compare equal.
bool sameText(const FileText& a, const FileText& b) {
  return a == b || *a == *b;
}

struct Built {
  std::vector<std::pair<std::string, FileText>> from;  // file, text: the file itself first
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

std::unique_ptr<Node> Layouts::builtBefore(const std::string& file, const FileText& text) {
  std::shared_ptr<const Built> b = builtTrees().find(dir_ + "/" + file);
  if (!b || !sameText(b->from.front().second, text)) return nullptr;
  for (std::size_t i = 1; i < b->from.size(); ++i) {
    FileText now = readDataFile(dir_ + "/" + b->from[i].first);
    if (!now || !sameText(now, b->from[i].second)) return nullptr;
  }
  if (!readFor_.empty()) readFor_.back().insert(readFor_.back().end(), b->from.begin(), b->from.end());
  std::unique_ptr<Node> copy = b->tree->cloneTree();
  std::map<const std::string*, std::shared_ptr<const std::string>> made;
  ownOrigins(*copy, made);
  return copy;
}

void Layouts::keepBuilt(const std::string& file, const FileText& text, const Node& tree) {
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
  const FileText text = readFile(file);
  if (auto copy = builtBefore(file, text)) return copy;
  readFor_.emplace_back();
  std::unique_ptr<Node> tree;
  try {
    tree = parse(file, *text);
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
  auto n = std::make_unique<Node>(std::move(name));
  applyKeys(*n, j, o, path);
  appendChildren(*n, childrenOf(j), origin, path, depth, nullptr);
  return n;
}

void Layouts::appendChildren(Node& n, const void* raw, const std::shared_ptr<const std::string>& origin,
                             const std::string& path, int depth, const std::shared_ptr<const std::string>& own) {
  if (!raw) return;
  const json& kids = *static_cast<const json*>(raw);
  if (!kids.is_array()) fail(*origin, path, "\"children\" must be a list");
  for (const json& k : kids) {
    Node* child = n.addChild(build(&k, origin, path, depth + 1));
    if (own && !child->ownOrigin()) child->setOrigin(own);
  }
  checkSiblings(n, *origin, path);
}

// {"include": FILE} is that file's tree as it is. Any key beside it goes over the included
// root, "set" maps exact paths below that root to keys for those nodes, and "children" come
// after the included ones. The keys are read where they stand in the including file.
std::unique_ptr<Node> Layouts::include(const void* raw, const std::shared_ptr<const std::string>& origin,
                                       const std::string& parentPath, int depth) {
  const json& j = *static_cast<const json*>(raw);
  const std::string& o = *origin;
  std::string f = readAs<std::string>(j.at("include"), kInclude, o, parentPath, "a file name");
  if (f.find("..") != std::string::npos) fail(o, parentPath, "include \"" + f + "\" leaves the scene folder");
  if (std::find(loading_.begin(), loading_.end(), f) != loading_.end()) {
    std::string chain;
    for (const std::string& file : loading_) chain += file + " > ";
    fail(o, parentPath, "include \"" + f + "\" comes back to itself: " + chain + f);
  }
  std::unique_ptr<Node> root = included(f);
  if (j.size() == 1) return root;

  static const json kNoSets = json::object();
  const json* set = &kNoSets;
  if (auto it = j.find("set"); it != j.end()) {
    set = &*it;
    if (!set->is_object()) fail(o, parentPath, "\"set\" must map paths below the root of " + f + " to keys");
  }
  const std::string path = join(parentPath, j.contains("name") ? readName(j, o, parentPath) : root->name());
  auto label = std::make_shared<const std::string>(o + " (include " + f + ")");

  // Every path is found before any key is written, so a renamed node is still reached by
  // the name the included file gives it.
  struct Target {
    Node* node;
    std::string path;  // as the including file writes it, for messages
    const json* keys;
  };
  std::vector<Target> targets;
  for (auto it = set->begin(); it != set->end(); ++it) {
    Node* node = it.key().empty() ? nullptr : root->tryFind(it.key());
    if (!node) fail(o, path, "\"set\" names \"" + it.key() + "\", which is no node below the root of " + f);
    const std::string at = join(path, it.key());
    if (!it.value().is_object()) fail(o, at, "\"set\" gives each path an object of keys");
    if (it.value().contains("include")) fail(o, at, "\"include\" cannot be set on an included node");
    targets.push_back({node, at, &it.value()});
  }

  overwrittenBy(*root, label);
  applyKeys(*root, j, o, path, true);
  appendChildren(*root, childrenOf(j), origin, path, depth, origin);
  for (const Target& t : targets) {
    overwrittenBy(*t.node, label);
    applyKeys(*t.node, *t.keys, o, t.path);
  }
  for (const Target& t : targets) {
    checkSiblings(*t.node->parent(), o, t.path.substr(0, t.path.rfind('/')));
    appendChildren(*t.node, childrenOf(*t.keys), origin, t.path, depth, origin);
  }
  return root;
}

// A file included a second time is kept and copied for every later include (a template), so that
// a file included once is never held twice. It cannot lead back to a file being read now: that
// loop would have stopped its first reading. Each copy adds the files the tree came from to those
// of the file including it, as a reading would, so an edit of the template between two games
// reaches every file that includes it.
std::unique_ptr<Node> Layouts::included(const std::string& file) {
  auto it = included_.find(file);
  if (it == included_.end()) {
    if (includedOnce_.insert(file).second) return load(file);
    const std::size_t from = readFor_.empty() ? 0 : readFor_.back().size();
    std::unique_ptr<Node> tree = load(file);
    Sources sources;
    if (!readFor_.empty())
      sources.assign(readFor_.back().begin() + static_cast<std::ptrdiff_t>(from), readFor_.back().end());
    return included_.emplace(file, Included{std::move(tree), std::move(sources)}).first->second.tree->cloneTree();
  }
  if (!readFor_.empty()) readFor_.back().insert(readFor_.back().end(), it->second.from.begin(), it->second.from.end());
  return it->second.tree->cloneTree();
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
