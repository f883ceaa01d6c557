// The story dialogue of the current task, read from its own file, line by line.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/Panel.hpp"
#include "story/TalkBoxes.hpp"

namespace dl {

class UI_Talk : public Panel, public Dialogue {
 public:
  UI_Talk(App& app, Node& node);

  void init(int index) override;
  void startTalk() override;
  void refrushTalk();
  void btnSelect(int index);
  void btnPress(int index);
  void dealTask14_end();

  std::int32_t talk_index = 0;
  std::int32_t talk_count = 0;

 private:
  std::int32_t taskKind() const;
  void goTo(int row);
  void completeTask();
  void hide();
  void showLine(int row);
  void showChoice(int row);
  void continueFinal(int t);
  void continueTask14(int t);
  void continueChase(int t);
  void finishConversation(int kind);
  void takePrice(int kind);

  Node& img_head0;
  Node& img_head1;
  TalkBoxes boxes;  // img_talk0 and img_talk1
  Node& btn_press;
  Node& select_layer;
  std::array<Node*, 2> txt_select{};
};

}  // namespace dl
