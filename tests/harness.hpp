// Test harness: the real game on headless services, a temporary save, and data folders a
// test may change; a test fails on a logged error it did not say it expects.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "game/Playthrough.hpp"

namespace dl::test {

// A copy of the shipped data folder in a temporary place, for tests that break or tune a file.
class DataCopy {
 public:
  DataCopy();
  ~DataCopy();
  DataCopy(const DataCopy&) = delete;
  DataCopy& operator=(const DataCopy&) = delete;
  const std::string& dir() const { return dir_; }
  void write(const std::string& file, const std::string& text);
  std::string read(const std::string& file) const;
  void remove(const std::string& file);
  // Rewrites one cell (column c, data row r) of a table.
  void setCell(const std::string& file, int c, int r, const std::string& value);

 private:
  std::string dir_;
};

// The whole of a file; a file that cannot be read fails the test that asks, naming it.
std::string readText(const std::string& file);

// A new empty folder of its own under the temporary folder, so runs at the same time never
// share one; named after what uses it.
std::string freshTempDir(const std::string& what);

// Runs what in a forked child and returns what it returned. asNobody: the child runs as the
// user nobody when the tests run as root (who may read and write anything), so that a file
// or folder without permissions stops it as it stops a player.
std::string inChild(bool asNobody, const std::function<std::string()>& what);
// Lets every user read dir and enter its folders (a data copy the user nobody plays on, whatever
// the umask the checkout was made with).
void openToEveryone(const std::string& dir);

// A game on the shipped data over an in-memory save, as the simulator plays it.
PlaythroughOptions inMemory(unsigned seed = 1);
// A save on a real file in a memory-backed folder of its own (/dev/shm) where the machine has one,
// so long runs of fully synced nights stay quick; elsewhere the fixture's own folder. The caller
// removes a folder it was given (saveDir not empty) when done.
PlaythroughOptions quickSaveFolder(const std::string& name);

// A bare list panel as the list panels' layouts give it: img_frame with its title and two
// closes, and the list's layer ui_step0 holding ui_content0.
std::unique_ptr<Node> bareListPanel(const std::string& name);

// Lines joined with "\r\n", as the data files are written.
std::string crlf(std::initializer_list<std::string> lines);

using Prefs = std::vector<std::pair<std::string, std::int32_t>>;

// One table cell changed for a test: column c of data row r.
struct CellEdit {
  CellEdit(std::string f, int c, int r, std::int32_t v)
      : file(std::move(f)), column(c), row(r), value(std::to_string(v)) {}
  CellEdit(std::string f, int c, int r, std::string v) : file(std::move(f)), column(c), row(r), value(std::move(v)) {}
  std::string file;
  int column;
  int row;
  std::string value;
};

// A list item as the player sees it.
struct ShownItem {
  std::string txt0;
  std::string txt1;
  Color color1;
  std::int32_t kind;
  std::int32_t index;
  float y;
  std::vector<std::string> icons;  // the pictures shown in its ui_icons strip, left to right
};
// The items below a content area, in creation order.
std::vector<ShownItem> shownItems(Playthrough& game, const std::string& contentPath);

// Every saved field by its key ("good_buy_num2"), as the game holds it now.
std::map<std::string, std::int32_t> heldFields(App& app);
// The fields where two such readings differ, as "key: 3 before, 0 after".
std::vector<std::string> fieldChanges(const std::map<std::string, std::int32_t>& before,
                                      const std::map<std::string, std::int32_t>& after);
// Every saved field as a start over the save would load it now: the saved value, or the
// default of a key that is missing.
std::map<std::string, std::int32_t> loadableFields(Playthrough& game);
// Restarts the game over the same save, as a player who quits and comes back; the saved fields
// that came back other than the game held them.
std::vector<std::string> restartChanges(Playthrough& game);

struct GameFixture : ::testing::Test {
  // Boots on the shipped data unless a test calls boot() with its own options first.
  std::unique_ptr<Playthrough> game;
  int expectedErrors = 0;
  // At its end every test finds each saved field as a restart would load it, unless it changed
  // the state or the save behind the rules' back (or plays a save the load brings within reach).
  bool saveMayDiffer = false;

  Playthrough& start(PlaythroughOptions o = {});
  // Starts over a save that already holds these keys (as a player's earlier days left them).
  Playthrough& startWith(const Prefs& prefs, PlaythroughOptions o = {});
  Playthrough& g() { return *game; }
  // Past the opening story, over a save holding prefs, on the shipped data with these cells
  // (and whole files) changed; then opens the menu entry ("ui_live/btn_press2") as a player.
  Playthrough& openActivity(const std::string& entry, const Prefs& prefs = {}, const std::vector<CellEdit>& cells = {},
                            const std::vector<std::pair<std::string, std::string>>& files = {});
  // The same boot without opening anything.
  Playthrough& bootPlaying(const Prefs& prefs = {}, const std::vector<CellEdit>& cells = {},
                           const std::vector<std::pair<std::string, std::string>>& files = {});
  // Presses the main-screen button of the entry's menu, then the entry.
  void openFromMenu(const std::string& entry);
  std::unique_ptr<DataCopy> data;  // made when a test changes data
  void TearDown() override;
};

}  // namespace dl::test
