// The headless sound's record of plays: in order, and bounded for a game nobody reads it from.
#include "platform/headless/headless.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dl {
namespace {

// Each play is named by its number, so the test can tell which ones were dropped: with 5 dropped,
// kept[0] must be "s5". The totals cover a record too short to fill, one at exactly twice
// kKeptPlays, and one well past it.
TEST(RecordingSound, KeepsTheLatestPlaysInOrderAndCountsTheOlderOnesItDrops) {
  for (std::size_t total : {std::size_t{3}, RecordingSound::kKeptPlays * 2, RecordingSound::kKeptPlays * 5 + 7}) {
    RecordingSound sound;
    for (std::size_t i = 0; i < total; ++i) sound.play("s" + std::to_string(i));
    const std::vector<std::string>& kept = sound.played;
    EXPECT_EQ(sound.dropped + kept.size(), total) << total;
    EXPECT_GE(kept.size(), std::min(total, RecordingSound::kKeptPlays)) << total;
    EXPECT_LE(kept.size(), 2 * RecordingSound::kKeptPlays) << total;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      ASSERT_EQ(kept[i], "s" + std::to_string(sound.dropped + i)) << total;
    }
    // kept refers to the vector inside sound, which take() must leave empty, so the count is read
    // before the call.
    const std::size_t keptCount = kept.size();
    EXPECT_EQ(sound.take().size(), keptCount) << total;
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(sound.dropped, 0u);
  }
}

}  // namespace
}  // namespace dl
