// Layouts: the shipped ones all load and bind; a broken one gives one message naming the
// file and the path at fault.
#include "platform/layout.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "harness.hpp"

namespace fs = std::filesystem;

namespace dl {
namespace {

// Checks layout loading from two sides. Some tests start a whole game over the shipped data, or
// over a copy with one text replaced, and look at the node tree or at the message of the
// LayoutError thrown. The others write a few small JSON files into a temporary folder and load
// them through Layouts, comparing the tree as a line of text or the error by a part of its
// message. Loading and binding are separate stages: a tree may load well and fail when its buttons
// look for their handlers. This walk visits a node before its children, hidden ones too.
void forEachNode(Node& n, const std::function<void(Node&)>& f) {
  f(n);
  for (auto& c : n.children()) forEachNode(*c, f);
}

// Building the game loads and binds its layouts, so a LayoutError there fails the test before the
// walk begins. The walk then asks the buttons themselves whether they got a handler.
TEST(Layouts, EveryShippedLayoutParsesAndEveryBindingResolves) {
  PlaythroughOptions o;
  o.dataDir = DALANG_TEST_DATA;
  Playthrough game(o);
  int buttons = 0;
  forEachNode(game.app().root(), [&](Node& n) {
    if (n.isButton()) {
      ++buttons;
      EXPECT_TRUE(n.hasHandler()) << n.path();
    }
  });
  // Guards against an empty pass: with no buttons in the tree the checks above would never run.
  EXPECT_GT(buttons, 5);
  // Every template loads on its own too.
  for (auto& entry : fs::directory_iterator(std::string(DALANG_TEST_DATA) + "/scene/pre")) {
    // A loader of its own for each template, and a path relative to the scene folder, as an
    // include would write it.
    Layouts layouts(std::string(DALANG_TEST_DATA) + "/scene");
    EXPECT_NO_THROW(layouts.load("pre/" + entry.path().filename().string())) << entry.path();
  }
}

// Whoever reads the screen (the simulator's bots, a test) finds a dialog's buttons by what they
// do, not by their words: every button on a dialog's card names its role, no two of one card the
// same, a card that offers a way on has one way out (a cancel, a leave or the corner's close), and
// a cancel or a leave stands beside one way on.
TEST(Layouts, EveryButtonOnADialogCardSaysWhatItDoes) {
  // The two sets split the roles by what a player gets from them. Roles in neither, such as ok and
  // video, make no question; close is counted apart, as a way out that is no refusal.
  PlaythroughOptions o;
  o.dataDir = DALANG_TEST_DATA;
  Playthrough game(o);
  const std::set<std::string> no = {"cancel", "leave"}, on = {"confirm", "buy", "work", "next"};
  int cards = 0, questions = 0;
  forEachNode(game.app().root(), [&](Node& card) {
    // A card is known by its sprite alone. The return leaves this one node; the walk still goes on
    // to its children.
    if (card.sprite() != "dialog") return;
    ++cards;
    std::map<std::string, int> roles;
    // Direct children only: a button nested deeper on the card is not counted, so a card's buttons
    // must hang straight from it.
    for (auto& b : card.children()) {
      if (!b->isButton()) continue;
      EXPECT_FALSE(b->role().empty()) << b->path() << " names no role";
      // Counting and checking in one: the first button of a role makes the count 1, a second makes
      // it 2 and fails here.
      EXPECT_EQ(++roles[b->role()], 1) << b->path() << ": a second \"" << b->role() << "\" on its card";
    }
    int outs = 0, noes = 0, ons = 0;
    for (const auto& [role, count] : roles) {
      // A cancel beside a confirm gives one out, one no and one on. A confirm with the corner's
      // close gives one out, no no and one on. A cancel together with a close would give two outs
      // and fail below.
      outs += role == "close" || no.count(role) ? count : 0;
      noes += no.count(role) ? count : 0;
      ons += on.count(role) ? count : 0;
    }
    // A card with just an ok or a video offers no choice, so the rules for questions do not apply
    // to it.
    if (noes + ons == 0) return;
    ++questions;
    EXPECT_EQ(outs, 1) << card.path() << " asks with no single way out";
    // Where the way out is a close, the number of ways on is left free; a refusal must face
    // exactly one.
    if (noes) {
      EXPECT_EQ(ons, 1) << card.path() << " asks with no single way on";
    }
  });
  // Floors, not exact counts: new cards may be added freely, but if the sprite or the roles
  // changed so that the walk found few cards, the rules above would pass unseen.
  EXPECT_GE(cards, 30);
  EXPECT_GE(questions, 15);
}

struct BrokenLayout {
  const char* name;
  const char* file;
  std::string from, to;  // the text replaced in the shipped layout
  const char* message;   // a part of the one message expected
};

// Each case breaks one spot in otherwise shipped data and expects starting the game to fail with a
// message naming it. The replacement may also insert: the fill case finds "font": 32 and writes it
// back with a "fill" key behind it. Where the message ends in the JSON parser's own words, just
// the part before them is expected.
TEST(Layouts, BrokenLayoutsNameTheFileAndThePath) {
  const BrokenLayout cases[] = {
      {"binding to no handler", "ui_set.json", "\"btnSet(2)\"", "\"btnSound(2)\"",
       "layout ui_set.json: ui_set/img_frame/btn_press1: binding \"btnSound(2)\" names no handler of App"},
      {"panel child missing", "ui_cg.json", "\"name\": \"img_talk0\"", "\"name\": \"img_talk_zero\"",
       "layout ui_cg.json: ui_cg has no child \"img_talk0\""},
      {"panel handler missing", "ui_cg.json", "\"btnPress\"", "\"btnPush\"",
       "layout ui_cg.json: ui_cg/btn_press: binding \"btnPush\" names no handler of UI_Cg"},
      {"unknown key", "ui_load.json", "\"font\": 72", "\"fontsize\": 72",
       "layout ui_load.json: ui_load/txt_title: unknown key \"fontsize\""},
      {"a role no button has", "pre/btn_cancel.json", "\"role\": \"cancel\"", "\"role\": \"dismiss\"",
       "layout pre/btn_cancel.json: btn_no: \"role\" \"dismiss\" is none of "
       "confirm, cancel, ok, video, close, buy, work, leave, next"},
      {"a role that is no text", "ui_ts_info.json", "\"role\": \"ok\"", "\"role\": 1",
       "layout ui_ts_info.json: ui_ts_info/img_frame/btn_ts0: \"role\" must be a text"},
      {"bad JSON", "ui_set.json", "\"children\": [", "\"children\": [[", "layout ui_set.json: "},
      {"a text size beyond any int", "ui_load.json", "\"font\": 72", "\"font\": 1e40",
       "layout ui_load.json: ui_load/txt_title: \"font\" must be a whole number from 1 to 1000"},
      {"a text size beyond 32 bits", "ui_load.json", "\"font\": 72", "\"font\": 99999999999",
       "layout ui_load.json: ui_load/txt_title: \"font\" must be a whole number from 1 to 1000"},
      {"a line too wide", "ui_history.json", "\"lineWidth\": 3", "\"lineWidth\": 500",
       "layout ui_history.json: ui_history/img_frame/img_plot/line_axis: \"lineWidth\" must be a number from 0 to 100"},
      {"a line colour that is none", "ui_history.json", "\"lineColor\": \"#7A5634\"", "\"lineColor\": \"brown\"",
       "layout ui_history.json: ui_history/img_frame/img_plot/line_axis: \"lineColor\" must be a colour like "
       "\"#0096E5\""},
      {"a size beyond any float", "ui_load.json", "\"size\": [600, 120]", "\"size\": [1e300, 5]",
       "layout ui_load.json: ui_load/txt_title: \"size\" must be two numbers from -100000 to 100000"},
      {"a number beyond any double", "ui_load.json", "\"pos\": [0, 260]", "\"pos\": [1e400, 260]",
       "layout ui_load.json: not valid JSON: "},
      {"a fill beyond the whole", "ui_load.json", "\"font\": 32", "\"font\": 32, \"fill\": 1.5",
       "layout ui_load.json: ui_load/txt_info: \"fill\" must be a number from 0 to 1"},
      {"duplicate sibling", "ui_set.json", "\"name\": \"txt_sound\"", "\"name\": \"txt_music\"",
       "two children are named \"txt_music\""},
      {"bad binding form", "ui_set.json", "\"btnSet(3)\"", "\"btnSet(three)\"",
       "binding \"btnSet(three)\" is not of the form handler(N)"},
      {"missing widget", "main.json", "\"name\": \"txt_money\"", "\"name\": \"txt_cash\"",
       "the scene has no widget \"txt_money\""},
      {"twin panel sets a node its original lacks", "ui_catch.json", "\"ui_info0/img_frame/img_icon\"",
       "\"ui_info0/img_icon\"",
       "layout ui_catch.json: ui_catch: \"set\" names \"ui_info0/img_icon\", which is no node below the root of "
       "ui_fish.json"},
      {"activity panel without the frame's title", "pre/activity_frame.json", "\"name\": \"txt_name\"",
       "\"name\": \"txt_title\"",
       // the first registered panel built on the frame names it
       "layout ui_work.json (include pre/activity_frame.json): ui_work has no child \"img_frame/txt_name\""},
  };
  for (const BrokenLayout& c : cases) {
    // A new copy per case, so one broken file cannot cause the next case's error.
    test::DataCopy data;
    std::string text = data.read(std::string("scene/") + c.file);
    // Just the first match is replaced, so the text must be specific enough to hit the intended
    // node. If a shipped layout is reworded and the text is gone, the test stops here and names
    // the case instead of running on unbroken data.
    std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.name;
    text.replace(at, c.from.size(), c.to);
    data.write(std::string("scene/") + c.file, text);
    PlaythroughOptions o;
    o.dataDir = data.dir();
    std::string message;
    // If the game starts after all, the message stays empty and the search below fails. An
    // exception of another type is not caught, so it fails the test too.
    try {
      Playthrough game(o);
    } catch (const LayoutError& e) {
      message = e.what();
    }
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": got \"" << message << "\"";
  }
}

// Copies made while the game runs must find handlers through the panel they are put under: the
// bindings are set on the root alone, and the item's btnWork(4) reaches btnWork with 4.
TEST(Layouts, TemplatesAreCopiedAndBoundUnderTheirPanel) {
  // mkdtemp writes the folder's real name over the X's in place, so it needs a changeable string
  // and dir must be read after the call.
  std::string dir = (fs::temp_directory_path() / "dalang-layout-XXXXXX").string();
  ASSERT_TRUE(mkdtemp(dir.data()));
  fs::create_directories(dir + "/pre");
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // anything loads it.
  std::ofstream(dir + "/pre/item.json") << R"J({ "name": "item", "tag": "btn_work", "click": "btnWork(4)",
      "children": [ { "name": "txt", "text": "x" } ] })J";
  std::ofstream(dir + "/panel.json") << R"({ "name": "ui_demo", "children": [ { "name": "ui_content0" } ] })";
  Layouts layouts(dir);
  auto root = layouts.load("panel.json");
  Bindings panelBindings("UI_Demo");
  int pressed = -1;
  panelBindings.add("btnWork", [&](int i) { pressed = i; });
  root->setBindings(&panelBindings);
  Node& content = root->find("ui_content0");
  // A thousand refills of the same list: clearing by tag must take away both items of the round
  // before, or the count at the end would be above 2. The two copies share a name, which a layout
  // file may not do with siblings but copies made at run time may.
  for (int i = 0; i < 1000; ++i) {
    content.destroyChildrenWithTag("btn_work");
    layouts.instantiate("pre/item", content);
    layouts.instantiate("pre/item", content);
  }
  ASSERT_EQ(content.children().size(), 2u);
  // The second copy is clicked, to show that later copies are bound as well as the first.
  content.children()[1]->click();
  EXPECT_EQ(pressed, 4);
  EXPECT_EQ(content.find("item/txt").text(), "x");
  fs::remove_all(dir);
}

