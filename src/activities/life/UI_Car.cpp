// The car and truck panels: the two-item list, buying, a day's driving with its video bonus,
// and renting the vehicle out or taking it back.
#include "activities/life/UI_Car.hpp"

#include <algorithm>

#include "core/App.hpp"

namespace dl {

namespace {

constexpr int kDrive = 0;
constexpr int kRental = 1;
// Values of the vehicle state. Any other value, including 0, is treated as owning no vehicle.
constexpr std::int32_t kAtHand = 1;
constexpr std::int32_t kRentedOut = 2;

// Each video kind has its own reward handler registered under this number, so the car and truck
// must not share one, nor take the stock panel's 5.
constexpr std::int32_t kCarVideo = 3;
constexpr std::int32_t kTruckVideo = 7;

// The initializers must follow the field order of VehicleKind. The state and employ entries are
// pointers to members, which let one set of methods work on either vehicle's fields in GameState.
const VehicleKind kCar = {
    .panelClass = "UI_Car",
    .pressHandler = "btnCar",
    .workKind = WORK_CAR,
    .state = &GameState::car_state,
    .employ = &GameState::car_is_employ,
    .priceRow = gen::car_price,
    .powerRow = gen::car_power,
    .leastRow = gen::car_income_least,
    .mostRow = gen::car_income_most,
    .video = kCarVideo,
    .title = "网约车",
    .driveName = "网约车",
    .needVehicle = "（需要买辆车）",
    .takeBackName = "把车收回",
    .takeBackNote = "（收回后可开网约车）",
    .rentOutName = "把车出租",
    .rentedRefusal = "把车收回后才能开网约车！",
    .buySuffix = "元买车?",
    .driveStory = "你开了8个小时的网约车，除去油费、网约车平台抽成等..",
    .rentQuestion = "租车行要跟你签合同，确定后会提走你得车，提车后需要收回后才能开网约车了。是否把车租出去?",
    .takeBackQuestion = "收回车辆不能继续获得租车行收入。是否把租出的车收回来?",
    .bought = "车辆购买成功！",
    .rentedOut = "车辆被租车行提走！",
    .takenBack = "已收回出租车辆！",
};

const VehicleKind kTruck = {
    .panelClass = "UI_Truck",
    .pressHandler = "btnTruck",
    .workKind = WORK_TRUCK,
    .state = &GameState::truck_state,
    .employ = &GameState::truck_is_employ,
    .priceRow = gen::truck_price,
    .powerRow = gen::truck_power,
    .leastRow = gen::truck_income_least,
    .mostRow = gen::truck_income_most,
    .video = kTruckVideo,
    .title = "货车",
    .driveName = "开货车",
    .needVehicle = "（需要买辆货车）",
    .takeBackName = "把货车收回",
    .takeBackNote = "（收回后可开货车）",
    .rentOutName = "把货车出租",
    .rentedRefusal = "把车收回后才能开货车！",
    .buySuffix = "元买货车?",
    .driveStory = "你开了8个小时的货车，除去油费、过路过桥费等..",
    .rentQuestion = "租车行要跟你签合同，确定后会提走你得车，提车后需要收回后才能开货车了。是否把车租出去?",
    .takeBackQuestion = "收回不能继续获得租车行收入。是否把租出的货车收回来?",
    .bought = "货车购买成功！",
    .rentedOut = "货车被租车行提走！",
    .takenBack = "已收回出租货车！",
};

std::string earnedText(std::int32_t amount) {
  return "今天赚到了" + std::to_string(amount) + "元";
}

}  // namespace

// Only a reference to kind is kept, so it must outlive the panel; kCar and kTruck do, being
// namespace constants.
VehiclePanel::VehiclePanel(App& app, Node& node, const VehicleKind& kind)
    : ActivityPanel(app, node, kind.panelClass, {.layer = "ui_layer", .content = "ui_content", .header = "btnTop"}),
      kind_(kind),
      ui_info0(node.find("ui_info0")),
      ui_info1(node.find("ui_info1")),
      ui_info2(node.find("ui_info2")),
      info0_txt(ui_info0.find("img_frame/txt")),
      info0_txt_info(ui_info0.named("txt_info")),
      txt_info1(ui_info1.named("txt_info1")),
      info2_txt_info(ui_info2.named("txt_info")),
      btn_no_txt(ui_info2.named("btn_no").find("txt")),
      bonus_(app, ui_info0) {
  bindings_.add(kind.pressHandler, [this](int i) { btnVehicle(i); });
  // Code 10 names no dialog because buy hides ui_info1 itself, and only after the payment
  // succeeds.
  infoCodes({{0, "ui_info0", nullptr},
             {1, nullptr, [this] { bonus_.watch(kind_.video); }},
             {10, nullptr, [this] { buy(); }},
             {11, "ui_info1", nullptr},
             {20, "ui_info2", [this] { confirmRental(); }},
             {21, "ui_info2", nullptr}});
  // The multiplier is read when the reward arrives, not when the panel is built, so a later change
  // of bmob_free_bs counts.
  app.registerVideoReward(kind.video, [this] { getVideo(this->app().state.bmob_free_bs); });
}

void VehiclePanel::onOpen() {
  bonus_.label();
}

std::int32_t VehiclePanel::vehicleState() const {
  // The member access binds tighter than the pointer-to-member operator, so this reads the
  // GameState field that kind_.state points to.
  return app().state.*kind_.state;
}

std::int32_t VehiclePanel::row(int r) const {
  return app().general(r);
}

// --- the list

// Any owned vehicle shows its power cost, also while rented out; a state the panel never
// writes counts as no vehicle, so the first item offers the purchase.
void VehiclePanel::refrushUI() {
  const std::int32_t state = vehicleState();
  const bool owned = state == kAtHand || state == kRentedOut;
  const std::string cost = "（体力-" + app().all_data().cell(1, kind_.powerRow) + "）";
  const ListItem drive{kind_.workKind, kDrive, kind_.driveName, owned ? cost : kind_.needVehicle, owned};
  const ListItem rental = state == kRentedOut
                              ? ListItem{kind_.workKind, kRental, kind_.takeBackName, kind_.takeBackNote, false}
                              : ListItem{kind_.workKind, kRental, kind_.rentOutName, "（出租后每日有收入）", false};
  list_.rebuild(ui_step, kind_.title, kLargeItems, {drive, rental});
}

void VehiclePanel::btnVehicle(int index) {
  App& a = app();
  a.clickSound();
  // Presses count only at step 0 and for the two known items; anything else is dropped after the
  // click sound.
  if (ui_step != 0 || (index != kDrive && index != kRental)) return;
  select_index = index;
  // The state is read at the press, so the branch taken does not depend on what the list showed
  // when it was last built.
  const std::int32_t state = vehicleState();
  if (index == kDrive) {
    if (state == kRentedOut) {
      a.makeTS(kind_.rentedRefusal, 0);
    } else if (state == kAtHand) {
      drive();
    } else {
      offerPurchase();
    }
    return;
  }
  if (state == kAtHand || state == kRentedOut) {
    askRental();
  } else {
    a.makeTS("你得先有车才能出租...", 0);
  }
}

// --- a day's driving

void VehiclePanel::drive() {
  App& a = app();
  // Without enough power the method ends here: no earnings are drawn and no video is offered.
  if (!tryUsePower(row(kind_.powerRow))) return;
  // The draw is kept in the member because getVideo later multiplies it. The next drive overwrites
  // it, so a bonus applies to the latest drive.
  get_money = a.services().random->range(row(kind_.leastRow), row(kind_.mostRow));
  ui_info0.setActive(true);
  info0_txt.setText(kind_.driveStory);
  info0_txt_info.setText(earnedText(get_money));
  bonus_.offerByChance();
  // The day's earnings are paid at once, whether or not a video is watched; the video only adds to
  // them.
  a.dealMoney(get_money);
  a.playSound_value(1);
  presentResult("drive");
}

// Paid once per offered drive: a second report of the same video, or one with no offer
// standing, changes nothing. A multiplier below 1 never takes the day's earnings back.
void VehiclePanel::getVideo(std::int32_t bs) {
  if (!bonus_.claim()) return;
  // The text shows the whole sum while the next line pays only what is still due. For earnings of
  // 300 and bs = 3 it shows 900 and pays 600 on top of the 300 already paid. With bs = 1 or 0 the
  // factor is 0 and nothing is added.
  info0_txt_info.setText(earnedText(satMul(bs, get_money)));
  app().dealMoney(satMul(get_money, std::max(0, satAdd(bs, -1))));
  bonus_.taken();
}

// --- buying

void VehiclePanel::offerPurchase() {
  ui_info1.setActive(true);
  txt_info1.setText("是否花费" + App::getMoneyStr(row(kind_.priceRow)) + kind_.buySuffix);
}

// Savings equal to the price are enough; short of it the dialog stays open under the prompt.
void VehiclePanel::buy() {
  App& a = app();
  // The state changes only after the payment goes through, so a refused purchase leaves both
  // vehicle and list as they were.
  if (!trySpend(row(kind_.priceRow))) return;
  ui_info1.setActive(false);
  a.makeTS(kind_.bought, 0);
  a.set(a.state.*kind_.state, kAtHand);
  refrushUI();
}

// --- renting out and taking back

void VehiclePanel::askRental() {
  const bool rented = vehicleState() == kRentedOut;
  ui_info2.setActive(true);
  info2_txt_info.setText(rented ? kind_.takeBackQuestion : kind_.rentQuestion);
  // The refusing button is relabelled to match the question: keep renting while the vehicle is
  // out, do not rent while it is at hand.
  btn_no_txt.setText(rented ? "继续租" : "不租了");
}

void VehiclePanel::confirmRental() {
  App& a = app();
  // The direction follows from the current state, not from the question that was shown. With no
  // vehicle neither branch applies and only the list is redrawn.
  const std::int32_t state = vehicleState();
  if (state == kAtHand) {
    a.makeTS(kind_.rentedOut, 0);
    setState(kRentedOut);
  } else if (state == kRentedOut) {
    a.makeTS(kind_.takenBack, 0);
    setState(kAtHand);
  }
  refrushUI();
}

// The night pays the rent exactly while the vehicle is rented out.
void VehiclePanel::setState(std::int32_t state) {
  App& a = app();
  // Both fields are written together so that they cannot disagree: state 2 goes with employ 1, and
  // state 1 with employ 0. Renting and taking back should go through here instead of setting one
  // field alone.
  a.set(a.state.*kind_.state, state);
  a.set(a.state.*kind_.employ, state == kRentedOut ? 1 : 0);
}

// The two panels differ only in the data set they pass on; every rule lives in VehiclePanel.
UI_Car::UI_Car(App& app, Node& node) : VehiclePanel(app, node, kCar) {}

UI_Truck::UI_Truck(App& app, Node& node) : VehiclePanel(app, node, kTruck) {}

}  // namespace dl
