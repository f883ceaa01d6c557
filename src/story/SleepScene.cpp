// The night's bedroom: a veil lifts off it, three z's rise and grow one after the other, the veil falls.
#include "story/SleepScene.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace dl {

SleepScene::SleepScene(Node& overlay)
    : img_room(overlay.find("img_room")), img_veil(overlay.find("img_room/img_veil")) {
  for (std::size_t i = 0; i < txt_z.size(); ++i) txt_z[i] = &img_room.find("txt_z" + std::to_string(i));
}

void SleepScene::hide() {
  img_room.setActive(false);
}

void SleepScene::show(float t, float dark) {
  img_room.setActive(true);
  img_veil.setFillColor({0, 0, 0, static_cast<std::uint8_t>(std::lround(veilAlpha(t, dark)))});
  // Each z starts a third of a cycle after the one before; one that has not started yet waits.
  for (std::size_t i = 0; i < txt_z.size(); ++i) {
    const float start = kZCycle * static_cast<float>(i) / static_cast<float>(txt_z.size());
    txt_z[i]->setActive(t >= start);
    const float phase = std::fmod(std::max(0.0f, t - start), kZCycle) / kZCycle;
    txt_z[i]->setPosition({kZFrom.x + kZRise.x * phase, kZFrom.y + kZRise.y * phase});
    txt_z[i]->setFontSize(static_cast<int>(std::lround(kZSmall + (kZLarge - kZSmall) * phase)));
  }
}

float SleepScene::veilAlpha(float t, float dark) {
  if (t < kFade) return 255 * (1 - t / kFade);
  if (t > dark - kFade) return 255 * std::min(1.0f, (t - (dark - kFade)) / kFade);
  return 0;
}

}  // namespace dl
