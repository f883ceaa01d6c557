// The shared yes/no question that activity panels ask before a step the player may regret.
#pragma once

#include <functional>
#include <string>

#include "core/Panel.hpp"

namespace dl {

class UI_Confirm : public Panel {
 public:
  UI_Confirm(App& app, Node& node);
  // Empty labels keep the layout's own "no" and "yes" texts.
  void ask(const std::string& text, std::function<void()> onYes, const std::string& noLabel = "",
           const std::string& yesLabel = "");
  // 0: no, 1: yes; either closes the question first.
  void btnConfirm(int index);

 private:
  Node& txt_info;
  Node& no_txt;
  Node& yes_txt;
  std::string no_default_;
  std::string yes_default_;
  std::function<void()> onYes_;
};

}  // namespace dl
