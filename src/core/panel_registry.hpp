// The panel classes by the name a layout gives them.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/Panel.hpp"

namespace dl {

using PanelFactory = std::unique_ptr<Panel> (*)(Node&);
const std::map<std::string, PanelFactory>& panelClasses();

}  // namespace dl
