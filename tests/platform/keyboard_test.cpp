// Keyboard play on small scenes: reading order, the likeliest button, Esc, list digits, steering,
// and the screen as words for a screen reader.
#include "platform/keyboard.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/screen_reader.hpp"

namespace dl {
namespace {

// Builds small node trees by hand and drives Keyboard and the screen reader over them with no game
// behind. A Scene owns the tree and the list of clicks; a test adds nodes at canvas points, sends
// keys to the keyboard, then compares the clicks, the focused button or the ring with what a
// player would expect. Later siblings lie over earlier ones, so the order in which a test adds
// nodes decides what is covered. Steering is checked through a handler that logs the finger's
// events, and the reader through the entries and announcements it returns.
struct Scene {
  Scene() {
    root.setPivot({0, 0});
    root.setSize(720, 1280);
  }
  // A node centred at canvas point c.
  Node* add(Node& parent, const std::string& name, Vec2 c, Vec2 size) {
    auto n = std::make_unique<Node>(name);
    const Vec2 po = parent.canvasOrigin(), ps = parent.effectiveSize();
    // A node's position counts from its parent's middle, so the canvas point is turned into that
    // offset. Under the root, whose origin is 0 and size 720 by 1280, {540, 1000} becomes {540 -
    // 360, 1000 - 640} = {180, 360}. The parent must have its own place and size before a child is
    // added.
    n->setPosition({c.x - po.x - ps.x / 2, c.y - po.y - ps.y / 2});
    n->setSize(size.x, size.y);
    // The tree owns the node; the pointer handed back is valid while the parent keeps it.
    return parent.addChild(std::move(n));
  }
  Node* button(Node& parent, const std::string& name, Vec2 c, const std::string& label = "") {
    Node* b = add(parent, name, c, {160, 80});
    b->setBinding("b(0)");
    // The handler holds this Scene's address, so a Scene must stay where it was built. The name is
    // captured by value because the parameter is gone by the time of the click.
    b->setOnClick([this, name] { clicks.push_back(name); });
    // Without a label there is no text child at all, which is how a picture button looks to the
    // code under test.
    if (!label.empty()) add(*b, "txt", c, {150, 70})->setText(label);
    return b;
  }
  Node* panel(const std::string& name) {
    Node* p = add(root, name, {360, 640}, {720, 1280});
    // The panel fills the canvas, so it lies over whatever was added to the root before it; a
    // half-clear fill is enough to keep the buttons below out of reach.
    p->setFillColor({0, 0, 0, 136});
    return p;
  }
  Node root{"root"};
  std::vector<std::string> clicks;
};

std::vector<std::string> names(const std::vector<Node*>& nodes) {
  std::vector<std::string> out;
  for (const Node* n : nodes) out.push_back(n->name());
  return out;
}

TEST(Keyboard, TabAndArrowsFollowReadingOrderOverWhatThePressRuleAllows) {
  Scene s;
  s.button(s.root, "b_right_top", {540, 1000});
  s.button(s.root, "b_left_top", {180, 1010});  // the same row: a little higher, still read after nothing
  s.button(s.root, "b_left_low", {180, 600});
  s.button(s.root, "b_right_low", {540, 600});
  s.button(s.root, "b_bottom", {360, 200});
  s.button(s.root, "b_hidden", {360, 400})->setActive(false);
  s.button(s.root, "b_grey", {360, 800})->setInteractable(false);
  Node* covered = s.button(s.root, "b_covered", {600, 200});
  // Added last, the sheet lies on top. b_covered spans 520 to 680 across and 160 to 240 up, wholly
  // inside the sheet's 500 to 700 and 100 to 300, while b_bottom ends at 440 across and stays
  // reachable.
  s.add(s.root, "sheet", {600, 200}, {200, 200})->setFillColor({255, 255, 255, 255});
  (void)covered;
  EXPECT_EQ(names(Keyboard::reachable(s.root)),
            (std::vector<std::string>{"b_left_top", "b_right_top", "b_left_low", "b_right_low", "b_bottom"}));

  Keyboard k;
  // The steps are one walk: each starts from the focus the step before left, so inserting one
  // shifts those after it. On the way up, b_bottom at 360 lies 180 from both lower buttons, and
  // the left one is expected.
  struct Step {
    Key key;
    const char* to;
  } steps[] = {
      {Key::Tab, "b_left_top"},  // the first key only shows where the focus is
      {Key::Tab, "b_right_top"},   {Key::Down, "b_right_low"}, {Key::Down, "b_bottom"},
      {Key::Tab, "b_left_top"},                              // wraps round
      {Key::BackTab, "b_bottom"},  {Key::Up, "b_left_low"},  // the nearer of the row above
      {Key::Right, "b_right_low"}, {Key::Left, "b_left_low"},  {Key::Up, "b_left_top"},
  };
  ASSERT_EQ(k.focused(s.root)->name(), "b_left_top");
  EXPECT_EQ(k.ring(s.root), nullptr) << "no ring before a key";
  for (const Step& st : steps) {
    EXPECT_TRUE(k.down(s.root, st.key));
    ASSERT_NE(k.ring(s.root), nullptr);
    EXPECT_EQ(k.ring(s.root)->name(), st.to);
  }
  EXPECT_TRUE(k.down(s.root, Key::Enter));
  EXPECT_TRUE(k.down(s.root, Key::Space));
  // The last argument marks the system's key repeat. The focus ended on b_left_top, so Enter and
  // Space give two clicks and the repeat adds none.
  EXPECT_FALSE(k.down(s.root, Key::Enter, 0, true)) << "a held Enter presses once";
  EXPECT_EQ(s.clicks, (std::vector<std::string>{"b_left_top", "b_left_top"}));
  k.pointerUsed();
  EXPECT_EQ(k.ring(s.root), nullptr);
}

TEST(Keyboard, EachNewDialogOpensOnItsLikeliestButtonAndEscCancels) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> buttons;  // name, label, in reading order
    const char* likely;
    const char* back;  // "" when Esc has nothing to press
  } cases[] = {
      {"a result with a video",
       {{"btn_video", ""}, {"btn_info0", "确定"}, {"btn_close", ""}},
       "btn_info0",
       "btn_close"},
      {"a purchase", {{"btn_info20", "算了"}, {"btn_info21", "购买"}}, "btn_info21", ""},
      {"a confirmation", {{"btn_info10", "取消"}, {"btn_info11", "确定"}}, "btn_info11", "btn_info10"},
      {"a menu closed by a picture", {{"btn_press0", "垃圾回收"}, {"btn_press10", ""}}, "btn_press0", "btn_press10"},
      {"a yes/no question", {{"btn_no", "取消"}, {"btn_yes", "确定"}}, "btn_yes", "btn_no"},
      {"the sleep question", {{"btn_sleep0", "再忙一会"}, {"btn_sleep1", "睡觉"}}, "btn_sleep1", "btn_sleep0"},
      {"out of power", {{"btn_power_video0", ""}, {"btn_power_no0", "知道了"}}, "btn_power_no0", "btn_power_no0"},
      {"a menu", {{"bn_back", "返回"}, {"btn_press0", "垃圾回收"}, {"btn_press1", "摆摊"}}, "btn_press0", "bn_back"},
  };
  // Scene and keyboard are new for each case, so no focus remembered from one dialog can decide
  // the next.
  for (const Case& c : cases) {
    Scene s;
    Node* p = s.panel("dialog");
    float x = 120;
    for (const auto& [name, label] : c.buttons) {
      Node* b = s.button(*p, name, {x, 600}, label);
      if (std::string(name) == "btn_press10") b->setSprite("btn_close");  // a cross, no words
      // Buttons 160 wide stand 200 apart in a single row, at 120, 320 and 520, so the table's
      // order is also the reading order.
      x += 200;
    }
    Keyboard k;
    ASSERT_NE(k.focused(s.root), nullptr) << c.what;
    EXPECT_EQ(k.focused(s.root)->name(), c.likely) << c.what;
    // An empty back makes the first character 0, so Esc must then return false and press nothing.
    // The clicks are compared whole, which also catches a press of the wrong button.
    EXPECT_EQ(k.down(s.root, Key::Escape), *c.back != 0) << c.what;
    EXPECT_EQ(s.clicks, *c.back ? std::vector<std::string>{c.back} : std::vector<std::string>{}) << c.what;
  }
}

