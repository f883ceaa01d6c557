// The game on a small disk: a folder of 200 KB (a tmpfs the test mounts, as root) holds a game
// of a hundred nights with its journal, backups and flight record, and no write fails; and the
// least room a first start needs, measured.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "harness.hpp"
#include "story/UI_Result.hpp"

namespace dl {
namespace {

using test::GameFixture;
namespace fs = std::filesystem;

// A tmpfs of the given size, unmounted again when done; empty path when none can be mounted.
struct SmallDisk {
  std::string path;
  std::string why;
  explicit SmallDisk(const std::string& size) {
    const std::string dir = test::freshTempDir("small-disk");
    if (::geteuid() != 0) {
      why = "mounting a small disk needs root";
    } else if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, ("size=" + size).c_str()) != 0) {
      why = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
    } else {
      path = dir;
      return;
    }
    fs::remove(dir);
  }
  ~SmallDisk() {
    if (path.empty()) return;
    ::umount2(path.c_str(), MNT_DETACH);
    fs::remove(path);
  }
};

// Sleeps one night through: every step pressed, the animation stepped.
void sleepThrough(Playthrough& g) {
  g.press("btn_main0");
  g.press("ui_sleep/btn_sleep1");
  UI_Result& r = g.app().panel<UI_Result>();
  for (int guard = 0; guard < 400 && g.shown("ui_result"); ++guard) {
    if (r.in_sleeping != 0) {
      g.fixedSteps(10);
    } else {
      g.press("ui_result/btn_result");
    }
  }
  ASSERT_FALSE(g.shown("ui_result"));
}

struct SmallDiskTest : GameFixture {};

TEST_F(SmallDiskTest, AHundredNightsFitIn200KBWithoutAFailedWrite) {
  SmallDisk disk("200k");
  if (disk.path.empty()) GTEST_SKIP() << disk.why;
  PlaythroughOptions o;
  o.saveDir = disk.path;
  o.flightRecorder = true;
  Playthrough& g =
      startWith({{"first_game", 1}, {"total_money", 50000000}, {"car_is_employ", 1}, {"truck_is_employ", 1}}, o);
  std::uintmax_t most = 0;
  for (int night = 1; night <= 100; ++night) {
    sleepThrough(g);
    ASSERT_EQ(g.pref("game_day_num"), night);
    ASSERT_TRUE(g.log.errors.empty()) << "night " << night << ": " << g.log.errors.front();
    ASSERT_FALSE(g.shown("ui_ts_info2")) << "night " << night << ": " << g.text("ui_ts_info2/txt_info");
    std::uintmax_t used = 0;
    for (const auto& e : fs::directory_iterator(disk.path)) used += fs::file_size(e.path());
    most = std::max(most, used);
  }
  std::cout << "a hundred nights: the folder held at most " << most << " bytes\n";
  g.shutdown();
  EXPECT_EQ(SqlitePrefStore(g.saveFile()).get("game_day_num", -1), 100);
}

// A folder that cannot be written when the game starts and can later (a medium remounted): play
// goes on in memory, and what was played is stored once the folder takes writes again.
TEST_F(SmallDiskTest, AFolderThatBecomesWritableGetsWhatWasPlayedInMemory) {
  SmallDisk disk("1m");
  if (disk.path.empty()) GTEST_SKIP() << disk.why;
  PlaythroughOptions o;
  o.saveDir = disk.path;
  { startWith({{"first_game", 1}, {"total_money", 50000}}, o); }
  game.reset();
  ASSERT_EQ(::mount(nullptr, disk.path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  Playthrough& g = start(o);
  ASSERT_TRUE(g.shown("ui_ts_info2"));
  EXPECT_NE(g.text("ui_ts_info2/txt_info").find("存档文件夹不可写"), std::string::npos);
  g.press("ui_ts_info2/btn_ts_ex0");
  sleepThrough(g);
  EXPECT_EQ(g.pref("game_day_num"), 1);
  EXPECT_EQ(SqlitePrefStore(g.saveFile()).get("game_day_num", -1), -1) << "nothing reached the read-only folder";
  ASSERT_EQ(::mount(nullptr, disk.path.c_str(), nullptr, MS_REMOUNT, nullptr), 0) << std::strerror(errno);
  sleepThrough(g);
  EXPECT_EQ(SqlitePrefStore(g.saveFile()).get("game_day_num", -1), 2) << "the night in memory and the next are stored";
  expectedErrors = 1;  // the one report of the read-only folder
}

// The smallest tmpfs, in 4 KB steps, on which a first start plays the opening story and stores its end.
TEST_F(SmallDiskTest, TheLeastRoomAFirstStartNeedsIsMeasured) {
  if (SmallDisk probe("64k"); probe.path.empty()) GTEST_SKIP() << probe.why;
  int least = 0;
  for (int kb = 8; kb <= 256 && least == 0; kb += 4) {
    SmallDisk disk(std::to_string(kb) + "k");
    PlaythroughOptions o;
    o.saveDir = disk.path;
    try {
      Playthrough g(o);
      for (int i = 0; i < 11; ++i) g.press("ui_cg/btn_press");  // the opening story to its end
      if (g.app().loaded() && g.log.errors.empty() && g.pref("first_game") == 1) least = kb;
    } catch (const std::exception&) {
      // too small: the start stopped, or the story's end could not be stored and covered it
    }
  }
  ASSERT_GT(least, 0) << "no first start fitted in 256 KB";
  std::cout << "a first start needs a tmpfs of " << least << " KB\n";
  RecordProperty("first_start_kb", least);
}

}  // namespace
}  // namespace dl
