// The list items' dispatch: by kind to the panel operation of that name.
#include "core/BtnWork.hpp"

#include "core/App.hpp"

namespace dl {

namespace {

struct Route {
  std::int32_t kind;
  const char* panel;
  const char* operation;
};

const Route kRoutes[] = {
    {WORK_GU_PIAO, "ui_work", "btnWork"},
    {WORK_BAI_TAN, "ui_baitan", "btnBaiTan"},
    {WORK_SHOP, "ui_shop", "btnShop"},
    {WORK_SELL, "ui_shop", "btnSell"},
    {WORK_RUBBISH, "ui_rubbish", "btnRubbish"},
    {WORK_FISH, "ui_fish", "btnFish"},
    {WORK_CATCH, "ui_catch", "btnCatch"},
    {WORK_JOB_WM, "ui_job", "btnJob_wm"},
    {WORK_JOB_BZ, "ui_job", "btnJob_bz"},
    {WORK_CAR, "ui_car", "btnCar"},
    {WORK_VIDEO, "ui_video", "btnVideo"},
    {WORK_LIVE, "ui_video", "btnVideo"},
    {WORK_TRUCK, "ui_truck", "btnTruck"},
    {WORK_BANK, "ui_bank", "btnBank"},
    {WORK_CAI_PIAO, "ui_cai_piao", "btnCaiPiao"},
    {WORK_TIGER, "ui_cai_piao", "btnCaiPiao"},
};

}  // namespace

// The fields are read before the call: the panel may rebuild the list this item is in.
void BtnWork::btnPress() {
  App& app = App::share();
  app.clickSound();
  const std::int32_t type = btn_type;
  const std::int32_t index = btn_index;
  for (const Route& r : kRoutes) {
    if (r.kind != type) continue;
    Bindings* panel = app.widget(r.panel).bindings();
    const Bindings::Handler* op = panel ? panel->find(r.operation) : nullptr;
    if (op) (*op)(index);
    return;
  }
}

}  // namespace dl