TEST(Keyboard, FocusComesBackToTheButtonADialogCoveredAndPressesAreHeard) {
  Scene s;
  // Added as first, third, second but placed at heights 900, 500 and 700, so that focus has to
  // follow the screen and not the order of the children.
  s.button(s.root, "first", {360, 900}, "钓鱼");
  Node* third = s.button(s.root, "third", {360, 500}, "捕虫");
  s.button(s.root, "second", {360, 700}, "摆摊");
  Node* popup = s.panel("popup");
  popup->setActive(false);
  s.button(*popup, "btn_ok", {360, 640}, "确定");

  // Writes the calls down in order, to show that a press is told before it is handled. It is
  // declared before the keyboard that holds its address, so it outlives it.
  struct Heard : InputListener {
    std::vector<std::string> said;
    void pressing(const Node& b) override { said.push_back("press " + b.name()); }
    void touching(const Node&, TouchPhase, Vec2) override { said.push_back("touch"); }
    void handled() override { said.push_back("done"); }
    void scrolled(const Node&, float) override {}
  } heard;
  Keyboard k;
  k.setListener(&heard);
  for (int i = 0; i < 3; ++i) k.down(s.root, Key::Tab);  // the ring shows, then moves twice
  ASSERT_EQ(k.focused(s.root), third);
  popup->setActive(true);
  EXPECT_EQ(k.focused(s.root)->name(), "btn_ok");
  // The click is merely logged and does not close the popup; the test hides it by hand. The
  // earlier Tabs leave no trace in the listener.
  k.down(s.root, Key::Enter);
  popup->setActive(false);
  EXPECT_EQ(k.focused(s.root), third) << "back where the player was";
  EXPECT_EQ(heard.said, (std::vector<std::string>{"press btn_ok", "done"}));
  // A button the press rule refuses is not pressed, whatever had the focus.
  third->setInteractable(false);
  EXPECT_FALSE(k.press(s.root, *third));
}

