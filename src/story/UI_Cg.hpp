// The opening story: eleven screens in which 大朗 loses his job and learns what his days cost.
#pragma once

#include "core/Panel.hpp"
#include "story/TalkBoxes.hpp"

namespace dl {

class UI_Cg : public Panel, public OpeningStory {
 public:
  UI_Cg(App& app, Node& node);

  void init() override;
  void refrushCG();
  void btnPress(int index);

  int cg_state = 0;

 private:
  void showNarration(const std::string& hero, const std::string& text);
  void showDialogue(const std::string& hero, const std::string& speaker, const std::string& text,
                    const std::string& box);
  void showTextOnly(const std::string& text);

  Node& img_bg;
  Node& img_head0;
  Node& img_head1;
  TalkBoxes boxes;  // img_talk0 and img_talk1
  Node& btn_press;
};

}  // namespace dl
