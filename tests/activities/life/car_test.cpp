// The ride-hailing car and the truck, each twin played through its layout: buying, driving
// with the video bonus, renting out and taking back, restarts, and the rent paid by a night.
#include "core/BtnWork.hpp"
#include "core/general.hpp"
#include "harness.hpp"
#include "platform/press_rule.hpp"
#include "story/UI_Result.hpp"

namespace dl {
namespace {

using test::CellEdit;
using test::GameFixture;
using test::Prefs;

// Plays the ride-hailing car and the truck through one set of tests, with a table row supplying
// the panel, save keys, table rows and expected texts of each vehicle. A test boots a save in a
// chosen vehicle state, scripts the random draws a drive will consume, presses widgets by path,
// then compares shown texts, saved prefs and live state. Vehicle state runs 0 for none, 1 for
// owned and 2 for rented out, and the employ flag is 1 only in state 2. The night tests reuse the
// same fixture, closing the vehicle panel and sleeping to collect the result texts that report the
// rent.
const Color kRed{255, 0, 0, 255};
const Color kBlack{0, 0, 0, 255};

// One vehicle's expectations. The test bodies stay free of car or truck branches by reading widget
// paths, save keys and texts from here; the other* fields name the opposite vehicle, so a test can
// check that it was left alone.
struct Twin {
  const char* name;
  const char* panel;  // "ui_car"
  const char* entry;  // the life-menu entry
  std::int32_t kind;
  // The two save keys move together: the state key holds 0, 1 or 2, and the employ key is expected
  // to be 1 exactly when the state is 2.
  const char* stateKey;
  const char* employKey;
  // These are row numbers in the general table, not amounts. Tests turn them into values with
  // row(), so most expected sums follow the table, while buyQuestion has the price written into
  // its text.
  int priceRow, powerRow, leastRow, mostRow, rentRow;
  // The kind number this vehicle's video is requested with; the bonus test expects it in the host
  // call, 3 for the car and 7 for the truck.
  int video;
  int nightStep;
  const char* title;
  const char* driveName;
  const char* needVehicle;
  const char* takeBackName;
  const char* takeBackNote;
  const char* rentOutName;
  const char* rentedRefusal;
  const char* buyQuestion;  // at the shipped price
  const char* driveStory;
  const char* rentQuestion;
  const char* takeBackQuestion;
  const char* bought;
  const char* rentedOut;
  const char* takenBack;
  const char* nightText;
  const char* otherPanel;
  const char* otherEntry;
  const char* otherStateKey;
  const char* otherEmployKey;
};

// GoogleTest finds this overload through Twin's namespace and prints the short name for a
// parameter; without it the fallback would dump the struct's bytes in test output.
void PrintTo(const Twin& t, std::ostream* os) {
  *os << t.name;
}

// The entries are initialised by position, so their order must match the fields of Twin. Most
// neighbours are plain strings, and two swapped ones would still compile and only show up as
// failing expectations. The last four values of each entry repeat the other entry's panel, menu
// entry and keys.
const Twin kTwins[] = {
    {"Car",
     "ui_car",
     "ui_live/btn_press6",
     WORK_CAR,
     "car_state",
     "car_is_employ",
     gen::car_price,
     gen::car_power,
     gen::car_income_least,
     gen::car_income_most,
     gen::car_rent,
     3,
     11,
     "网约车",
     "网约车",
     "（需要买辆车）",
     "把车收回",
     "（收回后可开网约车）",
     "把车出租",
     "把车收回后才能开网约车！",
     "是否花费3万元买车?",
     "你开了8个小时的网约车，除去油费、网约车平台抽成等..",
     "租车行要跟你签合同，确定后会提走你得车，提车后需要收回后才能开网约车了。是否把车租出去?",
     "收回车辆不能继续获得租车行收入。是否把租出的车收回来?",
     "车辆购买成功！",
     "车辆被租车行提走！",
     "已收回出租车辆！",
     "昨天你的出租网约车收入为",
     "ui_truck",
     "ui_live/btn_press7",
     "truck_state",
     "truck_is_employ"},
    {"Truck",
     "ui_truck",
     "ui_live/btn_press7",
     WORK_TRUCK,
     "truck_state",
     "truck_is_employ",
     gen::truck_price,
     gen::truck_power,
     gen::truck_income_least,
     gen::truck_income_most,
     gen::truck_rent,
     7,
     12,
     "货车",
     "开货车",
     "（需要买辆货车）",
     "把货车收回",
     "（收回后可开货车）",
     "把货车出租",
     "把车收回后才能开货车！",
     "是否花费12万元买货车?",
     "你开了8个小时的货车，除去油费、过路过桥费等..",
     "租车行要跟你签合同，确定后会提走你得车，提车后需要收回后才能开货车了。是否把车租出去?",
     "收回不能继续获得租车行收入。是否把租出的货车收回来?",
     "货车购买成功！",
     "货车被租车行提走！",
     "已收回出租货车！",
     "昨天你的出租货车收入为",
     "ui_car",
     "ui_live/btn_press6",
     "car_state",
     "car_is_employ"},
};

struct Vehicle : GameFixture, ::testing::WithParamInterface<Twin> {
  const Twin& twin() { return GetParam(); }
  std::string at(const std::string& path) { return std::string(twin().panel) + "/" + path; }
  // Reads through the running game, so a boot has to come first. That is why several tests boot
  // once just to learn a price or cost, then boot again with a save built from it.
  int row(int r) { return game->app().general(r); }
  std::int32_t money() { return game->app().state.total_money; }
  std::int32_t power() { return game->app().state.power_num; }