TEST(Keyboard, DigitsPickTheItemsOfTheTopmostListShown) {
  Scene s;
  struct Item : Component {
    std::unique_ptr<Component> clone() const override { return std::make_unique<Item>(); }
  };
  // A list here is a scrolling node whose rows carry a component. Both lists have the same shape,
  // so what tells them apart is which lies on top.
  auto list = [&](Node& parent, const std::string& prefix, int n) {
    Node* content = s.add(parent, "content", {360, 640}, {600, 800});
    content->setScrolls(true);
    for (int i = 0; i < n; ++i) {
      // Row and button take canvas points although they are nested, since add() does the
      // conversion. Heights run 1000, 850, 700, 550, so item 0 is the topmost.
      Node* row = s.add(*content, "row", {360, 1000.0f - 150 * i}, {600, 140});
      row->setComponent(std::make_unique<Item>());
      s.button(*row, prefix + std::to_string(i), {500, 1000.0f - 150 * i});
    }
  };
  list(s.root, "under", 4);
  Node* panel = s.panel("panel");
  list(*panel, "item", 3);
  Keyboard k;
  EXPECT_TRUE(k.down(s.root, Key::Digit, 3));
  // Digits count from one, so 3 pressed item2. The list below does have a fourth row, but a digit
  // too high for the top list must not fall through to it.
  EXPECT_FALSE(k.down(s.root, Key::Digit, 4)) << "only three items";
  panel->setActive(false);
  EXPECT_TRUE(k.down(s.root, Key::Digit, 4));
  EXPECT_EQ(s.clicks, (std::vector<std::string>{"item2", "under3"}));
}

// A street that writes down what the finger did.
struct Street : PointerHandler {
  std::vector<std::string>* log;
  explicit Street(std::vector<std::string>* l) : log(l) {}
  // A clone writes to the same log, which the street does not own.
  std::unique_ptr<Component> clone() const override { return std::make_unique<Street>(log); }
  void onPointerDown(Vec2 p) override { log->push_back("down " + std::to_string(int(p.x))); }
  void onPointerMove(Vec2 p) override { log->push_back("move " + std::to_string(int(p.x))); }
  void onPointerUp() override { log->push_back("up"); }
  void onPointerExit() override { log->push_back("exit"); }
};

