// The shop and the second-hand market, played through the computer menu and the layout.
#include <algorithm>
#include <limits>
#include <vector>

#include "activities/computer/UI_Shop.hpp"
#include "core/BtnWork.hpp"
#include "harness.hpp"

namespace dl {
namespace {

using test::DataCopy;
using test::GameFixture;

// Shop::open appends this number to "ui_computer/btn_press", so kSell presses btn_press2. Tests
// that switch from one list to the other press the same two buttons by their full names.
constexpr int kBuy = 1;  // computer-menu entries
constexpr int kSell = 2;

// One list row as the player reads it: the name line and the price line. The defaulted comparison
// lets a test check a full list, order included, with a single EXPECT_EQ.
struct Item {
  std::string txt0;
  std::string txt1;
  bool operator==(const Item&) const = default;
};

// GoogleTest finds this operator through the type's namespace and uses it to print rows as text
// when a comparison fails; without it the message would show raw bytes.
std::ostream& operator<<(std::ostream& os, const Item& i) {
  return os << "{" << i.txt0 << ", " << i.txt1 << "}";
}

// Prices unlike the shipped ones, so each shown amount proves which cell it came from.
struct PriceFixture {
  DataCopy data;
  PriceFixture() {
    // setCell takes the file, the column, the row and the new text. In shop_data.csv the row
    // equals the good's index. In the fish, catch and dig tables the rows used here are the index
    // plus 5: fish_num6 is priced in row 11, catch_num3 in row 8 and dig_num2 in row 7. If those
    // tables gain or lose leading rows, these numbers must move with them.
    data.setCell("shop_data.csv", 1, 0, "7");      // 煎饼材料: a pack of 10 costs 70
    data.setCell("shop_data.csv", 1, 2, "12345");  // 珍珠项链
    data.setCell("shop_data.csv", 1, 3, "131");    // 养生保健品, not on sale
    data.setCell("fish_data.csv", 4, 5, "11");     // 小鲫鱼
    data.setCell("fish_data.csv", 4, 11, "1703");  // 石斑鱼
    data.setCell("catch_data.csv", 4, 8, "43");    // 蝈蝈
    data.setCell("dig_data.csv", 2, 5, "1601");    // 煤块
    data.setCell("dig_data.csv", 2, 7, "20003");   // 狗头金
  }
};

struct Shop : GameFixture {
  // Starts a game on the given saved values and reaches the panel through the computer menu, so
  // the list is built on the same path a player takes. The first_game entry goes in front of the
  // test's own values. Loops call this once per case, which gives each case its own save.
  Playthrough& open(int entry, const test::Prefs& prefs, const std::string& dataDir = "") {
    PlaythroughOptions o;
    o.dataDir = dataDir;
    test::Prefs all = {{"first_game", 1}};
    all.insert(all.end(), prefs.begin(), prefs.end());
    Playthrough& game = startWith(all, o);
    openFromMenu("ui_computer/btn_press" + std::to_string(entry));
    return game;
  }
  static Node& content(Playthrough& game) { return game.node("ui_shop/ui_content"); }
  static std::vector<Item> items(Playthrough& game) {
    std::vector<Item> out;
    for (auto& c : content(game).children()) out.push_back({c->find("txt0").text(), c->find("txt1").text()});
    return out;
  }
  // Reads the index stored on each row's button and checks its kind on the way. A row without a
  // BtnWork fails the expectation and adds -1, so the later indices keep their positions and no
  // null pointer is read.
  static std::vector<int> indices(Playthrough& game, std::int32_t kind) {
    std::vector<int> out;
    for (auto& c : content(game).children()) {
      const BtnWork* w = c->componentAs<BtnWork>();
      EXPECT_TRUE(w && w->btn_type == kind);
      out.push_back(w ? w->btn_index : -1);
    }
    return out;
  }
};

TEST_F(Shop, TheShopListsTheGoodsOnSaleInRowOrderWithIngredientsInPacksOfTen) {
  PriceFixture f;
  Playthrough& game = open(kBuy, {{"total_money", 10000}}, f.data.dir());
  EXPECT_EQ(game.app().state.game_work_type, WORK_SHOP);
  EXPECT_EQ(game.text("ui_shop/txt_name"), "购物");
  EXPECT_FALSE(game.shown("ui_shop/bn_back"));
  EXPECT_TRUE(game.shown("ui_shop/bn_close"));
  EXPECT_FALSE(game.shown("ui_shop/ui_info0"));
  EXPECT_FALSE(game.shown("ui_shop/ui_info1"));
  const std::vector<Item> want = {{"煎饼材料x10", "70元"}, {"炒饭材料x10", "60元"}, {"珍珠项链", "1万2345元"},
                                  {"东北大米", "60元"},    {"洗衣液", "39元"},      {"整箱牛奶", "69元"},
                                  {"遥控玩具车", "129元"}};
  EXPECT_EQ(items(game), want);
  // In buying mode the button carries the table row, not the place in the list. Row 3 is off sale,
  // so the indices jump from 2 to 4 while the rows on screen stay adjacent.
  EXPECT_EQ(indices(game, WORK_SHOP), (std::vector<int>{0, 1, 2, 4, 5, 6, 7}));
  // The savings of 10000 do not cover the 12345 necklace, yet its price is black like the rest:
  // the colour does not depend on what the player can afford.
  for (auto& c : content(game).children()) EXPECT_EQ(c->find("txt1").textColor(), (Color{0, 0, 0, 255}));
}

TEST_F(Shop, TheListIsAtLeast500HighAndGrows100PerItem) {
  struct Case {
    std::vector<int> offRows;  // rows taken off sale (the shipped table has row 3 off)
    std::vector<int> onRows;
    std::size_t count;
    float height;
  };
  // The height is the larger of 500 and 100 times the count. Five goods sit exactly on the border,
  // seven give 700, switching row 3 on gives eight and 800, and an empty list still keeps 500.
  const Case cases[] = {{{4, 5}, {}, 5, 500}, {{}, {}, 7, 700}, {{}, {3}, 8, 800}, {{0, 1, 2, 4, 5, 6, 7}, {}, 0, 500}};
  for (const Case& c : cases) {
    DataCopy data;
    // Odd rows get 2 and even rows get 0, so a check for "not zero" would wrongly keep row 5 on
    // sale and fail the first case.
    for (int r : c.offRows) data.setCell("shop_data.csv", 3, r, r % 2 ? "2" : "0");  // any value but 1
    for (int r : c.onRows) data.setCell("shop_data.csv", 3, r, "1");
    Playthrough& game = open(kBuy, {}, data.dir());
    Node& area = content(game);
    // This has to stop the test on a wrong count, because the loop below indexes the children up
    // to c.count.
    ASSERT_EQ(area.children().size(), c.count) << c.count;
    EXPECT_EQ(area.size().y, c.height) << c.count;
    for (std::size_t i = 0; i < c.count; ++i) {
      EXPECT_EQ(area.children()[i]->position().y, -50.0f - 100.0f * static_cast<float>(i)) << c.count;
    }
  }
}

TEST_F(Shop, SavingsEqualToThePriceBuyAPackOfTenOrOneGood) {
  PriceFixture f;
  struct Case {
    int position;  // in the list
    int good;
    std::int32_t cost;
    const char* asked;
    const char* price;
    const char* bought;
    std::int32_t added;
  };
  // The savings are exactly the cost, so one purchase leaves 0. An ingredient row charges 10 × 7 =
  // 70 and adds 10 to the holding; the necklace charges 12345 and adds 1. Position and good happen
  // to agree here because the row that is off sale comes later in the table.
  const Case cases[] = {{0, 0, 70, "煎饼材料x10", "70元", "煎饼材料", 10},
                        {2, 2, 12345, "珍珠项链", "1万2345元", "珍珠项链", 1}};
  for (const Case& c : cases) {
    const std::string key = "good_buy_num" + std::to_string(c.good);
    // Starting with 3 held shows that buying adds to the holding instead of replacing it: 3 + 10 =
    // 13 for the ingredients, 3 + 1 = 4 for the necklace.
    Playthrough& game = open(kBuy, {{"total_money", c.cost}, {key.c_str(), 3}}, f.data.dir());
    // Empties the sounds recorded while the game started and the panel opened, so the next take()
    // returns just those of the press.
    game.sound.take();
    game.press("ui_shop/ui_content/#" + std::to_string(c.position));
    EXPECT_EQ(game.sound.take(), (std::vector<std::string>{"as_btn", "as_btn"}));  // the item's click and the shop's
    EXPECT_TRUE(game.shown("ui_shop/ui_info0"));
    EXPECT_EQ(game.text("ui_shop/ui_info0/txt"), "你确定购买吗?");
    EXPECT_EQ(game.text("ui_shop/ui_info0/txt_name"), c.asked);
    EXPECT_EQ(game.text("ui_shop/ui_info0/txt_price"), c.price);
    game.press("ui_shop/ui_info0/btn_info1");
    EXPECT_EQ(game.app().state.total_money, 0) << c.asked;
    EXPECT_EQ(game.pref("total_money"), 0);
    EXPECT_EQ(game.pref(key), 3 + c.added) << c.asked;
    EXPECT_FALSE(game.shown("ui_shop/ui_info0"));
    EXPECT_TRUE(game.shown("ui_shop/ui_info1"));
    EXPECT_EQ(game.text("ui_shop/ui_info1/txt_name"), c.bought);
    EXPECT_FALSE(game.shown("ui_ts_money"));
    const auto& lines = game.log.lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "select_index = " + std::to_string(c.good)), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "need_money = " + std::to_string(c.cost)), lines.end());
    game.press("ui_shop/ui_info1/btn_info10");
    EXPECT_FALSE(game.shown("ui_shop/ui_info1"));
    EXPECT_TRUE(game.shown("ui_shop"));
    // The restart makes the game read its values back from the save, which proves the purchase was
    // stored and not merely held in memory.
    game.restart();
    EXPECT_EQ(game.app().state.good_buy_num[static_cast<std::size_t>(c.good)], 3 + c.added);
  }
}

