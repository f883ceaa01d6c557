// What thirty nights cost the disk: the syncs each night makes (counted by a file layer under
// SQLite's own) and the largest size the journal reaches.
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "harness.hpp"
#include "scenario/script.hpp"

namespace dl {
namespace {

using test::GameFixture;
namespace fs = std::filesystem;

// SQLite's default file layer with every file's sync counted.
struct CountingVfs {
  // Static, like the rest of the state here, because SQLite calls plain function pointers that
  // carry no CountingVfs object.
  static inline sqlite3_vfs* real = nullptr;
  static inline sqlite3_vfs vfs{};
  static inline sqlite3_io_methods methods{};
  // Runs on without a reset; a night's cost is the difference between two readings.
  static inline int syncs = 0;

  // base has to stay first: SQLite hands back a sqlite3_file pointer, and the casts to File rely
  // on both having the same address.
  struct File {
    sqlite3_file base;
    sqlite3_file* inner;  // lies right after this struct
  };
  static sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }

  // The real layer opens its own file in the space behind File. When it leaves its methods null,
  // base gets null too, since SQLite calls xClose on a file whose methods are set, even after a
  // failed open.
  static int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out) {
    File* file = reinterpret_cast<File*>(f);
    file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = real->xOpen(real, name, file->inner, flags, out);
    file->base.pMethods = file->inner->pMethods ? &methods : nullptr;
    return rc;
  }
  // Counts the call before passing it on, whichever file it is for and whether or not it succeeds.
  static int sync(sqlite3_file* f, int flags) {
    ++syncs;
    return inner(f)->pMethods->xSync(inner(f), flags);
  }

  // Starts from a copy of the default layer, so deleting files, random bytes and the clock stay
  // the real ones; only the name, the file size and xOpen are replaced before the copy is
  // registered.
  CountingVfs() {
    real = sqlite3_vfs_find(nullptr);
    vfs = *real;
    vfs.zName = "counting";
    // SQLite allocates this many bytes per open file, so it must hold both structs: with a 16-byte
    // File and a real size of 120, 136 bytes.
    vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    vfs.xOpen = open;
    // Version 3 tells SQLite that the shared-memory and fetch methods below may be called; the
    // write-ahead journal needs the former. They forward without a check, so the real layer must
    // have them too.
    methods.iVersion = 3;
    methods.xClose = [](sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); };
    methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
      return inner(f)->pMethods->xRead(inner(f), b, n, o);
    };
    methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
      return inner(f)->pMethods->xWrite(inner(f), b, n, o);
    };
    methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return inner(f)->pMethods->xTruncate(inner(f), n); };
    methods.xSync = sync;
    methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return inner(f)->pMethods->xFileSize(inner(f), n); };
    methods.xLock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); };
    methods.xUnlock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); };
    methods.xCheckReservedLock = [](sqlite3_file* f, int* r) {
      return inner(f)->pMethods->xCheckReservedLock(inner(f), r);
    };
    methods.xFileControl = [](sqlite3_file* f, int op, void* a) {
      return inner(f)->pMethods->xFileControl(inner(f), op, a);
    };
    methods.xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); };
    methods.xDeviceCharacteristics = [](sqlite3_file* f) {
      return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
    };
    methods.xShmMap = [](sqlite3_file* f, int i, int n, int w, void volatile** p) {
      return inner(f)->pMethods->xShmMap(inner(f), i, n, w, p);
    };
    methods.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
      return inner(f)->pMethods->xShmLock(inner(f), o, n, fl);
    };
    methods.xShmBarrier = [](sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); };
    methods.xShmUnmap = [](sqlite3_file* f, int d) { return inner(f)->pMethods->xShmUnmap(inner(f), d); };
    methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
      return inner(f)->pMethods->xFetch(inner(f), o, n, p);
    };
    methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
      return inner(f)->pMethods->xUnfetch(inner(f), o, p);
    };
    // The 1 makes this the default layer, which a database opened without naming a layer then
    // uses.
    sqlite3_vfs_register(&vfs, 1);
  }
  // Makes the real layer the default again for later tests. Files still open keep working, because
  // the tables they point to are static.
  ~CountingVfs() {
    sqlite3_vfs_unregister(&vfs);
    sqlite3_vfs_register(real, 1);
  }
};