  // A save in which the player has money, power and this vehicle in the given state.
  Playthrough& boot(std::int32_t money, std::int32_t power, std::int32_t state,
                    const std::vector<CellEdit>& cells = {}) {
    // The employ flag is derived from the state, so a booted save never has the two disagreeing:
    // state 2 gives 1, states 0 and 1 give 0.
    Prefs prefs = {{"is_sound", 1},
                   {"total_money", money},
                   {"power_num", power},
                   {twin().stateKey, state},
                   {twin().employKey, state == 2 ? 1 : 0}};
    return openActivity(twin().entry, prefs, cells);
  }
  std::string item(int i, const char* child) {
    return game->text(at("ui_content/#" + std::to_string(i) + "/" + child));
  }
  // Takes the colour of txt1, the note under the item's name. It is red for the power cost and for
  // the take-back case's cost, black for a note such as the need to buy.
  Color itemColor(int i) { return game->node(at("ui_content/#" + std::to_string(i) + "/txt1")).textColor(); }
  void press(int i) { game->press(at("ui_content/#" + std::to_string(i))); }
  void closeMessage() { game->press("ui_ts_info/btn_ts0"); }
  std::string message() { return game->text("ui_ts_info/txt_info"); }
  // A drive that earns `earned` and, by the offer's draw, shows the video button or OK.
  void drive(std::int32_t earned, bool offered) {
    // The draws are queued before the press that consumes them, earnings first and the offer
    // second. An offer needs a draw below 50, so 0 always offers and 99 never does. With the video
    // switched off there is no second draw, and this helper would leave one queued.
    game->random.push({earned, offered ? 0 : 99});
    press(0);
  }
  // Both directions use the same second item and the same confirm button, so the state before the
  // call decides which happens: 1 becomes 2, and 2 becomes 1. The message is closed at the end so
  // that later presses can reach the panel.
  void rentOutOrTakeBack() {
    press(1);
    game->press(at("ui_info2/btn_info20"));
    closeMessage();
  }
  // Compares saved prefs rather than live state, so it also proves that the change was written.
  void expectVehicle(std::int32_t state) {
    EXPECT_EQ(game->pref(twin().stateKey), state);
    EXPECT_EQ(game->pref(twin().employKey), state == 2 ? 1 : 0);
  }
};

TEST_P(Vehicle, TheListFollowsTheVehicleState) {
  struct Case {
    std::int32_t state;
    std::string txt0[2];
    std::string txt1[2];
    Color colour0;
  };
  // This boot only makes the table readable for the cost text; the loop boots afresh for each
  // state.
  boot(1000, 100, 0);
  const std::string cost = "（体力-" + std::to_string(row(twin().powerRow)) + "）";
  // The rent-out note is the same in states 0 and 1, while the first item's note changes from the
  // need to buy to the power cost as soon as a vehicle is owned. State 2 still shows that cost,
  // although driving is refused then.
  const Case cases[] = {
      {0, {twin().driveName, twin().rentOutName}, {twin().needVehicle, "（出租后每日有收入）"}, kBlack},
      {1, {twin().driveName, twin().rentOutName}, {cost, "（出租后每日有收入）"}, kRed},
      {2, {twin().driveName, twin().takeBackName}, {cost, twin().takeBackNote}, kRed},
  };
  for (const Case& c : cases) {
    Playthrough& game = boot(1000, 100, c.state);
    EXPECT_EQ(game.text(at("txt_name")), twin().title);
    EXPECT_FALSE(game.shown(at("bn_back")));
    EXPECT_TRUE(game.shown(at("bn_close")));
    for (const char* d : {"ui_info0", "ui_info1", "ui_info2"}) EXPECT_FALSE(game.shown(at(d))) << d;
    auto items = test::shownItems(game, at("ui_content"));
    // Stops the test here if the count differs, since the loop below indexes both items.
    ASSERT_EQ(items.size(), 2u) << c.state;
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(items[i].txt0, c.txt0[i]) << c.state;
      EXPECT_EQ(items[i].txt1, c.txt1[i]) << c.state;
      EXPECT_EQ(items[i].kind, twin().kind);
      EXPECT_EQ(items[i].index, i);
      // Items are stacked 160 apart from -80: the first sits at -80, the second at -240.
      EXPECT_EQ(items[i].y, -80.0f - 160.0f * static_cast<float>(i));
    }
    EXPECT_EQ(items[0].color1, c.colour0) << c.state;
    EXPECT_EQ(items[1].color1, kBlack) << c.state;
  }
}

// Savings equal to the price are enough; one yuan short keeps the dialog under the prompt.
TEST_P(Vehicle, BuyingTakesThePriceOnceAndOpensDriving) {
  {
    boot(1000, 100, 0);
    const std::int32_t price = row(twin().priceRow);
    // One yuan below the price, so the confirm press must open the money prompt, leave the
    // purchase dialog open behind it and keep both savings and state.
    Playthrough& game = boot(price - 1, 100, 0);
    press(0);
    EXPECT_EQ(game.text(at("ui_info1/txt_info1")), twin().buyQuestion);
    game.press(at("ui_info1/btn_info10"));
    EXPECT_TRUE(game.shown("ui_ts_money"));
    EXPECT_TRUE(game.shown(at("ui_info1")));
    EXPECT_EQ(game.pref("total_money"), price - 1);
    EXPECT_EQ(game.pref(twin().stateKey), 0);
  }
  boot(1000, 100, 0);
  const std::int32_t price = row(twin().priceRow);
  Playthrough& game = boot(price, 100, 0);
  press(0);
  game.press(at("ui_info1/btn_info11"));  // not now
  EXPECT_FALSE(game.shown(at("ui_info1")));
  EXPECT_EQ(money(), price);
  press(0);
  game.press(at("ui_info1/btn_info10"));
  EXPECT_FALSE(game.shown(at("ui_info1")));
  EXPECT_FALSE(game.shown("ui_ts_money"));
  EXPECT_EQ(message(), twin().bought);
  // The save held exactly the price, so a single payment leaves 0; this is the boundary opposite
  // to the price - 1 case above.
  EXPECT_EQ(game.pref("total_money"), 0);
  expectVehicle(1);
  EXPECT_EQ(game.pref(twin().otherStateKey), 0);
  EXPECT_EQ(itemColor(0), kRed);
  EXPECT_EQ(power(), 100);
  closeMessage();
  // Now the first item drives instead of offering the purchase again.
  drive(row(twin().leastRow), false);
  EXPECT_TRUE(game.shown(at("ui_info0")));
  EXPECT_FALSE(game.shown(at("ui_info1")));
}

TEST_P(Vehicle, NoVehicleNothingToRentOut) {
  Playthrough& game = boot(1000, 100, 0);
  press(1);
  EXPECT_EQ(message(), "你得先有车才能出租...");
  EXPECT_FALSE(game.shown(at("ui_info2")));
  closeMessage();
  expectVehicle(0);
}

// Power equal to the cost is enough; the earnings are paid at once, and no power means no drive.
TEST_P(Vehicle, DrivingCostsPowerAndPaysTheDrawnEarnings) {
  boot(1000, 100, 1);
  const std::int32_t cost = row(twin().powerRow);
  const std::int32_t most = row(twin().mostRow);
  Playthrough& game = boot(1000, cost, 1);
  // Empties the recorded sounds from booting and opening the panel, so the list compared below
  // holds only those of the drive.
  game.sound.take();
  drive(most, false);
  EXPECT_EQ(power(), 0);
  EXPECT_EQ(game.pref("power_num"), 0);
  EXPECT_EQ(money(), 1000 + most);
  EXPECT_EQ(game.pref("total_money"), 1000 + most);
  EXPECT_EQ(game.text(at("ui_info0/txt")), twin().driveStory);
  EXPECT_EQ(game.text(at("ui_info0/txt_info")), "今天赚到了" + std::to_string(most) + "元");
  EXPECT_EQ(game.sound.take(), (std::vector<std::string>{"as_btn", "as_btn", "as_win"}));
  EXPECT_TRUE(game.random.problems.empty());
  game.press(at("ui_info0/btn_ok"));
  EXPECT_FALSE(game.shown(at("ui_info0")));

  // The first drive used all the power. These two draws are bait: both still being queued
  // afterwards shows that the power check comes before any random draw.
  game.random.push({row(twin().leastRow), 99});
  press(0);
  EXPECT_TRUE(game.shown("ui_ts_power"));
  EXPECT_FALSE(game.shown(at("ui_info0")));
  EXPECT_EQ(game.random.queued(), 2u);
  EXPECT_EQ(money(), 1000 + most);
}

// Equal ends always pay that amount; ends written high to low stop the start as a data
// error naming the rows; earnings near the top of the integers saturate with the video
// instead of wrapping into a loss.
TEST_P(Vehicle, TheEarningsRangeOfTheTable) {
  {
    Playthrough& game =
        boot(1000, 100, 1, {{"all_data.csv", 1, twin().leastRow, 777}, {"all_data.csv", 1, twin().mostRow, 777}});
    // With the video switched off a drive makes no offer draw, so nothing needs scripting and the
    // generator itself has to cope with a range of 777 to 777. Three drives give 1000 + 3 * 777 =
    // 3331.
    game.app().state.bmob_onoff = 0;  // the earnings come from the unscripted generator
    for (int i = 0; i < 3; ++i) {
      press(0);
      EXPECT_EQ(game.text(at("ui_info0/txt_info")), "今天赚到了777元");
      game.press(at("ui_info0/btn_ok"));
    }
    EXPECT_EQ(money(), 1000 + 3 * 777);
  }
  {
    Playthrough& game =
        bootPlaying({}, {{"all_data.csv", 1, twin().leastRow, 900}, {"all_data.csv", 1, twin().mostRow, 100}});
    // This load is meant to fail, so one error is announced to the fixture; the count goes back to
    // 0 before the next boot, which must load without errors.
    expectedErrors = 1;
    EXPECT_FALSE(game.app().loaded());
    EXPECT_NE(game.app().loadError().find("the lowest (row " + std::to_string(twin().leastRow) +
                                          ") is above the highest (row " + std::to_string(twin().mostRow) + ")"),
              std::string::npos)
        << game.app().loadError();
  }
  expectedErrors = 0;
  // Three times this is 3000000000, above the 32-bit limit of 2147483647, so both the amount shown
  // and the saved total are expected to stop at that limit.
  const std::int32_t huge = 1000000000;
  Playthrough& game =
      boot(0, 100, 1, {{"all_data.csv", 1, twin().leastRow, huge}, {"all_data.csv", 1, twin().mostRow, huge}});
  drive(huge, true);
  EXPECT_EQ(money(), huge);
  game.ads.reportLoaded();
  game.press(at("ui_info0/btn_video"));
  game.ads.reportShowEnd(AdCompletion::Completed);
  EXPECT_EQ(game.text(at("ui_info0/txt_info")), "今天赚到了2147483647元");
  EXPECT_EQ(game.pref("total_money"), 2147483647);
}

TEST_P(Vehicle, TheVideoIsOfferedBelowTheChanceAndOnlyWhenSwitchedOn) {
  struct Case {
    int onoff;
    std::vector<int> draws;  // the earnings, then the offer's draw when switched on
    bool offered;
  };
  // The chance is a strict bound of 50: a draw of 49 offers the video and 50 does not. In the
  // switched-off case there is no offer draw at all.
  const Case cases[] = {{1, {49}, true}, {1, {50}, false}, {0, {}, false}};
  for (const Case& c : cases) {
    Playthrough& game = boot(1000, 100, 1);
    game.app().state.bmob_onoff = c.onoff;
    const std::int32_t least = row(twin().leastRow);
    std::vector<int> draws = {least};
    draws.insert(draws.end(), c.draws.begin(), c.draws.end());
    game.random.push(draws);
    press(0);
    // An empty queue proves the number of draws: two with the switch on, one with it off.
    EXPECT_EQ(game.random.queued(), 0u);
    EXPECT_EQ(game.shown(at("ui_info0/btn_video")), c.offered);
    EXPECT_EQ(game.shown(at("ui_info0/btn_close")), c.offered);
    EXPECT_EQ(game.shown(at("ui_info0/btn_ok")), !c.offered);
    EXPECT_EQ(money(), 1000 + least);  // paid at once, offer or not
  }
}

// A tap where OK stood in the other state of the dialog never lands on the video button.
TEST_P(Vehicle, TheVideoButtonNeverStandsWhereOkStands) {
  Playthrough& game = boot(1000, 100, 1);
  drive(row(twin().leastRow), false);
  Node& ok = game.node(at("ui_info0/btn_ok"));
  // Position and size are copied while OK is showing, because the dialog is closed and reopened
  // with the video offer before they are used.
  const Vec2 o = ok.canvasOrigin();
  const Vec2 s = ok.effectiveSize();
  game.press(at("ui_info0/btn_ok"));
  drive(row(twin().leastRow), true);
  ASSERT_TRUE(game.shown(at("ui_info0/btn_video")));
  // Samples a 3 by 3 grid over OK's old rectangle, just inside the edges and through the middle.
  // For a width of 200 the columns fall at 4, 100 and 196.
  for (float fx : {0.02f, 0.5f, 0.98f}) {
    for (float fy : {0.02f, 0.5f, 0.98f}) {
      const Vec2 p{o.x + fx * s.x, o.y + fy * s.y};
      Node* hit = hitTest(game.app().root(), p);
      EXPECT_NE(hit, &game.node(at("ui_info0/btn_video"))) << fx << "," << fy;
      EXPECT_NE(hit, &game.node(at("ui_info0/btn_close"))) << fx << "," << fy;
    }
  }
}

// A skipped video pays nothing and keeps the offer; the watched one shows three times the
// earnings and pays the difference once, whatever reports come after it.
TEST_P(Vehicle, TheVideoBonusPaysTheDifferenceOnce) {
  Playthrough& game = boot(1000, 100, 1);
  EXPECT_EQ(game.text(at("ui_info0/btn_video/txt")), "3倍收入");
  const std::int32_t earned = row(twin().leastRow) + 1;
  // With earnings of 101, for example, savings go from 1000 to 1101 at once, and the finished
  // video adds 202 to reach 1303, which is 1000 + 3 * 101.
  drive(earned, true);
  ASSERT_TRUE(game.shown(at("ui_info0/btn_video")));
  EXPECT_EQ(money(), 1000 + earned);
  game.ads.reportLoaded();

  game.press(at("ui_info0/btn_video"));
  EXPECT_FALSE(game.sound.isPlaying("as_game"));
  EXPECT_EQ(game.host.calls.back(),
            game.app().settings().host_class + ".seeVideo_game(" + std::to_string(twin().video) + ")");
  // A skipped showing must leave the offer usable, which the second press of the same button
  // depends on.
  game.ads.reportShowEnd(AdCompletion::Skipped);
  EXPECT_EQ(money(), 1000 + earned);
  EXPECT_TRUE(game.shown(at("ui_info0/btn_video")));

  game.press(at("ui_info0/btn_video"));
  game.ads.reportShowEnd(AdCompletion::Completed);
  EXPECT_EQ(game.text(at("ui_info0/txt_info")), "今天赚到了" + std::to_string(3 * earned) + "元");
  EXPECT_EQ(game.pref("total_money"), 1000 + 3 * earned);
  EXPECT_FALSE(game.shown(at("ui_info0/btn_video")));
  // The harness refuses to press a button that is not shown, so the throw confirms the offer
  // cannot be taken twice through the dialog.
  EXPECT_THROW(game.press(at("ui_info0/btn_video")), ScenarioError);
  game.app().seeVideoSuccess();  // the same video reported once more
  EXPECT_EQ(money(), 1000 + 3 * earned);
  game.press(at("ui_info0/btn_close"));
  EXPECT_FALSE(game.shown(at("ui_info0")));

  // A drive that offered no video is not paid by a stray report of this kind.
  drive(earned, false);
  game.app().ShowRewardBasedVideo(twin().video);
  game.app().seeVideoSuccess();
  // Four times the earnings: three from the first drive with its bonus and one from this drive. A
  // paid stray report would make it six.
  EXPECT_EQ(money(), 1000 + 4 * earned);
  EXPECT_EQ(game.text(at("ui_info0/txt_info")), "今天赚到了" + std::to_string(earned) + "元");
}

TEST_P(Vehicle, ARentedOutVehicleCannotBeDriven) {
  Playthrough& game = boot(1000, 100, 2);
  // Draws that must stay unused; the count of 2 at the end shows the refusal comes before any
  // earnings are drawn.
  game.random.push({row(twin().leastRow), 99});
  press(0);
  EXPECT_EQ(message(), twin().rentedRefusal);
  EXPECT_FALSE(game.shown(at("ui_info0")));
  EXPECT_EQ(power(), 100);
  EXPECT_EQ(money(), 1000);
  EXPECT_EQ(game.random.queued(), 2u);
}

// Out and back any number of times; the answer no changes nothing; a restart keeps each state.
TEST_P(Vehicle, RentingOutAndTakingBackSurviveARestart) {
  Playthrough& game = boot(1000, 100, 1);
  press(1);
  EXPECT_EQ(game.text(at("ui_info2/txt_info")), twin().rentQuestion);
  EXPECT_EQ(game.text(at("ui_info2/btn_no/txt")), "不租了");
  game.press(at("ui_info2/btn_no"));
  EXPECT_FALSE(game.shown(at("ui_info2")));
  expectVehicle(1);

  // Two rounds, so the second starts from a vehicle that was already rented out and taken back.
  // Each state is checked before and after a restart, separating a missing save from a faulty
  // load.
  for (int round = 0; round < 2; ++round) {
    press(1);
    game.press(at("ui_info2/btn_info20"));
    EXPECT_FALSE(game.shown(at("ui_info2")));
    EXPECT_EQ(message(), twin().rentedOut);
    closeMessage();
    expectVehicle(2);
    game.restart();
    expectVehicle(2);
    openFromMenu(twin().entry);
    EXPECT_EQ(item(1, "txt0"), twin().takeBackName);
    EXPECT_EQ(itemColor(0), kRed);

    press(1);
    EXPECT_EQ(game.text(at("ui_info2/txt_info")), twin().takeBackQuestion);
    EXPECT_EQ(game.text(at("ui_info2/btn_no/txt")), "继续租");
    game.press(at("ui_info2/btn_no"));
    expectVehicle(2);
    press(1);
    game.press(at("ui_info2/btn_info20"));
    EXPECT_EQ(message(), twin().takenBack);
    closeMessage();
    expectVehicle(1);
    game.restart();
    expectVehicle(1);
    openFromMenu(twin().entry);
    EXPECT_EQ(item(1, "txt0"), twin().rentOutName);
  }
  EXPECT_EQ(money(), 1000);
  EXPECT_EQ(power(), 100);
}

// Owning, renting out and driving one never touches the other, whose list stays as it was.
TEST_P(Vehicle, CarAndTruckAreIndependent) {
  Playthrough& game = boot(1000, 1000, 1);
  rentOutOrTakeBack();
  expectVehicle(2);
  EXPECT_EQ(game.pref(twin().otherStateKey), 0);
  EXPECT_EQ(game.pref(twin().otherEmployKey), 0);
  game.press(at("bn_close"));
  game.press(twin().otherEntry);
  const std::string other = twin().otherPanel;
  EXPECT_EQ(game.node(other + "/ui_content/#0/txt1").textColor(), kBlack);  // needs buying
  game.press(other + "/ui_content/#1");
  EXPECT_EQ(message(), "你得先有车才能出租...");
  closeMessage();

  // The other one bought and rented out, this one taken back and driven.
  game.setPref(twin().otherStateKey, 1);
  // The other vehicle's state was written straight into the prefs, so the game restarts to load it
  // before that panel is opened.
  game.restart();
  openFromMenu(twin().otherEntry);
  game.press(other + "/ui_content/#1");
  game.press(other + "/ui_info2/btn_info20");
  closeMessage();
  EXPECT_EQ(game.pref(twin().otherStateKey), 2);
  EXPECT_EQ(game.pref(twin().otherEmployKey), 1);
  expectVehicle(2);
  game.press(other + "/bn_close");
  game.press(twin().entry);
  rentOutOrTakeBack();
  expectVehicle(1);
  EXPECT_EQ(game.pref(twin().otherStateKey), 2);
  EXPECT_EQ(game.pref(twin().otherEmployKey), 1);
  drive(row(twin().leastRow), false);
  EXPECT_TRUE(game.shown(at("ui_info0")));
  EXPECT_EQ(game.pref(twin().otherStateKey), 2);
}

// --- the night

struct RentNight : Vehicle {
  // Sleeps from the main screen and presses through the night; returns the texts shown.
  std::vector<std::string> sleepThroughTheNight() {
    // Expects the vehicle panel to be open, which is why callers open it from the menu before each
    // night. The presses then lead back to the main screen and into the sleep dialog.
    game->press(std::string(twin().panel) + "/bn_close");
    game->press("ui_live/btn_press10");
    game->press("btn_main0");
    game->press("ui_sleep/btn_sleep1");
    std::vector<std::string> seen;
    UI_Result& night = game->app().panel<UI_Result>();
    // The limit of 30 collected texts ends the loop if the result panel keeps producing pages, so
    // a test fails on its expectations instead of pressing on forever.
    while (game->shown("ui_result") && seen.size() < 30) {
      // While the sleeping phase runs there is no page to read yet, so time is advanced and the
      // state checked again.
      if (night.in_sleeping != 0) {
        game->fixedSteps(101);
        continue;
      }
      // The text is read before the press, because the press moves on to the next page or closes
      // the panel.
      seen.push_back(game->text("ui_result/txt_info"));
      game->press("ui_result/btn_result");
    }
    return seen;
  }
  std::string otherRentText() {
    return std::string(twin().name) == "Car" ? "昨天你的出租货车收入为" + std::to_string(row(gen::truck_rent)) + "元"
                                             : "昨天你的出租网约车收入为" + std::to_string(row(gen::car_rent)) + "元";
  }
  Playthrough& bootForTheNight(std::int32_t state) {
    Playthrough& g = boot(10000, 100, state);
    // Clearing the loan keeps it out of the night's sums, leaving just the fixed 100 and the
    // rents. The prefs are written after booting, so the restart is needed to load them, and the
    // panel is then opened again.
    g.setPref("total_loan_num", 0);
    g.setPref("is_music", 0);
    g.restart();
    openFromMenu(twin().entry);
    return g;
  }
};

// Renting out during the day makes that night pay the rent, shown and in the summary.
TEST_P(RentNight, RentingOutDuringTheDayPaysThatNight) {
  Playthrough& game = bootForTheNight(1);
  const std::int32_t rent = row(twin().rentRow);
  rentOutOrTakeBack();
  const auto seen = sleepThroughTheNight();
  const std::string rentText = twin().nightText + std::to_string(rent) + "元";
  // Exactly one match is required, so a rent announced twice fails as well as one left out.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), rentText), 1);
  EXPECT_EQ(game.app().panel<UI_Result>().result_value, rent);
  // A night costs 100 in these tests, so one rented night ends at 10000 - 100 + rent. The later
  // checks carry the total on: a second paid night gives 10000 - 200 + 2 * rent, and the third
  // takes another 100 with no rent.
  EXPECT_EQ(money(), 10000 - 100 + rent);
  EXPECT_EQ(seen.back(), "你现在的存款为" + App::getMoneyStr(10000 - 100 + rent) + "元");
  EXPECT_EQ(std::count(seen.begin(), seen.end(), otherRentText()), 0);

  // Still rented out: the next night pays again; taken back in the day: that night pays nothing.
  openFromMenu(twin().entry);
  const auto second = sleepThroughTheNight();
  EXPECT_EQ(std::count(second.begin(), second.end(), rentText), 1);
  EXPECT_EQ(money(), 10000 - 200 + 2 * rent);
  openFromMenu(twin().entry);
  rentOutOrTakeBack();
  expectVehicle(1);
  const auto third = sleepThroughTheNight();
  EXPECT_EQ(std::count(third.begin(), third.end(), rentText), 0);
  EXPECT_EQ(money(), 10000 - 300 + 2 * rent);
}

// Both rented out: two rents in one night, the car's before the truck's.
TEST_P(RentNight, BothRentedOutPayBothRentsInOrder) {
  Playthrough& game = bootForTheNight(2);
  // Booting set only this vehicle's keys, so the other's state and employ flag are written
  // together here to keep the pair consistent, then loaded by the restart.
  game.setPref(twin().otherStateKey, 2);
  game.setPref(twin().otherEmployKey, 1);
  game.restart();
  openFromMenu(twin().entry);
  const auto seen = sleepThroughTheNight();
  // Built from the car and truck rows directly instead of from the twin, because the expected
  // order is the same whichever vehicle the test is running for.
  const std::string car = "昨天你的出租网约车收入为" + std::to_string(row(gen::car_rent)) + "元";
  const std::string truck = "昨天你的出租货车收入为" + std::to_string(row(gen::truck_rent)) + "元";
  auto c = std::find(seen.begin(), seen.end(), car);
  auto t = std::find(seen.begin(), seen.end(), truck);
  // Both texts must be found first; a missing one would give the end iterator and make the order
  // comparison meaningless.
  ASSERT_NE(c, seen.end());
  ASSERT_NE(t, seen.end());
  EXPECT_LT(c, t);
  EXPECT_EQ(money(), 10000 - 100 + row(gen::car_rent) + row(gen::truck_rent));
}

// Names each run Car or Truck instead of a number. GoogleTest requires these names to be unique
// and made of letters and digits, so a new twin needs a name that fits.
const auto twinName = [](const ::testing::TestParamInfo<Twin>& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Twins, Vehicle, ::testing::ValuesIn(kTwins), twinName);
// RentNight needs its own instantiation: deriving from Vehicle shares the helpers, but its tests
// form a separate suite.
INSTANTIATE_TEST_SUITE_P(Twins, RentNight, ::testing::ValuesIn(kTwins), twinName);

}  // namespace
}  // namespace dl