// A scene folder of a few small layouts, written per case.
struct SceneDir {
  SceneDir() {
    std::string d = (fs::temp_directory_path() / "dalang-layout-XXXXXX").string();
    // A constructor cannot use ASSERT, which returns from a void function, so failing to make the
    // folder is thrown.
    if (!mkdtemp(d.data())) throw std::runtime_error("cannot make a temporary scene folder");
    dir = d;
    fs::create_directories(dir + "/pre");
  }
  // Clears the folder also when a test leaves early.
  ~SceneDir() { fs::remove_all(dir); }
  void write(const std::string& file, const std::string& text) const {
    // Truncating lets a case write over the files of the one before; an empty text leaves an empty
    // file, so nothing of an older b.json remains.
    std::ofstream(dir + "/" + file, std::ios::trunc) << text;
  }
  std::string dir;
};

// The activity frame in small: the paths below its root are the shipped template's.
const char* const kFrame = R"J({ "name": "frame", "active": false, "children": [
    { "name": "img_frame", "sprite": "panel_frame", "children": [
      { "name": "txt_name", "text": "" },
      { "name": "bn_close", "click": "btnTop(0)"
},
      { "name": "ui_step0", "children": [ { "name": "viewport", "children": [ { "name": "ui_content0" } ] } ] } ]
} ]
})J";