// Left puts the finger down at the middle, 360, and a step moves it 8 to 352. Another 8 would
// bring it to 344, close to the edge at 340, so the next step puts it down at 360 again, with no
// lift between, and moves to 352. With Right pressed too it goes back to 360, and to 352 once
// Right is let go.
TEST(Keyboard, HeldArrowsSteerAsAMovingFingerAndLetGo) {
  Scene s;
  std::vector<std::string> log;
  Node* street = s.add(s.root, "btn_touch", {360, 640}, {40, 1280});  // 340..380 wide
  street->setFillColor({0, 0, 0, 1});
  street->setComponent(std::make_unique<Street>(&log));
  Keyboard k;
  k.beforeStep(s.root);
  EXPECT_TRUE(log.empty()) << "nothing held, nothing touched";
  EXPECT_TRUE(k.down(s.root, Key::Left));
  EXPECT_FALSE(k.down(s.root, Key::Left, 0, true)) << "the system's repeat changes nothing";
  for (int i = 0; i < 3; ++i) k.beforeStep(s.root);
  k.down(s.root, Key::Right);  // both held: the last pressed steers
  k.beforeStep(s.root);
  k.up(Key::Right);
  k.beforeStep(s.root);
  k.up(Key::Left);
  k.beforeStep(s.root);
  // At the street's edge the finger is put down again in the middle and goes on.
  EXPECT_EQ(log, (std::vector<std::string>{"down 360", "move 352", "down 360", "move 352", "down 360", "move 352",
                                           "move 360", "move 352", "up"}));
  // The ring never shows for steering, and a pointer lets go of a held arrow.
  EXPECT_EQ(k.ring(s.root), nullptr);
  log.clear();
  k.down(s.root, Key::Right);
  // No step runs between the key and the pointer, so both the touch and the lift must come at once
  // and not wait for beforeStep.
  k.pointerUsed();
  EXPECT_EQ(log, (std::vector<std::string>{"down 360", "up"}));
}

TEST(ScreenReader, TheScreenReadsAsHeadingsTextsButtonsAndListsOfWhatIsSeen) {
  Scene s;
  s.add(s.root, "txt_money", {200, 1200}, {300, 40})->setText("存款: 1万元");
  s.button(s.root, "btn_main0", {200, 300}, "睡觉");
  Node* panel = s.panel("ui_fish");
  Node* frame = s.add(*panel, "img_frame", {360, 640}, {700, 1200});
  frame->setSprite("frame");
  s.add(*frame, "txt_name", {360, 1180}, {300, 50})->setText("钓鱼");
  s.button(*frame, "bn_close", {650, 1180});
  Node* content = s.add(*frame, "content", {360, 700}, {600, 600});
  content->setScrolls(true);
  s.button(*content, "item0", {360, 900}, "<color=#0096E5>小河</color>");
  s.button(*content, "item1", {360, 700}, "水库")->setInteractable(false);
  s.add(*frame, "txt_info", {360, 200}, {600, 60})->setText("体力不足");

  std::vector<std::string> read;
  for (const ScreenEntry& e : describeScreen(s.root)) {
    // Indexed by the entry's kind, so the words must keep the order of that enum.
    const char* kinds[] = {"heading", "text", "button", "list", "end"};
    read.push_back(std::string(kinds[int(e.kind)]) + (e.label.empty() ? "" : " " + e.label) +
                   (e.enabled ? "" : " (greyed)"));
  }
  EXPECT_EQ(read, (std::vector<std::string>{"heading 钓鱼", "button 关闭", "list", "button 小河",
                                            "button 水库 (greyed)", "end", "text 体力不足"}))
      << "the main screen under the panel is not read";

  Announcer a;
  EXPECT_EQ(a.update(s.root), "") << "the first look only remembers";
  EXPECT_EQ(a.update(s.root), "");
  // The text changes and the panel hides before the next look, so the new words are not announced
  // yet. What is read is the money line, unchanged but newly in view.
  s.root.findDeep("txt_info")->setText("你钓到了3条鱼");
  panel->setActive(false);
  EXPECT_EQ(a.update(s.root), "存款: 1万元");
  // Heading and text come back joined by a line break; the buttons and the list are not announced.
  panel->setActive(true);
  EXPECT_EQ(a.update(s.root), "钓鱼\n你钓到了3条鱼") << "a panel shown again is read again";
}

}  // namespace
}  // namespace dl