TEST_F(Shop, ShortOfMoneyThePromptOpensAndNothingIsBought) {
  PriceFixture f;
  // One yuan below the 70 that a pack costs, the closest amount that must be refused.
  Playthrough& game = open(kBuy, {{"total_money", 69}}, f.data.dir());
  game.press("ui_shop/ui_content/#0");
  game.press("ui_shop/ui_info0/btn_info1");
  EXPECT_TRUE(game.shown("ui_ts_money"));
  EXPECT_TRUE(game.shown("ui_shop/ui_info0"));
  EXPECT_FALSE(game.shown("ui_shop/ui_info1"));
  EXPECT_EQ(game.app().state.total_money, 69);
  EXPECT_EQ(game.app().state.good_buy_num[0], 0);
  // The key must be absent, not merely 0: a refused purchase does not write the holding at all.
  EXPECT_FALSE(game.hasPref("good_buy_num0"));
  game.app().widget("ui_ts_money").setActive(false);
  game.press("ui_shop/ui_info0/btn_info0");
  EXPECT_FALSE(game.shown("ui_shop/ui_info0"));
  EXPECT_EQ(game.app().state.total_money, 69);
}

// A price at the lowest 32-bit number is a gift at the limit: the savings saturate, never wrap.
// A price below 0 is refused at load (see the bad-input tests); the highest one, times the
// holding, still reaches the savings without wrapping.
TEST_F(Shop, APriceAtTheHighestLimitIsPaidOutWithoutWrapping) {
  DataCopy data;
  data.setCell("shop_data.csv", 1, 2, "2147483647");  // 珍珠项链
  // Three necklaces at 2147483647 come to 6442450941, far beyond 32 bits even before the 1000 in
  // savings is added. The sum has to be formed in a wider type or checked first, then held at
  // 2147483647. The holding still drops to 0.
  Playthrough& game = open(kSell, {{"total_money", 1000}, {"good_buy_num2", 3}}, data.dir());
  game.press("ui_shop/ui_content/#0");
  game.press("ui_shop/ui_info0/btn_info1");
  EXPECT_EQ(game.pref("total_money"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(game.pref("good_buy_num2"), 0);
}

TEST_F(Shop, TheSellingListRunsGoodsFishInsectsMinedThingsEachByIndex) {
  PriceFixture f;
  // The saved values are given out of order on purpose, so the order of the list can only come
  // from the panel. catch_num1 is 0 and must not appear. Good 3 is off sale in the shop but can
  // still be sold here.
  Playthrough& game = open(kSell,
                           {{"dig_num2", 1},
                            {"catch_num3", 5},
                            {"fish_num6", 2},
                            {"good_buy_num3", 9},
                            {"dig_num0", 4},
                            {"fish_num0", 3},
                            {"good_buy_num0", 10},
                            {"catch_num1", 0}},
                           f.data.dir());
  EXPECT_EQ(game.app().state.game_work_type, WORK_SELL);
  EXPECT_EQ(game.text("ui_shop/txt_name"), "二手交易");
  EXPECT_FALSE(game.shown("ui_shop/bn_back"));
  EXPECT_TRUE(game.shown("ui_shop/bn_close"));
  // Each amount is holding times price: 9 × 131 = 1179, 2 × 1703 = 3406, 4 × 1601 = 6404. 20003 is
  // written 2万3, with no zeros filled in after the ten-thousands.
  const std::vector<Item> want = {{"煎饼材料x10", "70元"}, {"养生保健品x9", "1179元"}, {"小鲫鱼x3", "33元"},
                                  {"石斑鱼x2", "3406元"},  {"蝈蝈x5", "215元"},        {"煤块x4", "6404元"},
                                  {"狗头金x1", "2万3元"}};
  EXPECT_EQ(items(game), want);
  // In selling mode the button carries the place in the list, unlike buying mode where it carries
  // the table row. The panel turns it into a thing through sell_list.
  EXPECT_EQ(indices(game, WORK_SELL), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(content(game).size().y, 700);
  UI_Shop& shop = game.app().panel<UI_Shop>();
  // An entry is the index plus a base for its kind: goods 0, fish 100, insects 200, mined things
  // 300. So 106 is fish_num6 and 302 is dig_num2.
  EXPECT_EQ(shop.sell_list, (std::vector<std::int32_t>{0, 3, 100, 106, 203, 300, 302}));
  // The list has seven entries, so 7 is one past the end and -1 one before the start; both must
  // give an empty name or 0 instead of reading outside the list.
  EXPECT_EQ(shop.getSell_name(7), "");
  EXPECT_EQ(shop.getSell_num(-1), 0);
  EXPECT_EQ(shop.getSell_value(7), 0);
}

TEST_F(Shop, SellingTakesTheWholeHoldingAtTheTablePriceAndDropsItFromTheList) {
  PriceFixture f;
  Playthrough& game =
      open(kSell, {{"total_money", 1000}, {"good_buy_num3", 9}, {"fish_num6", 2}, {"catch_num3", 5}, {"dig_num2", 1}},
           f.data.dir());
  struct Sale {
    int position;
    const char* question;
    const char* name;
    const char* price;
    std::int32_t amount;
    const char* key;
  };
  // The middle one first, so the positions of those after it move up.
  const Sale sales[] = {{1, "你要卖掉所有石斑鱼吗?", "石斑鱼x2", "3406元", 3406, "fish_num6"},
                        {2, "你要卖掉所有狗头金吗?", "狗头金x1", "2万3元", 20003, "dig_num2"},
                        {0, "你要卖掉所有养生保健品吗?", "养生保健品x9", "1179元", 1179, "good_buy_num3"},
                        {0, "你要卖掉所有蝈蝈吗?", "蝈蝈x5", "215元", 215, "catch_num3"}};
  std::int32_t money = 1000;
  std::size_t left = 4;
  for (const Sale& s : sales) {
    game.press("ui_shop/ui_content/#" + std::to_string(s.position));
    EXPECT_EQ(game.text("ui_shop/ui_info0/txt"), s.question);
    EXPECT_EQ(game.text("ui_shop/ui_info0/txt_name"), s.name);
    EXPECT_EQ(game.text("ui_shop/ui_info0/txt_price"), s.price);
    game.press("ui_shop/ui_info0/btn_info1");
    money += s.amount;
    EXPECT_EQ(game.app().state.total_money, money) << s.name;
    EXPECT_EQ(game.pref("total_money"), money);
    // The fallback of -1 makes a missing key fail, so the sold holding must really be stored as 0.
    EXPECT_EQ(game.pref(s.key, -1), 0) << s.name;
    EXPECT_FALSE(game.shown("ui_shop/ui_info0"));
    EXPECT_EQ(game.text("ui_ts_info/txt_info"),
              "你成功出售了物品\n\n<color=#0096E5>获得" + App::getMoneyStr(s.amount) + "元</color>");
    game.press("ui_ts_info/btn_ts0");
    --left;
    EXPECT_EQ(content(game).children().size(), left);
    EXPECT_EQ(game.shown("ui_shop/ui_layer/txt_empty_sell"), left == 0) << s.name;
    for (const Item& i : items(game)) EXPECT_NE(i.txt0, s.name);
  }
  EXPECT_EQ(content(game).size().y, 500);
  game.restart();
  // The four sales bring 3406 + 20003 + 1179 + 215, so 1000 has grown to 25803.
  EXPECT_EQ(game.app().state.total_money, money);
  EXPECT_EQ(game.app().state.fish_num[6], 0);
  EXPECT_EQ(game.app().state.dig_num[2], 0);
}

TEST_F(Shop, TenIngredientsBoughtSellBackForWhatTheyCost) {
  PriceFixture f;
  Playthrough& game = open(kBuy, {{"total_money", 500}}, f.data.dir());
  game.press("ui_shop/ui_content/#0");
  game.press("ui_shop/ui_info0/btn_info1");
  game.press("ui_shop/ui_info1/btn_info10");
  EXPECT_EQ(game.app().state.total_money, 430);
  game.press("ui_shop/bn_close");
  game.press("ui_computer/btn_press2");
  EXPECT_EQ(items(game), (std::vector<Item>{{"煎饼材料x10", "70元"}}));
  game.press("ui_shop/ui_content/#0");
  game.press("ui_shop/ui_info0/btn_info1");
  EXPECT_EQ(game.app().state.total_money, 500);
  EXPECT_EQ(game.pref("good_buy_num0"), 0);
  EXPECT_TRUE(content(game).children().empty());
  EXPECT_TRUE(game.shown("ui_shop/ui_layer/txt_empty_sell"));
  game.press("ui_ts_info/btn_ts0");
  game.press("ui_shop/bn_close");
  game.press("ui_computer/btn_press1");
  // Both modes share one panel, so the line shown for the empty selling list must be hidden again
  // when the goods list is built.
  EXPECT_FALSE(game.shown("ui_shop/ui_layer/txt_empty_sell")) << "the goods list is not empty";
  EXPECT_FALSE(game.shown("ui_shop/ui_layer/txt_empty"));
}

// An empty list says so in a line of its own under the title: the selling list in its own
// words, the goods list (every good taken off sale) in the shared list's.
TEST_F(Shop, AnEmptyListSaysSoUnderTheTitle) {
  struct Case {
    const char* name;
    int entry;
    test::Prefs prefs;
    std::string title;
    const char* line;  // the line shown, the other hidden
    const char* other;
    std::string text;
  };
  const Case cases[] = {
      {"nothing held",
       kSell,
       {{"good_buy_num5", 0}, {"rubbish_num0", 30}, {"cook_food_num1", 10}},
       "二手交易",
       "txt_empty_sell",
       "txt_empty",
       "还没有可以卖的东西\n买来的东西可以在这里卖掉"},
      {"nothing on sale", kBuy, {}, "购物", "txt_empty", "txt_empty_sell", "这里还什么都没有"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataCopy data;
    for (int r = 0; r < 8; ++r) data.setCell("shop_data.csv", 3, r, "0");  // nothing on sale
    Playthrough& game = open(c.entry, c.prefs, data.dir());
    EXPECT_TRUE(content(game).children().empty());
    EXPECT_EQ(content(game).size().y, 500);
    EXPECT_EQ(game.text("ui_shop/txt_name"), c.title);
    EXPECT_TRUE(game.shown(std::string("ui_shop/ui_layer/") + c.line));
    EXPECT_EQ(game.text(std::string("ui_shop/ui_layer/") + c.line), c.text);
    EXPECT_FALSE(game.shown(std::string("ui_shop/ui_layer/") + c.other));
    EXPECT_FALSE(game.shown("ui_shop/bn_back"));
    EXPECT_TRUE(game.shown("ui_shop/bn_close"));
    game.press("ui_shop/bn_close");
    EXPECT_FALSE(game.shown("ui_shop"));
    EXPECT_TRUE(game.shown("ui_computer"));
  }
}

// Short of ingredients the stall opens the shop; the purchase's closing note brings the
// stall's count up to date, and the stall cooks with what was bought.
TEST_F(Shop, TheStallsShortageLeadsToTheShopAndTheClosingNoteUpdatesItsCount) {
  Playthrough& game =
      openActivity("ui_live/btn_press1", {{"total_money", 1000}, {"power_num", 50}, {"good_buy_num1", 3}});
  game.press("ui_baitan/ui_content0/#0");
  EXPECT_EQ(game.text("ui_baitan/txt_food1"), "炒饭材料 x3");
  game.press("ui_baitan/ui_content1/#1");
  ASSERT_TRUE(game.shown("ui_baitan/ui_info0"));
  game.press("ui_baitan/ui_info0/btn_info1");
  EXPECT_FALSE(game.shown("ui_baitan/ui_info0"));
  EXPECT_TRUE(game.shown("ui_baitan"));  // the stall stays open underneath
  EXPECT_TRUE(game.shown("ui_shop"));
  EXPECT_EQ(game.app().state.game_work_type, WORK_SHOP);
  EXPECT_EQ(game.text("ui_shop/txt_name"), "购物");
  EXPECT_EQ(items(game)[1], (Item{"炒饭材料x10", "60元"}));
  game.press("ui_shop/ui_content/#1");
  game.press("ui_shop/ui_info0/btn_info1");
  EXPECT_EQ(game.pref("good_buy_num1"), 13);
  EXPECT_EQ(game.text("ui_baitan/txt_food1"), "炒饭材料 x3");  // not before the note is closed
  game.press("ui_shop/ui_info1/btn_info10");
  EXPECT_EQ(game.text("ui_baitan/txt_food1"), "炒饭材料 x13");
  EXPECT_EQ(game.text("ui_baitan/txt_food0"), "煎饼果子材料 x0");
  // The selling mode does not reach the stall.
  game.app().state.good_buy_num[1] = 40;
  game.app().state.game_work_type = WORK_SELL;
  game.app().panel<UI_Shop>().btnInfo(10);
  EXPECT_EQ(game.text("ui_baitan/txt_food1"), "炒饭材料 x13");
  game.app().state.good_buy_num[1] = 13;
  game.press("ui_shop/bn_close");
  EXPECT_FALSE(game.shown("ui_shop"));
  game.press("ui_baitan/ui_content1/#1");
  // Cooking takes a pack of 10 from the 13 and makes 10 portions; the 940 is the starting 1000
  // less the 60 paid in the shop.
  EXPECT_EQ(game.pref("good_buy_num1"), 3);
  EXPECT_EQ(game.pref("cook_food_num1"), 10);
  EXPECT_EQ(game.pref("total_money"), 940);
  game.press("ui_ts_info/btn_ts0");
  EXPECT_EQ(game.text("ui_baitan/txt_food1"), "炒饭材料 x3");
}

}  // namespace
}  // namespace dl