// name:panel 'text' #sprite @binding, "!" when hidden, then the children in brackets.
std::string shape(const Node& n) {
  // Gives a whole tree as one comparable line. A cancel button with a label reads btn_no
  // @btnInfo(0) =cancel [txt '算了'], the role standing after an equals sign.
  std::string s = n.name();
  if (!n.panelClass().empty()) s += ":" + n.panelClass();
  // Asks whether the node has a text, not whether it is empty, so an empty text still shows as ''
  // and differs from a node without one.
  if (n.hasText()) s += " '" + n.text() + "'";
  if (!n.sprite().empty()) s += " #" + n.sprite();
  if (!n.binding().empty()) s += " @" + n.binding();
  if (!n.role().empty()) s += " =" + n.role();
  if (!n.active()) s += " !";
  if (!n.children().empty()) {
    s += " [";
    for (std::size_t i = 0; i < n.children().size(); ++i) s += (i ? ", " : "") + shape(*n.children()[i]);
    s += "]";
  }
  return s;
}

struct IncludeCase {
  const char* name;
  const char* a;  // a.json, the file loaded
  const char* b;  // b.json, when the case needs a second file
  const char* expected;
};

// The frame is hidden in its own file, so "!" stays unless the include sets active. Children are
// appended, both beside an include and inside a set. Paths in a set use the names of the included
// file even after a rename: ui_step0 becomes ui_layer, yet the next path still goes through
// ui_step0.
TEST(Layouts, AnIncludeTakesKeysChildrenAndSetsOverTheIncludedTree) {
  const IncludeCase cases[] = {
      {"stand-alone include, as it is", R"J({ "name": "top", "children": [ { "include": "pre/frame.json" } ] })J", "",
       "top [frame ! [img_frame #panel_frame [txt_name '', bn_close @btnTop(0), ui_step0 [viewport [ui_content0]]]]]"},
      {"keys beside include go over the root",
       R"J({ "include": "pre/frame.json", "name": "ui_fish", "panel": "UI_Fish", "active": true, "comment": "x" })J",
       "",
       "ui_fish:UI_Fish [img_frame #panel_frame [txt_name '', bn_close @btnTop(0), ui_step0 [viewport "
       "[ui_content0]]]]"},
      {"children come after the included ones",
       R"J({ "include": "pre/frame.json", "children": [ { "name": "ui_info0" }, { "name": "ui_info1" } ] })J", "",
       "frame ! [img_frame #panel_frame [txt_name '', bn_close @btnTop(0), ui_step0 [viewport [ui_content0]]], "
       "ui_info0, ui_info1]"},
      {"set writes over nested nodes, by the names the included file gives them",
       R"J({ "include": "pre/frame.json", "set": {
            "img_frame/txt_name": { "text": "钓鱼" },
            "img_frame/bn_close": { "click": "btnPress(0)", "children": [ { "name": "txt", "text": "x" } ] },
            "img_frame/ui_step0": { "name": "ui_layer" },
            "img_frame/ui_step0/viewport/ui_content0": { "name": "ui_content", "sprite": "list" } } })J",
       "",
       "frame ! [img_frame #panel_frame [txt_name '钓鱼', bn_close @btnPress(0) [txt 'x'], ui_layer [viewport "
       "[ui_content #list]]]]"},
      {"an include of an include: the twin panel over its original",
       R"J({ "include": "b.json", "name": "ui_catch", "set": { "img_frame/txt_name": { "text": "捕虫" },
            "ui_info0/img_icon": { "sprite": "icon_bug" } } })J",
       R"J({ "include": "pre/frame.json", "name": "ui_fish", "set": { "img_frame/txt_name": { "text": "钓鱼" } },
            "children": [ { "name": "ui_info0", "children": [ { "name": "img_icon", "sprite": "icon_fish" } ] } ] })J",
       "ui_catch ! [img_frame #panel_frame [txt_name '捕虫', bn_close @btnTop(0), ui_step0 [viewport [ui_content0]]], "
       "ui_info0 [img_icon #icon_bug]]"},
      {"a template's role stands in every copy unless the include gives its own",
       R"J({ "name": "ui_info0", "children": [
            { "include": "b.json", "name": "btn_no", "set": { "txt": { "text": "算了" } } },
            { "include": "b.json", "name": "btn_buy", "role": "buy", "click": "btnInfo(1)" } ] })J",
       R"J({ "name": "btn", "role": "cancel", "click": "btnInfo(0)", "children": [ { "name": "txt", "text": "取消" } ] })J",
       "ui_info0 [btn_no @btnInfo(0) =cancel [txt '算了'], btn_buy @btnInfo(1) =buy [txt '取消']]"},
  };
  SceneDir scene;
  scene.write("pre/frame.json", kFrame);
  for (const IncludeCase& c : cases) {
    // Both files are written before the loader is made, and b.json also when a case does not use
    // it.
    scene.write("a.json", c.a);
    scene.write("b.json", c.b);
    Layouts layouts(scene.dir);
    std::unique_ptr<Node> root;
    try {
      root = layouts.load("a.json");
    } catch (const LayoutError& e) {
      // A failure that does not end the test, so the remaining cases still run; root is empty here
      // and must not be reached below.
      ADD_FAILURE() << c.name << ": " << e.what();
      continue;
    }
    EXPECT_EQ(shape(*root), c.expected) << c.name;
  }
}

