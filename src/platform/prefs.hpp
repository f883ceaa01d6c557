// The persistent store of integers by key: written at once, or a step at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dl {

// A save that cannot be opened or written; the message names the file.
class PrefError : public std::runtime_error {
 public:
  // What a player can do something about: free the disk, make the folder writable.
  enum class Cause { Other, DiskFull, ReadOnly, NotOurs, Damaged };
  explicit PrefError(const std::string& what, Cause cause = Cause::Other) : std::runtime_error(what), cause(cause) {}
  Cause cause;
};

// The figures of one day as the night that ends it finds them.
struct HistoryRow {
  std::int32_t day = 0;
  std::int32_t savings = 0;
  std::int32_t mortgage = 0;
  bool operator==(const HistoryRow&) const = default;
};

// What one transaction stores: keys (the last write of each), the days' rows to add, and
// whether the rows kept so far go first (a new game).
struct StoreBatch {
  std::vector<std::pair<std::string, std::int32_t>> values;
  std::vector<HistoryRow> history;
  bool clearHistory = false;
};

class PrefStore {
 public:
  virtual ~PrefStore() = default;
  // A value waiting in the open step wins over the stored one: a rule reads its own writes.
  std::int32_t get(const std::string& key, std::int32_t fallback);
  void set(const std::string& key, std::int32_t value);
  // All of them or none: a crash in the middle leaves the old values.
  void setMany(const std::vector<std::pair<std::string, std::int32_t>>& values);
  std::map<std::string, std::int32_t> all();

  // The days' record, kept beside the keys and batched with them: a row added in a step is
  // stored in that step's transaction. A later row of the same day replaces the earlier.
  void addHistory(const HistoryRow& row);
  void clearHistory();
  // Every row, stored or waiting, by day.
  std::vector<HistoryRow> history();

  // While steps are on, writes wait in memory and commit() stores them in one transaction, so
  // a kill leaves the state before or after a step, never between two of its keys.
  void setSteps(bool on) { steps_ = on; }
  // Stores what waits, all or nothing; a step that wrote nothing stores nothing. On failure
  // (full disk, read-only folder) it throws PrefError and the writes keep waiting.
  void commit();
  bool waiting() const { return !pending_.empty() || !pendingHistory_.empty() || pendingClear_; }
  // Transactions that stored something, since the store was opened.
  int commits() const { return commits_; }
  // Asks for a copy of the save once the writes now waiting are stored (after each night).
  void requestBackup() { backupDue_ = true; }
  bool backupDue() const { return backupDue_ && !waiting(); }
  // Takes the copy; a failure throws PrefError and leaves the save as it is.
  void backup() {
    backupDue_ = false;
    takeBackup();
  }
  // Keys whose stored value is no whole number; they read as the fallback.
  const std::vector<std::string>& unreadable() const { return unreadable_; }

 protected:
  virtual bool load(const std::string& key, std::int32_t& value) = 0;
  virtual void store(const StoreBatch& batch) = 0;  // one transaction
  virtual std::map<std::string, std::int32_t> loadAll() = 0;
  virtual std::vector<HistoryRow> loadHistory() = 0;  // by day
  virtual void takeBackup() {}
  std::vector<std::string> unreadable_;

 private:
  bool steps_ = false;
  bool backupDue_ = false;
  std::vector<std::pair<std::string, std::int32_t>> pending_;  // in order; the last write of a key wins
  std::vector<HistoryRow> pendingHistory_;
  bool pendingClear_ = false;
  int commits_ = 0;
};

class SqlitePrefStore : public PrefStore {
 public:
  // Opens or creates the save; throws PrefError for a file that is not a save of this game.
  explicit SqlitePrefStore(const std::string& file);
  ~SqlitePrefStore() override;
  SqlitePrefStore(const SqlitePrefStore&) = delete;
  SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

  const std::string& file() const { return file_; }
  bool integrityOk();

  static constexpr std::int32_t kApplicationId = 0x44414C47;  // "DALG"

 protected:
  bool load(const std::string& key, std::int32_t& value) override;
  void store(const StoreBatch& batch) override;
  std::map<std::string, std::int32_t> loadAll() override;
  std::vector<HistoryRow> loadHistory() override;
  void takeBackup() override;

 private:
  void open();
  void createAnew();
  void checkIntact();
  bool unfinishedNewSave();
  void exec(const char* sql);
  [[noreturn]] void fail(const std::string& what);
  void checkIsOurSave();
  void writeOne(const std::string& key, std::int32_t value);
  void writeRow(const HistoryRow& row);

  std::string file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* row_ = nullptr;
};

// The same store and transactions kept in memory, for the simulator: no disk flush bounds how
// fast a game can be played, and a batch leaves no files behind.
class MemoryPrefStore : public PrefStore {
 public:
  struct Contents {
    std::unordered_map<std::string, std::int32_t> values;
    std::map<std::int32_t, HistoryRow> history;
  };
  MemoryPrefStore() : kept_(std::make_shared<Contents>()) {}
  // A store over what an earlier one kept: a restart finds the save as the last step left it.
  explicit MemoryPrefStore(std::shared_ptr<Contents> kept) : kept_(std::move(kept)) {}
  const std::unordered_map<std::string, std::int32_t>& values() const { return kept_->values; }

 protected:
  bool load(const std::string& key, std::int32_t& value) override;
  void store(const StoreBatch& batch) override;
  std::map<std::string, std::int32_t> loadAll() override;
  std::vector<HistoryRow> loadHistory() override;

 private:
  std::shared_ptr<Contents> kept_;
};

// Where saves live: the given folder, else $XDG_DATA_HOME/dalang, else ~/.local/share/dalang.
std::string defaultSaveFolder();
std::string saveFileIn(const std::string& folder);

// The rolling copies beside a save, newest first: "save.db.1", "save.db.2", "save.db.3".
inline constexpr int kBackups = 3;
std::string backupFile(const std::string& save, int n);
// The newest copy that is a sound save of this game, or "" when there is none.
std::string latestGoodBackup(const std::string& save);
// Puts that copy in the save's place; the damaged save is kept beside it as "save.db.damaged".
void restoreLatestBackup(const std::string& save);
// Copies the save to dest, complete or not at all; throws PrefError naming what failed.
void exportSave(const std::string& save, const std::string& dest);
// Replaces the save by src once src is known to be a sound save of this game and has been
// copied in whole; the current save is untouched until then.
void importSave(const std::string& src, const std::string& save);

}  // namespace dl
