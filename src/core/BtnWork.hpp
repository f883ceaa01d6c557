// A list item's kind and index, and the press that hands the index to the panel of its kind.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/scene.hpp"

namespace dl {

class App;

// Made by the list for the controller whose panels the press reaches.
class BtnWork : public Component {
 public:
  explicit BtnWork(App& app) : app_(&app) {}
  void init(std::int32_t type, std::int32_t index) {
    btn_type = type;
    btn_index = index;
  }
  void btnPress();
  std::unique_ptr<Component> clone() const override { return std::make_unique<BtnWork>(*this); }

  std::int32_t btn_type = 0;
  std::int32_t btn_index = 0;

 private:
  App* app_;
};

}  // namespace dl
