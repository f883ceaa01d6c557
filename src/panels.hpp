// Every panel of the game, declared once.
#pragma once

#include "core/panel_registry.hpp"
#include "core/screens.hpp"

namespace dl {

const PanelRegistry& gamePanels();
// The controller's own screens by their ids, and the parts the controller names inside them.
const ScreenNames& gameScreens();

}  // namespace dl