// A tree built before is copied to the next game while every file it came from reads the same;
// a change to any of them, however deep the include, builds it again.
TEST(Layouts, ABuiltTreeIsCopiedUntilOneOfItsFilesChanges) {
  struct Step {
    const char* name;
    const char* file;  // written before the load, "" for none
    const char* text;
    const char* expected;  // the shape loaded, or a part of the error
  };
  // The steps build on each other, since the folder keeps what earlier ones wrote. After c.json
  // says two and b.json is renamed b2, the top file drops b.json and takes c.json itself, giving
  // top2 [c 'two']. The broken file comes last because no later step could load over it.
  const Step steps[] = {
      {"first build", "", "", "top [b [c 'one']]"},
      {"the same files: a copy", "", "", "top [b [c 'one']]"},
      {"the innermost file changed", "c.json", R"J({ "name": "c", "text": "two" })J", "top [b [c 'two']]"},
      {"the middle file changed", "b.json", R"J({ "name": "b2", "children": [ { "include": "c.json" } ] })J",
       "top [b2 [c 'two']]"},
      {"the top file changed", "a.json", R"J({ "name": "top2", "children": [ { "include": "c.json" } ] })J",
       "top2 [c 'two']"},
      {"an included file broken", "c.json", R"J({ "name": "c", "txt": "x" })J", "c.json"},
  };
  SceneDir scene;
  scene.write("a.json", R"J({ "name": "top", "children": [ { "include": "b.json" } ] })J");
  scene.write("b.json", R"J({ "name": "b", "children": [ { "include": "c.json" } ] })J");
  scene.write("c.json", R"J({ "name": "c", "text": "one" })J");
  for (const Step& st : steps) {
    if (*st.file) scene.write(st.file, st.text);
    // A new loader per step, as a next game would have, so the result has to follow the files on
    // disk and not the loader's age.
    Layouts layouts(scene.dir);
    try {
      std::unique_ptr<Node> root = layouts.load("a.json");
      EXPECT_EQ(shape(*root), st.expected) << st.name;
      // Spoils the tree just received. If the next load handed out the same nodes, the second step
      // would read the changed name and a "!" on b instead of top [b [c 'one']].
      root->setName("changed by a game");  // a game's copy is its own
      root->children().front()->setActive(false);
    } catch (const LayoutError& e) {
      // For the step that breaks a file, expected holds a part of the message. Were the load to
      // succeed there, the shape compared above would not match it, so a missing error is noticed
      // too.
      EXPECT_NE(std::string(e.what()).find(st.expected), std::string::npos) << st.name << ": " << e.what();
    }
  }
}

