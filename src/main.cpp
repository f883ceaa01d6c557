// The dalang program: reads the flags, picks the window or the headless services, and plays.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "core/data_table.hpp"
#include "core/saved_fields.hpp"
#include "game/Playthrough.hpp"
#include "platform/common_services.hpp"
#include "platform/save_lock.hpp"
#include "platform/save_move.hpp"
#include "scenario/script.hpp"

#ifdef DALANG_WITH_SDL
#include "platform/sdl/frontend.hpp"
#endif

namespace {

// A scenario is a plain file: a folder, a device or a pipe is refused before anything runs.
bool readScript(const std::string& file, std::string& text) {
  // The error_code form answers false for a missing or unreachable path instead of throwing;
  // neither caller has a try block around this call.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    std::cerr << "dalang: the script " << file << " is not a readable file\n";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  // Inserting an empty buffer sets the stream's fail bit, so an empty file looks like a failed
  // read here. The size tells them apart: 0 bytes is accepted as an empty script, while a file
  // with content, or one whose size cannot be read (file_size then gives its maximum value), is
  // reported.
  if (!(in && ss << in.rdbuf()) && std::filesystem::file_size(file, ec) != 0) {
    std::cerr << "dalang: cannot read the script " << file << "\n";
    return false;
  }
  text = ss.str();
  return true;
}

// Gives the program's exit code: 2 when the script cannot be read, 1 when the folder is locked or
// the game cannot start, otherwise whatever runScript returns.
int runHeadless(const std::string& data, const std::string& save, const std::string& script, unsigned seed,
                const std::string& record) {
  std::string text;
  if (!readScript(script, text)) return 2;
  // A folder another copy plays in is not written: the second copy says so and stops.
  std::unique_ptr<dl::SaveFolderLock> lock;
  // With no save folder named there is nothing to lock. The lock is declared outside the try
  // block, so it outlives the game and is still held while the handlers below look for a backup.
  if (!save.empty()) {
    lock = std::make_unique<dl::SaveFolderLock>(save);
    if (!lock->held()) {
      std::cerr << "dalang: " << lock->why() << "\n";
      if (lock->busy()) std::cerr << dl::alreadyOpenMessage(save) << "\n";
      return 1;
    }
  }
  try {
    dl::PlaythroughOptions o;
    o.dataDir = data;
    o.saveDir = save;
    o.seed = seed;
    o.recordTo = record;
    dl::Playthrough game(o);
    // A failed load of the game's data does not arrive as an exception here; it has to be asked
    // for before the script runs.
    if (!game.app().loadError().empty()) {
      std::cerr << "dalang: " << game.app().loadError() << "\n";
      return 1;
    }
    return dl::runScript(game, text, std::cout, std::cerr);
  } catch (const dl::PrefError& e) {
    std::cerr << "dalang: " << e.what() << "\n";
    // An empty folder name stands for the current directory, so the search for a backup still has
    // a path to work from.
    const std::string backup = dl::latestGoodBackup(dl::saveFileIn(save.empty() ? "." : save));
    // Only a damaged save gets the hint, and only when a backup was found; other causes print just
    // the error.
    if (e.cause == dl::PrefError::Cause::Damaged && !backup.empty()) {
      std::cerr << "dalang: the newest sound backup is " << backup << "; go on from it with --import-save " << backup
                << "\n";
    }
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "dalang: " << e.what() << "\n";
    return 1;
  }
}

// The values an imported save may hold; the power levels are the rows of the shipped table
// (without it, the load brings the level within reach at the next start).
dl::SaveShape importShape(const std::string& dataDir) {
  // INT32_MAX means no limit on the power level. It stays when the table cannot be read or has no
  // rows, since a limit of 0 would leave no level to hold; a table of 12 rows gives 12.
  std::int32_t levels = INT32_MAX;
  if (auto text = dl::readDataFile(dataDir + "/power_data.csv")) {
    dl::DataTable power;
    power.parse(*text);
    if (power.rowCount() > 0) levels = power.rowCount();
  }
  return dl::saveShape(levels);
}

// Moves a game between machines: the export is the portable file, the import builds a clean
// save from a file's keys; both hold the folder's lock, so a running game is never replaced.
int moveSave(const std::string& folder, const std::string& dataDir, const std::string& exportTo,
             const std::string& importFrom) {
  const std::string save = dl::saveFileIn(folder);
  dl::SaveFolderLock lock(folder);
  if (!lock.held()) {
    // When both flags are given this says "imported", as only the import name is looked at.
    std::cerr << "dalang: " << lock.why() << "; nothing was " << (importFrom.empty() ? "exported" : "imported") << "\n";
    return 1;
  }
  try {
    // With both flags the export runs first, so the portable file holds the game as it was before
    // the import replaces it. If the export throws, the import is not reached and the save stays.
    if (!exportTo.empty()) {
      dl::exportPortable(save, exportTo);
      std::cout << "dalang: the save " << save << " was written to " << exportTo << " as a portable file\n";
    }
    if (!importFrom.empty()) {
      const dl::CleanSave clean = dl::importAny(importFrom, save, importShape(dataDir));
      for (const std::string& note : clean.notes) std::cerr << "dalang: " << importFrom << ": " << note << "\n";
      std::cout << "dalang: the save " << save << " was built from the " << clean.values.size() << " keys of "
                << importFrom << "; the one it replaced is kept as " << save << ".replaced\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "dalang: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

#ifdef DALANG_WITH_SDL
// The window's game: the real rules on the window's services, scripts in the scenario language.
dl::GameHooks windowHooks(const dl::WindowOptions& w) {
  dl::GameHooks hooks;
  // The game gets only a raw pointer to this transfer. The make function's captured shared_ptr
  // keeps it alive, so a copy of that function must outlast the game it built.
  auto transfer = std::make_shared<dl::FolderTransfer>(w.saveDir);
  // The options are captured by value, because w is a reference that may be gone by the time the
  // window calls this.
  hooks.make = [w, transfer](const dl::WindowServices& s) {
    dl::PlaythroughOptions go;
    go.dataDir = w.dataDir;
    go.saveDir = w.saveDir;
    go.seed = w.seed;
    go.runLoading = false;  // the window runs the loading frames itself
    go.soundOut = s.sound;
    go.calendar = s.calendar;
    go.browser = s.browser;
    go.log = s.log;
    go.platform = s.platform;
    go.ads = s.ads;
    go.transfer = transfer.get();
    go.recordTo = w.record;
    go.flightRecorder = true;
    auto game = std::make_unique<dl::Playthrough>(go);
    // The callback holds a bare pointer to the game just built, so it must not be called once that
    // game is destroyed. Each further call of make points it at the newer game.
    transfer->onReplace = [g = game.get()](const std::string& file) { g->replaceSave(file); };
    return game;
  };
  hooks.listener = [](dl::DrivenGame& game) -> dl::InputListener* {
    // The cast relies on make above, which builds nothing but Playthrough objects; a hook that
    // made another kind of DrivenGame would break it here and in runLine.
    return static_cast<dl::Playthrough&>(game).recorder();
  };
  hooks.runLine = [](dl::DrivenGame& game, const std::string& line) {
    std::vector<std::string> words = dl::tokenize(line);
    // A line that yields no words is skipped, so runCommand can count on a first word.
    if (!words.empty()) dl::runCommand(static_cast<dl::Playthrough&>(game), words, std::cout);
  };
  return hooks;
}

int openWindow(dl::WindowOptions w) {
  try {
    dl::Settings settings = dl::readSettings(w.dataDir);
    // The review address comes first and the store addresses follow in the order the settings list
    // them.
    w.addresses = {settings.review_url};
    w.addresses.insert(w.addresses.end(), settings.store_urls.begin(), settings.store_urls.end());
    w.adsEnabled = settings.ads_enabled;
  } catch (const std::exception& e) {
    std::cerr << "dalang: " << e.what() << "\n";
    return 1;
  }
  // The hooks copy w, so it must be filled in completely before this call.
  return dl::runWindow(w, windowHooks(w));
}
#endif

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"大朗 (dalang): a game about making ends meet"};
  bool headless = false;
  std::string data, save, script, font, window = "450x800", screenshot, record;
  bool fullscreen = false;
  unsigned seed = 0;
  int quitAfter = -1;
  std::string exportTo, importFrom;
  cli.add_flag("--headless", headless, "play without a window (needs --script)");
  cli.add_option("--export-save", exportTo, "write the game as one portable file (the page imports it too) and exit");
  cli.add_option("--import-save", importFrom,
                 "build a new save from the keys of this file (a portable save, its code, or an older database "
                 "export) and exit");
  cli.add_option("--data", data, "the game's data folder");
  cli.add_option("--save", save, "the folder that holds the save");
  cli.add_option("--script", script, "a scenario file to play");
  cli.add_option("--record", record, "write what is played to this file as a scenario that replays it");
  cli.add_option("--seed", seed, "seed of the random draws that no script gave");
  cli.add_option("--font", font, "a font file with Chinese characters");
  cli.add_option("--window", window, "window size as WxH");
  cli.add_flag("--fullscreen", fullscreen, "start in full screen");
  cli.add_option("--screenshot", screenshot, "write the window's picture to this PNG after the script");
  cli.add_option("--quit-after", quitAfter, "close the window this many ms after the first game frame (timing)");
  // On a bad flag or a request for help this macro returns from main with the parser's exit code,
  // so nothing below runs.
  CLI11_PARSE(cli, argc, argv);

  if (data.empty()) data = dl::findDataDir(argv[0]);
  // Moving a save comes before everything about playing: with either flag set, --headless,
  // --script and --seed have no effect.
  if (!exportTo.empty() || !importFrom.empty()) {
    return moveSave(save.empty() ? dl::defaultSaveFolder() : save, data, exportTo, importFrom);
  }
  // Zero stands for "no seed given", so --seed 0 also draws a random one, while --seed 7 stays 7.
  // It is settled before the branch so both ways of playing get it.
  if (seed == 0) seed = static_cast<unsigned>(std::random_device{}());
  // This branch returns before the default save folder is filled in, so a headless run without
  // --save passes an empty folder on and takes no lock.
  if (headless) {
    if (script.empty()) {
      std::cerr << "dalang: --headless needs --script FILE\n";
      return 2;
    }
    return runHeadless(data, save, script, seed, record);
  }
  if (save.empty()) save = dl::defaultSaveFolder();
  // The text read here is thrown away; the window is given the path. Reading it now reports a bad
  // script on the terminal before any window opens.
  std::string ignored;
  if (!script.empty() && !readScript(script, ignored)) return 2;
#ifdef DALANG_WITH_SDL
  dl::WindowOptions w;
  w.dataDir = data;
  w.saveDir = save;
  w.script = script;
  w.font = font;
  w.window = window;
  w.fullscreen = fullscreen;
  w.screenshot = screenshot;
  w.seed = seed;
  w.quitAfterMs = quitAfter;
  w.record = record;
  return openWindow(w);
#else
  // Without SDL the run still passes the script check above, then ends with 2, the code used for a
  // missing --script too.
  std::cerr << "dalang: this build has no window; use --headless --script FILE\n";
  return 2;
#endif
}
