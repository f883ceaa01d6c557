// Every panel of the game, declared once.
#pragma once

#include "core/panel_registry.hpp"

namespace dl {

const PanelRegistry& gamePanels();

}  // namespace dl
