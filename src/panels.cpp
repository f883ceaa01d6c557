// The panels of the game: class, layout, its entries in the menus, the list items each serves,
// how the controller treats it. A new activity is one entry here (with its class and layout);
// the menus make their entries from these, and the controller checks each against its layout.
#include "panels.hpp"

#include "activities/computer/UI_Bank.hpp"
#include "activities/computer/UI_CaiPiao.hpp"
#include "activities/computer/UI_Offer.hpp"
#include "activities/computer/UI_Shop.hpp"
#include "activities/computer/UI_Video.hpp"
#include "activities/computer/UI_Work.hpp"
#include "activities/life/UI_BaiTan.hpp"
#include "activities/life/UI_Car.hpp"
#include "activities/life/UI_Dig.hpp"
#include "activities/life/UI_Fish.hpp"
#include "activities/life/UI_Job.hpp"
#include "activities/life/UI_Rubbish.hpp"
#include "core/UI_Confirm.hpp"
#include "core/UI_History.hpp"
#include "core/UI_Menu.hpp"
#include "story/UI_Cg.hpp"
#include "story/UI_Game.hpp"
#include "story/UI_Result.hpp"
#include "story/UI_Talk.hpp"

namespace dl {

// Builds the table on the first call and hands out the same one afterwards. The language guards
// the setup of a local static, so it happens once even if two threads ask at the same time.
const PanelRegistry& gamePanels() {
  // Short names for the two menus, so that each row below stays readable.
  constexpr Menu life = Menu::life;
  constexpr Menu computer = Menu::computer;
  // A row gives the panel's name, class name, layout file and factory, then pairs of work id and
  // button, then its menu entries. One panel can serve several works: ui_shop has two buttons and
  // two computer entries, and the work id ending each entry tells buying from selling. The numbers
  // in the entries run from 0 to 8 in each menu without a repeat, whatever the order of the rows:
  // ui_baitan has 1 and stands before ui_rubbish with 0. A new entry needs a number its menu does
  // not use yet.
  static const PanelRegistry panels = {
      {"ui_live", "UI_Live", "ui_live.json", makePanel<UI_Live>, {}},
      {"ui_computer", "UI_Computer", "ui_computer.json", makePanel<UI_Computer>, {}},
      {"ui_work",
       "UI_Work",
       "ui_work.json",
       makePanel<UI_Work>,
       {{WORK_GU_PIAO, "btnWork"}},
       {{computer, 0, "股票交易", "menu_stock"}}},
      {"ui_shop",
       "UI_Shop",
       "ui_shop.json",
       makePanel<UI_Shop>,
       {{WORK_SHOP, "btnShop"}, {WORK_SELL, "btnSell"}},
       {{computer, 1, "购物", "menu_shop", WORK_SHOP}, {computer, 2, "二手交易", "menu_sell", WORK_SELL}}},
      {"ui_offer",
       "UI_Offer",
       "ui_offer.json",
       makePanel<UI_Offer>,
       {},
       {{computer, 3, "投简历", "menu_offer", WORK_OFFER}}},
      {"ui_baitan",
       "UI_BaiTan",
       "ui_baitan.json",
       makePanel<UI_BaiTan>,
       {{WORK_BAI_TAN, "btnBaiTan"}},
       {{life, 1, "摆摊", "menu_baitan"}}},
      {"ui_rubbish",
       "UI_Rubbish",
       "ui_rubbish.json",
       makePanel<UI_Rubbish>,
       {{WORK_RUBBISH, "btnRubbish"}},
       {{life, 0, "垃圾回收", "menu_rubbish"}}},
      {"ui_cai_piao",
       "UI_CaiPiao",
       "ui_cai_piao.json",
       makePanel<UI_CaiPiao>,
       {{WORK_CAI_PIAO, "btnCaiPiao"}, {WORK_TIGER, "btnCaiPiao"}},
       {{computer, 7, "彩票", "menu_lottery", WORK_CAI_PIAO}, {computer, 8, "老虎机", "menu_slot", WORK_TIGER}}},
      {"ui_video",
       "UI_Video",
       "ui_video.json",
       makePanel<UI_Video>,
       {{WORK_VIDEO, "btnVideo"}, {WORK_LIVE, "btnVideo"}},
       {{computer, 4, "短视频", "menu_video", WORK_VIDEO}, {computer, 5, "直播带货", "menu_live", WORK_LIVE}}},
      {"ui_fish",
       "UI_Fish",
       "ui_fish.json",
       makePanel<UI_Fish>,
       {{WORK_FISH, "btnFish"}},
       {{life, 2, "钓鱼", "menu_fish"}}},
      {"ui_catch",
       "UI_Catch",
       "ui_catch.json",
       makePanel<UI_Catch>,
       {{WORK_CATCH, "btnCatch"}},
       {{life, 3, "捕虫", "menu_catch"}}},
      {"ui_job",
       "UI_Job",
       "ui_job.json",
       makePanel<UI_Job>,
       {{WORK_JOB_WM, "btnJob_wm"}, {WORK_JOB_BZ, "btnJob_bz"}},
       {{life, 4, "送外卖", "menu_wm", WORK_JOB_WM}, {life, 5, "搬砖", "menu_bz", WORK_JOB_BZ}}},
      {"ui_car",
       "UI_Car",
       "ui_car.json",
       makePanel<UI_Car>,
       {{WORK_CAR, "btnCar"}},
       {{life, 6, "网约车", "menu_car", WORK_CAR}}},
      {"ui_truck",
       "UI_Truck",
       "ui_truck.json",
       makePanel<UI_Truck>,
       {{WORK_TRUCK, "btnTruck"}},
       {{life, 7, "货车", "menu_truck", WORK_TRUCK}}},
      {"ui_dig", "UI_Dig", "ui_dig.json", makePanel<UI_Dig>, {}, {{life, 8, "挖矿", "menu_dig", WORK_DIG}}},
      {"ui_bank",
       "UI_Bank",
       "ui_bank.json",
       makePanel<UI_Bank>,
       {{WORK_BANK, "btnBank"}},
       {{computer, 6, "网上交易", "menu_bank", WORK_BANK}}},
      {"ui_result", "UI_Result", "ui_result.json", makePanel<UI_Result>, {}, {}, true, true},
      {"ui_game", "UI_Game", "ui_game.json", makePanel<UI_Game>, {}, {}, true, true},
      {"ui_talk", "UI_Talk", "ui_talk.json", makePanel<UI_Talk>, {}},
      {"ui_cg", "UI_Cg", "ui_cg.json", makePanel<UI_Cg>, {}},
      {"ui_confirm", "UI_Confirm", "ui_confirm.json", makePanel<UI_Confirm>, {}},
      {"ui_history", "UI_History", "ui_history.json", makePanel<UI_History>, {}},
  };
  // The reference stays valid until the program ends, so callers may keep it; being const, the
  // table cannot be changed through it.
  return panels;
}

const ScreenNames& gameScreens() {
  // The lambda is called on the spot, so the names can be filled in by ordinary statements and
  // still end up in a const object, built once on the first call.
  static const ScreenNames names = [] {
    ScreenNames n;
    // The screen's enum value is the index into widgets, so the order of the calls below does not
    // matter, and setting a screen twice would keep the last name. Every value passed must lie
    // within the size of widgets, as the index is not checked here. The names are string literals,
    // which live as long as the program.
    auto set = [&n](Screen s, const char* widget) { n.widgets[static_cast<std::size_t>(s)] = widget; };
    set(Screen::settings, "ui_set");
    set(Screen::sleep, "ui_sleep");
    set(Screen::loading, "ui_load");
    set(Screen::message, "ui_ts_info");
    set(Screen::message2, "ui_ts_info2");
    set(Screen::moneyPrompt, "ui_ts_money");
    set(Screen::powerPrompt, "ui_ts_power");
    set(Screen::powerOffer, "ui_power_video");
    set(Screen::repay, "ui_repay");
    set(Screen::payoff, "ui_payoff");
    set(Screen::ending, "ui_end");
    set(Screen::fx, "ui_fx");
    // These names have fields of their own instead of a Screen value, so they are assigned
    // directly and do not go through set.
    n.repayQuestion = "ui_info0";
    n.repayMessage = "ui_info1";
    n.switchOn = "ui_onoff_on";
    n.switchOff = "ui_onoff_off";
    n.listLayer = "ui_step0";
    n.listContent = "ui_content0";
    n.iconStrip = "ui_icons";
    // The helper set refers to this local n, so it must not be used after the return; the static
    // object above receives the finished value.
    return n;
  }();
  return names;
}

}  // namespace dl
