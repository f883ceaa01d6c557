// Fuzz target: any text as the feedback clips; a table it takes plays every clip to its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/feedback_player.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  dl::FeedbackPlayer player;
  try {
    player.load(text, "fuzz");
  } catch (const dl::LayoutError&) {
    return 0;
  }
  dl::Node root("root");
  dl::Node& layer = *root.addChild(std::make_unique<dl::Node>("ui_fx"));
  for (const char* action : {"a", "b", "fish", "ui_fish.go"}) {
    bool done = false;
    player.play(layer, action, [&done] { done = true; });
    // A clip is at most 600 steps; every one ends within them and calls back once.
    for (int i = 0; i < 601 && !done; ++i) player.step(0.02f);
    if (!done || player.running()) std::abort();
    root.collectGarbage();
    if (!layer.children().empty()) std::abort();
  }
  return 0;
}
