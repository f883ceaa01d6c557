// The list items' press: by kind to the handler the panel registrations route it to.
#include "core/BtnWork.hpp"

#include "core/App.hpp"

namespace dl {

// The fields are read before the call: the panel may rebuild the list this item is in.
void BtnWork::btnPress() {
  App& app = *app_;
  app.clickSound();
  const std::int32_t type = btn_type;
  const std::int32_t index = btn_index;
  app.routeListItem(type, index);
}

}  // namespace dl
