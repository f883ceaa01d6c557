// The controller's creation, its panels and handlers, and the frame and fixed-step hooks.
#include "core/App.hpp"

#include <cxxabi.h>

#include <cstdlib>

#include "core/Panel.hpp"
#include "core/UI_Confirm.hpp"
#include "core/UI_History.hpp"
#include "core/UI_Menu.hpp"
#include "core/video.hpp"

namespace dl {

App::App(const Services& services, std::unique_ptr<Node> scene, Layouts& layouts, Settings settings,
         const PanelRegistry& panels, const ScreenNames& screens)
    : services_(services),
      scene_(std::move(scene)),
      layouts_(layouts),
      settings_(std::move(settings)),
      registry_(panels),
      names_(screens),
      video_(std::make_unique<RewardedVideo>(*this)) {
  services_.platform->setFrameRate(60);
  state.ads_game_id = settings_.ads_game_id;
  // Results offer a video only where one can be played.
  state.bmob_onoff = services_.ads->available() ? 1 : 0;
  state.bmob_rand = 50;
  state.bmob_free_bs = 3;
  try {
    requireWidgets();
    loading_ = std::make_unique<LoadingScreen>(screen(Screen::loading));
    prompts_ = std::make_unique<ShortagePrompts>(*this, screen(Screen::moneyPrompt), screen(Screen::powerPrompt),
                                                 screen(Screen::powerOffer));
    makePanels();
    registerHandlers();
    bindButtons(*scene_, bindings_);
  } catch (...) {
    // A layout that does not fit leaves no controller behind.
    changes.clear();
    video_->clearRewards();
    listRoutes_.clear();
    panels_.clear();
    throw;
  }
  registerVideoReward(0, [this] { prompts_->getFreeMoney(); });
  registerVideoReward(6, [this] { prompts_->getPowerStep(); });
  video_->initialize();
}

App::~App() {
  changes.clear();
  video_->clearRewards();
  listRoutes_.clear();
  panels_.clear();
}

// Null covers both an unknown name and a panel that is no menu entry. The panel stays owned by
// panels_, so the pointer must not outlive the controller.
MenuEntry* App::menuEntry(const std::string& name) {
  auto it = panels_.find(name);
  return it == panels_.end() ? nullptr : dynamic_cast<MenuEntry*>(it->second.get());
}

Node& App::widget(const std::string& name) {
  // The cache holds raw node pointers, so any change in the scene's structure count discards all
  // of it before a stale one could be returned. Only direct children of the scene are searched,
  // the first of a name wins, and a miss throws instead of being cached.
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
  const char* const names[] = {"txt_dai_kuan", "txt_name",  "txt_age",  "txt_power",
                               "img_power",    "txt_money", "img_task", "btn_repay"};
  for (const char* n : names) widget(n);
  for (std::size_t i = 0; i < screenNodes_.size(); ++i) screenNodes_[i] = &widget(names_.widgets[i]);
  main_ = std::make_unique<MainScreen>(*this);
  struct Need {
    Screen screen;
    std::vector<const char*> children;
  };
  const Need needs[] = {
      {Screen::settings,
       {"btn_press0", "btn_press1", "btn_press10", "btn_press11", "btn_press12", "btn_text0", "btn_text1",
        "btn_quick"}},
      {Screen::sleep, {"txt_night", "txt_warn"}},
      {Screen::loading, {"txt_info"}},
      {Screen::message, {"txt_info"}},
      {Screen::message2, {"txt_info"}},
      {Screen::moneyPrompt, {"btn_video", "btn_ok", "btn_close", "txt_count"}},
      {Screen::powerOffer, {"btn_video", "txt_num", "txt_up"}},
      {Screen::ending, {"img_end", "img_lose", "img_win", "btn_close"}},
      {Screen::payoff, {"img_payoff", "fx_stage", "btn_ok"}},
  };
  for (const Need& n : needs) {
    for (const char* child : n.children) screen(n.screen).named(child);
  }
  for (const char* p : {"btn_press0", "btn_press1", "btn_quick"}) screen(Screen::settings).named(p).find("img");
  for (const char* p : {"btn_text0", "btn_text1"}) screen(Screen::settings).named(p).find("txt");
  screen(Screen::moneyPrompt).named("btn_video").find("txt");
  for (const char* p : {"txt_num", "txt_up"}) screen(Screen::powerOffer).named("btn_video").find(p);
  Node& repay = screen(Screen::repay);
  for (const char* p : {"txt_info", "btn_no/txt", "btn_ok/txt"}) repay.find(names_.repayQuestion).find(p);
  repay.find(names_.repayMessage).find("txt_info");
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
  findParts();
}

// The parts the rules reach are looked up at the start, so a registration in which two panels
// play one of them stops there.
void App::findParts() {
  findPanel<OpeningStory>();
  findPanel<Night>();
  findPanel<NightPreview>();
  findPanel<Dialogue>();
  findPanel<GoodsShop>();
  findPanel<UI_Confirm>();
  findPanel<UI_History>();
  findPanel<UI_Live>();
  findPanel<UI_Computer>();
}

namespace {

std::string readableName(std::type_index type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string readable = status == 0 && name ? name : type.name();
  std::free(name);
  return readable;
}

}  // namespace

std::string App::partName(std::type_index type) {
  return readableName(type);
}

void App::makePanel(const PanelSpec& spec) {
  Node& node = widget(spec.widget);
  const std::string& origin = node.origin();  // the layout's file, alone or with "(include ...)"
  const std::string layout = spec.layout;
  const bool fromLayout = origin == layout || origin.rfind(layout + " ", 0) == 0;
  if (node.panelClass() != spec.cls || !fromLayout) {
    throw LayoutError("layout " + node.origin() + ": " + node.path() + " is registered as panel " + spec.cls +
                      " from " + spec.layout + " but names the class \"" + node.panelClass() + "\"");
  }
  panels_[spec.widget] = spec.make(*this, node);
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

// A kind without a route is ignored. The index is passed on unchecked, so each handler has to test
// its own range, as doJob does.
void App::routeListItem(std::int32_t kind, std::int32_t index) {
  auto at = listRoutes_.find(kind);
  if (at != listRoutes_.end()) (*at->second)(index);
}

// Looked up in registration order once per type; the panels never change after the start.
const App::TypedPanel& App::typedPanel(std::type_index type, void* (*cast)(Panel&)) {
  if (auto it = typed_.find(type); it != typed_.end()) return it->second;
  TypedPanel found;
  const char* foundWidget = nullptr;
  for (const PanelSpec& spec : registry_) {
    Panel& p = *panels_.at(spec.widget);
    void* as = cast(p);
    if (!as) continue;
    if (found.panel) {
      throw LayoutError(std::string("panels ") + foundWidget + " and " + spec.widget + " are both a " +
                        readableName(type) + ": the game reaches one of each");
    }
    found = {&p, as};
    foundWidget = spec.widget;
  }
  return typed_.emplace(type, found).first->second;
}

void App::resumePanels() {
  for (auto& [name, p] : panels_) {
    // Hidden panels are resumed too; visibility plays no part here.
    if (auto* r = dynamic_cast<Resumable*>(p.get())) r->resume();
  }
}

// Every panel and screen starts hidden unless its registration says otherwise.
void App::hidePanelsAtStart() {
  for (Node* s : screenNodes_) s->setActive(false);
  for (const PanelSpec& spec : registry_) widget(spec.widget).setActive(!spec.hiddenAtStart);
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
  loading_->show();
  readCSV();
}

void App::frame() {
  scene_->collectGarbage();
}

void App::fixedStep(float dt) {
  // Tween, animator and feedback are optional services and may be null; ads are required. All of
  // them advance even before loading is done.
  if (services_.tween) services_.tween->step(dt);
  if (services_.animator) services_.animator->step(dt);
  if (services_.feedback) services_.feedback->step(dt);
  services_.ads->step(dt);
  // Panels get no steps until loading has finished.
  if (!loaded_) return;
  for (const SteppedPanel& p : stepped_) {
    // A panel hidden itself or through a parent receives no time, so its stepped logic pauses and
    // goes on from the same point when it is shown again.
    if (p.node->activeInHierarchy()) p.panel->onFixedStep(dt);
  }
}

}  // namespace dl
