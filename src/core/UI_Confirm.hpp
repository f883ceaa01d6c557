// The shared yes/no question that activity panels ask before a step the player may regret.
#pragma once

#include <functional>
#include <string>

#include "core/Panel.hpp"

namespace dl {

class UI_Confirm : public Panel {
 public:
  explicit UI_Confirm(Node& node);
  void ask(const std::string& text, std::function<void()> onYes);
  // 0: no, 1: yes; either closes the question first.
  void btnConfirm(int index);

 private:
  Node& txt_info;
  std::function<void()> onYes_;
};

}  // namespace dl