struct BrokenInclude {
  const char* name;
  const char* a;
  const char* b;
  const char* message;  // a part of the one message expected
  bool atBinding;       // the file loads; binding its buttons fails
};

// The message must lead to the file where the wrong key stands. A click written in a set is blamed
// on a.json with the include in brackets; when the set touches just txt_name, the unbound close
// button is blamed on pre/frame.json, which brought it. A loop is told as the chain of files,
// a.json > b.json > a.json, by the file whose include closes it.
TEST(Layouts, ABrokenIncludeNamesTheFilesAndThePath) {
  const BrokenInclude cases[] = {
      {"set path that is not there",
       R"J({ "include": "pre/frame.json", "name": "ui_fish", "set": { "img_frame/txt_nam": { "text": "x" } } })J", "",
       "layout a.json: ui_fish: \"set\" names \"img_frame/txt_nam\", which is no node below the root of "
       "pre/frame.json",
       false},
      {"set path that names the root",
       R"J({ "include": "pre/frame.json", "name": "ui_fish", "set": { "": { "text": "x" } } })J", "",
       "layout a.json: ui_fish: \"set\" names \"\", which is no node below the root of pre/frame.json", false},
      {"unknown key in a set",
       R"J({ "include": "pre/frame.json", "name": "ui_fish", "set": { "img_frame/txt_name": { "txt": "x" } } })J", "",
       "layout a.json: ui_fish/img_frame/txt_name: unknown key \"txt\"", false},
      {"unknown key beside include", R"J({ "include": "pre/frame.json", "name": "ui_fish", "colour": "#000000" })J", "",
       "layout a.json: ui_fish: unknown key \"colour\"", false},
      {"a set that is no object", R"J({ "include": "pre/frame.json", "set": ["img_frame"] })J", "",
       "layout a.json: (top): \"set\" must map paths below the root of pre/frame.json to keys", false},
      {"include inside a set", R"J({ "include": "pre/frame.json", "set": { "img_frame": { "include": "b.json" } } })J",
       "{}", "layout a.json: frame/img_frame: \"include\" cannot be set on an included node", false},
      {"renamed into a sibling's name",
       R"J({ "include": "pre/frame.json", "set": { "img_frame/bn_close": { "name": "txt_name" } } })J", "",
       "layout a.json: frame/img_frame: two children are named \"txt_name\"", false},
      {"appended child with a template child's name",
       R"J({ "include": "pre/frame.json", "children": [ { "name": "img_frame" } ] })J", "",
       "layout a.json: frame: two children are named \"img_frame\"", false},
      {"include loop through two files",
       R"J({ "name": "top", "children": [ { "include": "b.json", "name": "again" } ] })J",
       R"J({ "name": "b", "children": [ { "include": "a.json" } ] })J",
       "layout b.json: b: include \"a.json\" comes back to itself: a.json > b.json > a.json", false},
      {"a file that includes itself", R"J({ "include": "a.json", "name": "x" })J", "",
       "layout a.json: (top): include \"a.json\" comes back to itself: a.json > a.json", false},
      {"include out of the scene folder", R"J({ "include": "../a.json", "name": "x" })J", "",
       "layout a.json: (top): include \"../a.json\" leaves the scene folder", false},
      {"a set binding names both files",
       R"J({ "include": "pre/frame.json", "name": "ui_fish", "set": { "img_frame/bn_close": { "click": "btnNone(0)" } } })J",
       "",
       "layout a.json (include pre/frame.json): ui_fish/img_frame/bn_close: binding \"btnNone(0)\" names no handler",
       true},
      {"a binding the template brings names the template",
       R"J({ "include": "pre/frame.json", "name": "ui_fish", "set": { "img_frame/txt_name": { "text": "x" } } })J", "",
       "layout pre/frame.json: ui_fish/img_frame/bn_close: binding \"btnTop(0)\" names no handler", true},
  };
  SceneDir scene;
  // Written once, since the cases change a.json and b.json and leave the frame alone.
  scene.write("pre/frame.json", kFrame);
  for (const BrokenInclude& c : cases) {
    scene.write("a.json", c.a);
    scene.write("b.json", c.b);
    Layouts layouts(scene.dir);
    std::string message;
    bool loaded = false;
    try {
      Node top("");
      top.addChild(layouts.load("a.json"));
      // Set between loading and binding, so it tells which of the two threw.
      loaded = true;
      // An empty set of handlers: the frame's close button has a binding, so binding a tree built
      // on it must fail.
      Bindings none("UI_None");
      bindButtons(top, none);
    } catch (const LayoutError& e) {
      message = e.what();
    }
    // Cases broken in the file must fail before binding, and binding cases must get past loading.
    // The message is checked as well, so a case that throws nothing fails on its empty text.
    EXPECT_EQ(loaded, c.atBinding) << c.name << ": " << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": got \"" << message << "\"";
  }
}

}  // namespace
}  // namespace dl
