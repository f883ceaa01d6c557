// Every panel class the layouts may name, and how to build it on its node.
#include "core/panel_registry.hpp"

#include "activities/computer/UI_Shop.hpp"
#include "activities/life/UI_Fish.hpp"
#include "activities/life/UI_Job.hpp"
#include "core/UI_Menu.hpp"
#include "story/UI_Cg.hpp"
#include "story/UI_Game.hpp"
#include "story/UI_Result.hpp"
#include "story/UI_Talk.hpp"

namespace dl {

namespace {

template <class T>
std::unique_ptr<Panel> make(Node& node) {
  return std::make_unique<T>(node);
}

}  // namespace

const std::map<std::string, PanelFactory>& panelClasses() {
  static const std::map<std::string, PanelFactory> classes = {
      {"UI_Cg", make<UI_Cg>},     {"UI_Computer", make<UI_Computer>}, {"UI_Catch", make<UI_Catch>},
      {"UI_Fish", make<UI_Fish>}, {"UI_Game", make<UI_Game>},         {"UI_Job", make<UI_Job>},
      {"UI_Live", make<UI_Live>}, {"UI_Result", make<UI_Result>},     {"UI_Shop", make<UI_Shop>},
      {"UI_Talk", make<UI_Talk>},
  };
  return classes;
}

}  // namespace dl
