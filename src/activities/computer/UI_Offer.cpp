// Job applications: sending resumes, the offer that may come of them, and a day's work.
#include "activities/computer/UI_Offer.hpp"

#include <vector>

#include "core/App.hpp"

namespace dl {

namespace {

// offer_data columns.
constexpr int kJob = 0;
constexpr int kWage = 1;
constexpr int kPower = 2;
constexpr int kChance = 3;

DataTable& offers(App& app) {
  return app.offer_data();
}

}  // namespace

UI_Offer::UI_Offer(App& app, Node& node)
    : ActivityPanel(app, node, "UI_Offer"),
      ui_info0(node.find("ui_info0")),
      ui_info1(node.find("ui_info1")),
      info0_txt_power(ui_info0.named("txt_power")),
      info0_txt_info(ui_info0.named("txt_info")),
      info1_txt_power(ui_info1.named("txt_power")),
      info1_txt_info(ui_info1.named("txt_info")) {
  infoCodes({{0, "ui_info0", [this] { node_.setActive(false); }},
             {1, nullptr, [this] { sendResumes(); }},
             {10, "ui_info1", nullptr},
             {11, nullptr, [this] { takeJob(); }}});
}

// There is no list: the frame only carries the title, and the sending dialog stays open.
void UI_Offer::refrushUI() {
  list_.rebuild(ui_step, "投简历", kLargeItems, {});
  ui_info0.setActive(true);
  info0_txt_power.setText("体力-" + std::to_string(app().general(gen::offer_power)));
  info0_txt_info.setText("你这个年纪，很难找工作，可能要投递很多简历才有机会...");
}

// --- a batch of resumes

void UI_Offer::sendResumes() {
  if (!tryUsePower(app().general(gen::offer_power))) return;
  dealOffer();
  presentResult("apply");
}

void UI_Offer::dealOffer() {
  offer_index = drawAnswer();
  if (offer_index == kNoOffer) {
    app().makeTS("你投了一堆简历，然而没有一个公司对你有兴趣...", 0);
    return;
  }
  showOffer(offer_index);
}

// Chances that add up to less than 100 leave draws that hit no row: those bring no offer, so
// the index never points outside the two offers.
std::int32_t UI_Offer::drawAnswer() {
  std::vector<int> chances;
  for (int row = 0; row <= kNoOffer; ++row) chances.push_back(offers(app()).cellInt(kChance, row));
  const int row = app().getRand_index(chances);
  if (row < 0) {
    app().services().log->info("offer_index = -1: the chances of offer_data leave this draw empty; no offer");
    return kNoOffer;
  }
  return row;
}

// The wage and the power are shown as the table writes them.
void UI_Offer::showOffer(std::int32_t row) {
  ui_info1.setActive(true);
  info1_txt_power.setText("体力-" + offers(app()).cell(kPower, row));
  info1_txt_info.setText("xx公司要你临时做" + offers(app()).cell(kJob, row) + "，日薪" +
                         offers(app()).cell(kWage, row) + "元，你去吗?");
}

// --- a day's work

void UI_Offer::takeJob() {
  if (offer_index < 0 || offer_index >= kNoOffer) return;
  const std::int32_t wage = offers(app()).cellInt(kWage, offer_index);
  if (!tryUsePower(offers(app()).cellInt(kPower, offer_index))) return;
  ui_info1.setActive(false);
  App& a = app();
  a.dealMoney(wage);
  a.makeTS("你屁颠屁颠的去工作了！忙活了一天..\n\n<color=#0096E5>你赚到了" + App::getMoneyStr(wage) + "元薪水</color>",
           0);
  a.playSound_value(1);
  presentResult("work");
}

}  // namespace dl
