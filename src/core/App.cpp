// The controller's creation, its panels and handlers, and the frame and fixed-step hooks.
#include "core/App.hpp"

#include <stdexcept>

#include "core/Panel.hpp"

namespace dl {

thread_local App* App::instance = nullptr;

App::App(const Services& services, std::unique_ptr<Node> scene, Layouts& layouts, Settings settings,
         const PanelRegistry& panels)
    : services_(services),
      scene_(std::move(scene)),
      layouts_(layouts),
      settings_(std::move(settings)),
      registry_(panels) {
  services_.platform->setFrameRate(60);
  instance = this;
  state.ads_game_id = settings_.ads_game_id;
  // Results offer a video only where one can be played.
  state.bmob_onoff = services_.ads->available() ? 1 : 0;
  state.bmob_rand = 50;
  state.bmob_free_bs = 3;
  try {
    requireWidgets();
    makePanels();
    registerHandlers();
    bindButtons(*scene_, bindings_);
  } catch (...) {
    // A layout that does not fit leaves no controller behind.
    listRoutes_.clear();
    panels_.clear();
    instance = nullptr;
    throw;
  }
  registerVideoReward(0, [this] { getFreeMoney(); });
  registerVideoReward(6, [this] { getPowerStep(); });
  services_.ads->initialize(state.ads_game_id, false, this);
  ads1_isload = ads2_isload = false;
}

App::~App() {
  listRoutes_.clear();
  panels_.clear();
  if (instance == this) instance = nullptr;
}

App& App::share() {
  if (!instance) throw std::logic_error("the controller has not been created");
  return *instance;
}

bool App::exists() {
  return instance != nullptr;
}

MenuEntry* App::menuEntry(const std::string& name) {
  auto it = panels_.find(name);
  return it == panels_.end() ? nullptr : dynamic_cast<MenuEntry*>(it->second.get());
}

Node& App::widget(const std::string& name) {
  if (widgetsAt_ != scene_->childrenStructure()) {
    widgets_.clear();
    widgetsAt_ = scene_->childrenStructure();
  }
  if (auto it = widgets_.find(name); it != widgets_.end()) return *it->second;
  for (auto& c : scene_->children()) {
    if (c->name() == name) return *widgets_.emplace(name, c.get()).first->second;
  }
  throw LayoutError("layout " + scene_->origin() + ": the scene has no widget \"" + name + "\"");
}

// The main screen's own widgets, looked up once so a layout that lacks one fails at start-up;
// the registered panels are found as they are made.
void App::requireWidgets() {
  const char* const names[] = {"txt_dai_kuan", "txt_name",   "txt_age",     "txt_power",   "img_power",
                               "txt_money",    "img_task",   "btn_repay",   "ui_set",      "ui_sleep",
                               "ui_ts_money",  "ui_ts_info", "ui_ts_info2", "ui_ts_power", "ui_power_video",
                               "ui_end",       "ui_load",    "ui_repay",    "ui_payoff"};
  for (const char* n : names) widget(n);
  for (const char* p : {"txt_task", "btn_ok", "txt_progress"}) widget("img_task").find(p);
  bar_ = {&widget("txt_dai_kuan"),
          &widget("btn_repay"),
          &widget("txt_money"),
          &widget("txt_power"),
          &widget("img_power"),
          &widget("img_task"),
          &widget("img_task").find("txt_task"),
          &widget("img_task").find("btn_ok"),
          &widget("img_task").find("txt_progress"),
          &widget("img_day").find("txt_day"),
          &widget("img_father"),
          &widget("img_father").find("txt_father")};
  struct Need {
    const char* widget;
    std::vector<const char*> children;
  };
  const Need needs[] = {
      {"ui_set",
       {"btn_press0", "btn_press1", "btn_press10", "btn_press11", "btn_press12", "btn_text0", "btn_text1",
        "btn_quick"}},
      {"ui_sleep", {"txt_night", "txt_warn"}},
      {"ui_load", {"txt_info"}},
      {"ui_ts_info", {"txt_info"}},
      {"ui_ts_info2", {"txt_info"}},
      {"ui_ts_money", {"btn_video", "btn_ok", "btn_close", "txt_count"}},
      {"ui_power_video", {"btn_video", "txt_num", "txt_up"}},
      {"ui_end", {"img_end", "img_lose", "img_win", "btn_close"}},
      {"ui_payoff", {"img_payoff", "fx_stage", "btn_ok"}},
  };
  for (const Need& n : needs) {
    for (const char* child : n.children) widget(n.widget).named(child);
  }
  for (const char* p : {"btn_press0", "btn_press1", "btn_quick"}) widget("ui_set").named(p).find("img");
  for (const char* p : {"btn_text0", "btn_text1"}) widget("ui_set").named(p).find("txt");
  widget("ui_ts_money").named("btn_video").find("txt");
  for (const char* p : {"txt_num", "txt_up"}) widget("ui_power_video").named("btn_video").find(p);
  for (const char* p : {"ui_info0/txt_info", "ui_info0/btn_no/txt", "ui_info0/btn_ok/txt", "ui_info1/txt_info"}) {
    widget("ui_repay").find(p);
  }
}

// Every registered panel is built on its node; a layout's panel class that nothing registers,
// or a registration its layout does not match, stops the start naming both.
void App::makePanels() {
  for (const PanelSpec& spec : registry_) makePanel(spec);
  for (auto& c : scene_->children()) {
    const std::string& cls = c->panelClass();
    if (!cls.empty() && !panels_.count(c->name())) {
      throw LayoutError("layout " + c->origin() + ": " + c->path() + ": no panel class \"" + cls + "\"");
    }
  }
  for (const PanelSpec& spec : registry_) checkRoutes(spec);
  for (const PanelSpec& spec : registry_) indexRoutes(spec);
  for (const PanelSpec& spec : registry_) {
    if (spec.fixedSteps) stepped_.push_back({&widget(spec.widget), panels_.at(spec.widget).get()});
  }
}

void App::makePanel(const PanelSpec& spec) {
  Node& node = widget(spec.widget);
  const std::string& origin = node.origin();  // "ui_catch.json" or "ui_catch.json (include ...)"
  const std::string layout = spec.layout;
  const bool fromLayout = origin == layout || origin.rfind(layout + " ", 0) == 0;
  if (node.panelClass() != spec.cls || !fromLayout) {
    throw LayoutError("layout " + node.origin() + ": " + node.path() + " is registered as panel " + spec.cls +
                      " from " + spec.layout + " but names the class \"" + node.panelClass() + "\"");
  }
  panels_[spec.widget] = spec.make(node);
}

// A list item of a routed kind must reach a handler, or its press would do nothing; a panel
// with a menu entry must open from a menu.
void App::checkRoutes(const PanelSpec& spec) {
  if (!spec.menu.empty() && !menuEntry(spec.widget)) {
    throw LayoutError(std::string("panel ") + spec.cls + " has an entry \"" + spec.menu.front().label +
                      "\" in a menu but cannot be opened from one (it is no MenuEntry)");
  }
  Bindings& b = panels_.at(spec.widget)->bindings();
  for (const ListRoute& r : spec.routes) {
    if (!b.find(r.handler)) {
      throw LayoutError(std::string("panel ") + spec.cls + ": list items of kind " + std::to_string(r.kind) +
                        " are routed to \"" + r.handler + "\", which it does not offer");
    }
  }
}

// The first registration of a kind takes its items, as a scan in registration order would.
void App::indexRoutes(const PanelSpec& spec) {
  Bindings& b = panels_.at(spec.widget)->bindings();
  for (const ListRoute& r : spec.routes) listRoutes_.try_emplace(r.kind, b.find(r.handler));
}

void App::routeListItem(std::int32_t kind, std::int32_t index) {
  auto at = listRoutes_.find(kind);
  if (at != listRoutes_.end()) (*at->second)(index);
}

void App::notifyDataChanged(const std::string& name) {
  auto it = panels_.find(name);
  if (it == panels_.end()) return;
  if (auto* listener = dynamic_cast<DataListener*>(it->second.get())) listener->onDataChanged();
}

NightPreview* App::nightPreview() {
  auto it = panels_.find("ui_result");
  return it == panels_.end() ? nullptr : dynamic_cast<NightPreview*>(it->second.get());
}

void App::resumePanels() {
  for (auto& [name, p] : panels_) {
    if (auto* r = dynamic_cast<Resumable*>(p.get())) r->resume();
  }
}

// Every panel and popup ("ui_...") starts hidden unless its registration says otherwise.
void App::hidePanelsAtStart() {
  for (auto& c : scene_->children()) {
    if (c->name().rfind("ui_", 0) == 0) c->setActive(false);
  }
  for (const PanelSpec& spec : registry_) {
    if (!spec.hiddenAtStart) widget(spec.widget).setActive(true);
  }
}

void App::registerHandlers() {
  bindings_.add("btnMain", [this](int i) { btnMain(i); });
  bindings_.add("btnSet", [this](int i) { btnSet(i); });
  bindings_.add("btnTextSize", [this](int i) { btnTextSize(i); });
  bindings_.add("openHistory", [this](int) { openHistory(); });
  bindings_.add("moveSave", [this](int i) { moveSave(i); });
  bindings_.add("btnRepay", [this](int i) { btnRepay(i); });
  bindings_.add("btnRepay_ok", [this](int i) { btnRepay_ok(i); });
  bindings_.add("btnMoney_no", [this](int i) { btnMoney_no(i); });
  bindings_.add("btnPower_no", [this](int i) { btnPower_no(i); });
  bindings_.add("btnPower_video", [this](int i) { btnPower_video(i); });
  bindings_.add("btnTS", [this](int i) { btnTS(i); });
  bindings_.add("btnTS_ex", [this](int i) { btnTS_ex(i); });
  bindings_.add("btnSleep", [this](int i) { btnSleep(i); });
  bindings_.add("btnQuickNight", [this](int i) { btnQuickNight(i); });
  bindings_.add("btnEnd", [this](int i) { btnEnd(i); });
  bindings_.add("btnPayoff", [this](int i) { btnPayoff(i); });
  bindings_.add("btnTask", [this](int i) { btnTask(i); });
  bindings_.add("showInterstitial", [this](int) { showInterstitial(); });
}

void App::start() {
  widget("ui_load").setActive(true);
  readCSV();
}

void App::frame() {
  scene_->collectGarbage();
}

void App::fixedStep(float dt) {
  if (services_.tween) services_.tween->step(dt);
  if (services_.animator) services_.animator->step(dt);
  if (services_.feedback) services_.feedback->step(dt);
  services_.ads->step(dt);
  if (!loaded_) return;
  for (const SteppedPanel& p : stepped_) {
    if (p.node->activeInHierarchy()) p.panel->onFixedStep(dt);
  }
}

}  // namespace dl
