// The two text boxes both story panels show: narration, and a speaker's line in its balloon.
#pragma once

#include <string>

#include "platform/scene.hpp"

namespace dl {

struct TalkBoxes {
  // Finds img_talk0 (narration, "txt_info") and img_talk1 ("txt_name", "txt_info", "img").
  explicit TalkBoxes(Node& panel)
      : img_talk0(panel.find("img_talk0")),
        img_talk1(panel.find("img_talk1")),
        narration(img_talk0.find("txt_info")),
        speaker(img_talk1.find("txt_name")),
        line(img_talk1.find("txt_info")),
        balloon(img_talk1.find("img")) {}

  void narrate(const std::string& text) {
    img_talk0.setActive(true);
    narration.setText(text);
  }
  void speak(const std::string& name, const std::string& text, const std::string& box) {
    img_talk1.setActive(true);
    speaker.setText(name);
    line.setText(text);
    balloon.setSprite(box);
  }

  Node& img_talk0;
  Node& img_talk1;
  Node& narration;
  Node& speaker;
  Node& line;
  Node& balloon;
};

}  // namespace dl
