// The two menus: the entries the registered panels declare, at their places, and what each opens.
#include "core/UI_Menu.hpp"

#include "core/App.hpp"

namespace dl {

namespace {

// A menu is a table of routes, and a button's index is a position in that table. Opening one runs
// init, which looks the panels up once and leaves a button pressable only where its panel has an
// entry. A press then sets the work type, shows the widget and ends in openFromMenu. Routes,
// buttons and entries are parallel lists, so all three must keep the same order.
constexpr int kClose = 10;

// The entries stand three to a row, the first at the top left of the menu's frame.
constexpr int kColumns = 3;
constexpr Vec2 kFirstPlace{-200, 170};
constexpr Vec2 kPitch{200, -220};

const char* menuName(Menu menu) {
  return menu == Menu::life ? "life" : "computer";
}

}  // namespace

MenuPanel::MenuPanel(App& app, Node& node, const std::string& cls, Menu menu) : Panel(app, node, cls) {
  bindings_.add("btnPress", [this](int i) { btnPress(i); });
  node.named("btn_press10");
  makeEntries(menu);
}

// Each declared entry is the template at its place, named and bound by the place; two panels
// claiming one place, or a place past the last, stop the start naming them.
void MenuPanel::makeEntries(Menu menu) {
  App& app = app_;
  const MenuItem* items[kPlaces] = {};
  for (const PanelSpec& spec : app.registry()) {
    for (const MenuItem& item : spec.menu) {
      if (item.menu != menu) continue;
      const std::string entry =
          std::string("panel ") + spec.cls + ": its entry \"" + item.label + "\" in the " + menuName(menu) + " menu ";
      if (item.place < 0 || item.place >= kPlaces) {
        throw LayoutError(entry + "is at place " + std::to_string(item.place) + "; a menu has places 0 to " +
                          std::to_string(kPlaces - 1));
      }
      if (items[item.place]) {
        throw LayoutError(entry + "takes place " + std::to_string(item.place) + ", which " +
                          entries_[item.place].panel + " has already");
      }
      items[item.place] = &item;
      entries_[item.place] = {spec.widget, item.kind};
    }
  }
  Node& frame = node_.find("img_frame");
  for (int place = 0; place < kPlaces; ++place) {
    if (items[place]) makeButton(frame, place, *items[place]);
  }
}

void MenuPanel::makeButton(Node& frame, int place, const MenuItem& item) {
  Node& button = app_.layouts().instantiate("pre/menu_entry", frame);
  button.setName("btn_press" + std::to_string(place));
  button.setBinding("btnPress(" + std::to_string(place) + ")");
  button.setPosition({kFirstPlace.x + kPitch.x * static_cast<float>(place % kColumns),
                      kFirstPlace.y + kPitch.y * static_cast<float>(place / kColumns)});
  button.setSprite(item.icon);
  button.find("txt").setText(item.label);
}

MenuPanel::Target& MenuPanel::target(int place) {
  Target& t = targets_[place];
  if (!t.panel) {
    App& app = app_;
    t = {app.menuEntry(entries_[place].panel), &app.widget(entries_[place].panel)};
  }
  return t;
}

Node* MenuPanel::entryPanel(int place) {
  if (place < 0 || place >= kPlaces || !entries_[place].panel) return nullptr;
  return target(place).panel;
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
  if (index < 0 || index >= kPlaces || !entries_[index].panel) return;
  const Target& t = target(index);
  if (!t.entry) return;
  if (entries_[index].workType >= 0) app.state.game_work_type = entries_[index].workType;
  t.panel->setActive(true);
  t.entry->openFromMenu();
}

UI_Live::UI_Live(App& app, Node& node) : MenuPanel(app, node, "UI_Live", Menu::life) {}

UI_Computer::UI_Computer(App& app, Node& node) : MenuPanel(app, node, "UI_Computer", Menu::computer) {}

void UI_Computer::init() {
  if (Node* stocks = entryPanel(0)) stocks->setActive(false);  // the first place trades stocks
}

}  // namespace dl
