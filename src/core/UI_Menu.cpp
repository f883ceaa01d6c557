// The two menus: the entries, in the order of their buttons, and what each opens.
#include "core/UI_Menu.hpp"

#include "core/App.hpp"

namespace dl {

namespace {

constexpr int kClose = 10;

std::vector<MenuRoute> computerRoutes() {
  return {{"ui_work", -1},          {"ui_shop", WORK_SHOP},         {"ui_shop", WORK_SELL},
          {"ui_offer", WORK_OFFER}, {"ui_video", WORK_VIDEO},       {"ui_video", WORK_LIVE},
          {"ui_bank", WORK_BANK},   {"ui_cai_piao", WORK_CAI_PIAO}, {"ui_cai_piao", WORK_TIGER}};
}

std::vector<MenuRoute> liveRoutes() {
  return {{"ui_rubbish", -1},   {"ui_baitan", -1},        {"ui_fish", -1},
          {"ui_catch", -1},     {"ui_job", WORK_JOB_WM},  {"ui_job", WORK_JOB_BZ},
          {"ui_car", WORK_CAR}, {"ui_truck", WORK_TRUCK}, {"ui_dig", WORK_DIG}};
}

}  // namespace

MenuPanel::MenuPanel(App& app, Node& node, const std::string& cls, std::vector<MenuRoute> routes)
    : Panel(app, node, cls), routes_(std::move(routes)) {
  for (std::size_t i = 0; i < routes_.size(); ++i) buttons_.push_back(&node.named("btn_press" + std::to_string(i)));
  node.named("btn_press10");
  bindings_.add("btnPress", [this](int i) { btnPress(i); });
}

// The game's panels are all made before a menu first opens, and none comes or goes later.
void MenuPanel::findEntries() {
  if (entriesFound_) return;
  App& app = app_;
  for (const MenuRoute& route : routes_) {
    MenuEntry* entry = app.menuEntry(route.panel);
    entries_.push_back({entry, entry ? &app.widget(route.panel) : nullptr});
  }
  entriesFound_ = true;
}

void MenuPanel::enableBuiltEntries() {
  findEntries();
  for (std::size_t i = 0; i < routes_.size(); ++i) buttons_[i]->setInteractable(entries_[i].entry != nullptr);
}

Node* MenuPanel::entryPanel(std::size_t index) {
  findEntries();
  return index < entries_.size() ? entries_[index].panel : nullptr;
}

void MenuPanel::btnPress(int index) {
  App& app = app_;
  app.clickSound();
  if (index == kClose) {
    app.refrushTask();
    node_.setActive(false);
    return;
  }
  if (index > kClose) return;
  app.services().log->info("index = " + std::to_string(index));
  if (index < 0 || index >= static_cast<int>(routes_.size())) return;
  findEntries();
  const MenuRoute& route = routes_[static_cast<std::size_t>(index)];
  const Entry& entry = entries_[static_cast<std::size_t>(index)];
  if (!entry.entry) return;
  if (route.workType >= 0) app.state.game_work_type = route.workType;
  entry.panel->setActive(true);
  entry.entry->openFromMenu();
}

UI_Live::UI_Live(App& app, Node& node) : MenuPanel(app, node, "UI_Live", liveRoutes()) {}

void UI_Live::init() {
  enableBuiltEntries();
}

UI_Computer::UI_Computer(App& app, Node& node) : MenuPanel(app, node, "UI_Computer", computerRoutes()) {}

void UI_Computer::init() {
  if (Node* stocks = entryPanel(0)) stocks->setActive(false);  // the first entry trades stocks
  enableBuiltEntries();
}

}  // namespace dl