// A journal that does not exist yet counts as 0 instead of throwing.
std::uintmax_t sizeOrZero(const std::string& file) {
  std::error_code ec;
  const std::uintmax_t n = fs::file_size(file, ec);
  return ec ? 0 : n;
}

struct NightSyncs : GameFixture {};

TEST_F(NightSyncs, EachOfThirtyNightsSyncsAtMostFiveTimesAndTheJournalStaysUnder64KB) {
  // Has to come before start, or the save could be opened through the real layer and its syncs
  // missed.
  CountingVfs counting;
  PlaythroughOptions o;
  o.boot = false;
  Playthrough& g = start(o);
  std::ifstream in(std::string(DALANG_SCENARIOS) + "/history_thirty_nights.txt");
  std::vector<int> perNight;
  std::uintmax_t largestJournal = 0;
  int atSleep = -1;
  std::ostringstream out;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> words = tokenize(line);
    // A night runs from its sleep press to the next night's heading: 12 syncs at the press and 15
    // at the heading give 3. The first heading finds atSleep at -1 and adds nothing. Tested before
    // the empty-words check, so a heading without words still closes its night.
    if (line.rfind("# --- night", 0) == 0 && atSleep >= 0) {
      perNight.push_back(CountingVfs::syncs - atSleep);
      atSleep = -1;
    }
    if (words.empty()) continue;
    // Read before the command runs, so that the press's own syncs belong to the night.
    if (line == "press ui_sleep/btn_sleep1") atSleep = CountingVfs::syncs;
    runCommand(g, words, out);
    largestJournal = std::max(largestJournal, sizeOrZero(g.saveFile() + "-wal"));
  }
  // Ends the last step before the final reading; no heading follows the last night, so the next
  // line closes it.
  g.endStep();
  if (atSleep >= 0) perNight.push_back(CountingVfs::syncs - atSleep);
  ASSERT_EQ(perNight.size(), 30u) << out.str();
  EXPECT_EQ(g.pref("game_day_num"), 30);
  for (std::size_t n = 0; n < perNight.size(); ++n) EXPECT_LE(perNight[n], 5) << "night " << n + 1;
  // A counter that SQLite never reached would pass the limit of 5 with zeros.
  EXPECT_GT(*std::max_element(perNight.begin(), perNight.end()), 0) << "the nights reach the disk";
  EXPECT_LT(largestJournal, 64u * 1024u);
  // Sorted only now, because the check above names nights by their position. Of 30 values, index
  // 15 is the upper of the two middle ones.
  std::sort(perNight.begin(), perNight.end());
  std::cout << "syncs per night: median " << perNight[perNight.size() / 2] << ", most " << perNight.back()
            << "; the journal's largest size " << largestJournal << " bytes\n";
  RecordProperty("syncs_per_night_most", perNight.back());
  RecordProperty("journal_largest_bytes", static_cast<int>(largestJournal));
  for (int n = 1; n <= kBackups; ++n) {
    const std::string backup = backupFile(g.saveFile(), n);
    ASSERT_TRUE(fs::exists(backup));
    std::ifstream b(backup, std::ios::binary);
    // Zero-filled, so a backup too short to reach bytes 18 and 19 fails the checks. Those bytes
    // are 1 for a rollback journal and 2 for a write-ahead one.
    char header[20] = {};
    b.read(header, sizeof header);
    EXPECT_EQ(header[18], 1) << backup << " is written without journal state";
    EXPECT_EQ(header[19], 1) << backup;
    EXPECT_FALSE(fs::exists(backup + "-wal"));
    EXPECT_FALSE(fs::exists(backup + "-shm"));
  }
}

}  // namespace
}  // namespace dl
