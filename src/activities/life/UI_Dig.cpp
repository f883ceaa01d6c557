// The mining panel: a permit bought once, then each opening allows one dig that costs power
// and finds nothing or some pieces of one of three mined things, which the video may multiply.
#include "activities/life/UI_Dig.hpp"

#include <algorithm>
#include <vector>

#include "core/App.hpp"

namespace dl {

namespace {

constexpr int kDigVideo = 8;
constexpr std::int32_t kNothing = 3;  // the outcome that finds nothing
constexpr int kThings = 3;

// dig_data: settings in column 1 of rows 0 to 3, the outcomes from row 5 on.
constexpr int kPermitRow = 0;
constexpr int kPowerRow = 1;
constexpr int kFewestRow = 2;
constexpr int kMostRow = 3;
constexpr int kFirstOutcomeRow = 5;
constexpr int kNameColumn = 0;
constexpr int kChanceColumn = 1;

std::int32_t setting(App& app, int row) {
  return app.dig_data().cellInt(1, row);
}

std::string num(std::int32_t n) {
  return std::to_string(n);
}

}  // namespace

UI_Dig::UI_Dig(App& app, Node& node)
    : ActivityPanel(app, node, "UI_Dig"),
      ui_info0(node.find("ui_info0")),
      ui_info1(node.find("ui_info1")),
      ui_info2(node.find("ui_info2")),
      txt_info(ui_info0.named("txt_info")),
      txt_info0(ui_info1.named("txt_info0")),
      txt_info1(ui_info1.named("txt_info1")),
      img_found(ui_info1.named("img_icon")),
      txt_power(ui_info2.named("txt_power")),
      bonus_(app, ui_info1) {
  infoCodes({{0, "ui_info0", [this] { closePanel(); }},
             {1, nullptr, [this] { buyPermit(); }},
             {11, nullptr, [this] { closeResult(); }},
             {12, nullptr, [this] { watchVideo(); }},
             {20, "ui_info2", [this] { closePanel(); }},
             {21, nullptr, [this] { dig(); }}});
  app.registerVideoReward(kDigVideo, [this] { getVideo(this->app().state.bmob_free_bs); });
}

// A price or a cost below 0 in the table would pay the player for the permit or for digging;
// it counts as free instead.
void UI_Dig::onOpen() {
  is_get_thing = 0;
  bonus_.drop();
  ui_info1.setActive(false);
  bonus_.label();
  need_money = std::max(0, setting(app(), kPermitRow));
  need_power = std::max(0, setting(app(), kPowerRow));
}

void UI_Dig::refrushUI() {
  if (app().state.dig_permit == 0) {
    ui_info0.setActive(true);
    txt_info.setText("申请采矿许可需要" + App::getMoneyStr(need_money) + "元。获得许可后可以采矿，现在是否申请采矿?");
    return;
  }
  ui_info2.setActive(true);
  txt_power.setText("（体力-" + num(need_power) + "）");
}

void UI_Dig::closePanel() {
  node_.setActive(false);
}

// --- the permit

void UI_Dig::buyPermit() {
  App& a = app();
  if (a.state.dig_permit != 0) return;
  if (!trySpend(need_money)) return;
  a.set(a.state.dig_permit, 1);
  ui_info0.setActive(false);
  ui_info1.setActive(true);
  txt_info0.setText("你已经成功获得了采矿许可，可以采矿了！");
  img_found.setSprite(kDigIcons.shared);
  txt_info1.setActive(false);
  bonus_.showOk();
}

// After the permit notice the dig dialog opens over it; after a find the trip is over.
void UI_Dig::closeResult() {
  if (is_get_thing == 0) {
    refrushUI();
  } else {
    closePanel();
  }
}

// --- the dig

void UI_Dig::dig() {
  if (!tryUsePower(need_power)) return;
  ui_info2.setActive(false);
  dealDig();
  presentResult("dig");
}

void UI_Dig::dealDig() {
  dig_index = drawOutcome();
  dig_count = drawPieces();
  if (dig_index == kNothing || dig_count < 1) {
    foundNothing();
    return;
  }
  showFind();
  addPieces(dig_count);
  app().playSound_value(1);
}

// Chances that leave part of the hundred uncovered find nothing there.
std::int32_t UI_Dig::drawOutcome() {
  std::vector<int> chances;
  for (int o = 0; o <= kNothing; ++o) chances.push_back(app().dig_data().cellInt(kChanceColumn, kFirstOutcomeRow + o));
  const int hit = app().getRand_index(chances);
  return hit < 0 ? kNothing : hit;
}

// Drawn on every dig, a find or not; fewest and most may stand either way round.
std::int32_t UI_Dig::drawPieces() {
  const std::int32_t fewest = setting(app(), kFewestRow);
  const std::int32_t most = setting(app(), kMostRow);
  return app().services().random->range(std::min(fewest, most), std::max(fewest, most));
}

void UI_Dig::foundNothing() {
  closePanel();
  app().makeTS("叮当当咚咚当当挖半天，你啥都没挖到...", 0);
}

void UI_Dig::showFind() {
  is_get_thing = 1;
  ui_info1.setActive(true);
  txt_info0.setText(findText(dig_count));
  img_found.setSprite(app().thingIcon(kDigIcons, kFirstOutcomeRow + dig_index));
  txt_info1.setActive(true);
  bonus_.offerByChance();
}

std::string UI_Dig::findText(std::int32_t pieces) const {
  const std::string name = app().dig_data().cell(kNameColumn, kFirstOutcomeRow + dig_index);
  return "哇！你挖到了<color=#0096E5>" + num(pieces) + "块" + name + "</color>!";
}

void UI_Dig::addPieces(std::int32_t pieces) {
  if (dig_index < 0 || dig_index >= kThings) return;
  std::int32_t& held = app().state.dig_num[static_cast<std::size_t>(dig_index)];
  app().set(held, satAdd(held, pieces));
}

// --- the video bonus: the pieces already counted become bs times the find

void UI_Dig::watchVideo() {
  bonus_.watch(kDigVideo);
}

void UI_Dig::getVideo(std::int32_t bs) {
  if (!bonus_.claim()) return;
  txt_info0.setText(findText(satMul(bs, dig_count)));
  addPieces(satMul(dig_count, std::max(0, satAdd(bs, -1))));
  bonus_.taken();
}

}  // namespace dl
