// Layouts: the shipped ones all load and bind; a broken one gives one message naming the
// file and the path at fault.
#include "platform/layout.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "harness.hpp"

namespace fs = std::filesystem;

namespace dl {
namespace {

void forEachNode(Node& n, const std::function<void(Node&)>& f) {
  f(n);
  for (auto& c : n.children()) forEachNode(*c, f);
}

TEST(Layouts, EveryShippedLayoutParsesAndEveryBindingResolves) {
  GameOptions o;
  o.dataDir = DALANG_TEST_DATA;
  Game game(o);
  int buttons = 0;
  forEachNode(game.app().root(), [&](Node& n) {
    if (n.isButton()) {
      ++buttons;
      EXPECT_TRUE(n.hasHandler()) << n.path();
    }
  });
  EXPECT_GT(buttons, 5);
  // Every template loads on its own too.
  for (auto& entry : fs::directory_iterator(std::string(DALANG_TEST_DATA) + "/scene/pre")) {
    Layouts layouts(std::string(DALANG_TEST_DATA) + "/scene");
    EXPECT_NO_THROW(layouts.load("pre/" + entry.path().filename().string())) << entry.path();
  }
}

struct BrokenLayout {
  const char* name;
  const char* file;
  std::string from, to;  // the text replaced in the shipped layout
  const char* message;   // a part of the one message expected
};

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
      {"bad JSON", "ui_set.json", "\"children\": [", "\"children\": [[", "layout ui_set.json: "},
      {"duplicate sibling", "ui_set.json", "\"name\": \"txt_sound\"", "\"name\": \"txt_music\"",
       "two children are named \"txt_music\""},
      {"bad binding form", "ui_set.json", "\"btnSet(3)\"", "\"btnSet(three)\"",
       "binding \"btnSet(three)\" is not of the form handler(N)"},
      {"missing widget", "main.json", "\"name\": \"txt_money\"", "\"name\": \"txt_cash\"",
       "the scene has no widget \"txt_money\""},
  };
  for (const BrokenLayout& c : cases) {
    test::DataCopy data;
    std::string text = data.read(std::string("scene/") + c.file);
    std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.name;
    text.replace(at, c.from.size(), c.to);
    data.write(std::string("scene/") + c.file, text);
    GameOptions o;
    o.dataDir = data.dir();
    std::string message;
    try {
      Game game(o);
    } catch (const LayoutError& e) {
      message = e.what();
    }
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": got \"" << message << "\"";
    EXPECT_FALSE(App::exists()) << c.name << ": a controller that failed to build is still reachable";
  }
}

TEST(Layouts, TemplatesAreCopiedAndBoundUnderTheirPanel) {
  std::string dir = (fs::temp_directory_path() / "dalang-layout-XXXXXX").string();
  ASSERT_TRUE(mkdtemp(dir.data()));
  fs::create_directories(dir + "/pre");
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
  for (int i = 0; i < 1000; ++i) {
    content.destroyChildrenWithTag("btn_work");
    layouts.instantiate("pre/item", content);
    layouts.instantiate("pre/item", content);
  }
  ASSERT_EQ(content.children().size(), 2u);
  content.children()[1]->click();
  EXPECT_EQ(pressed, 4);
  EXPECT_EQ(content.find("item/txt").text(), "x");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dl
