// The persistent store of integers by key: written at once, or a step at a time.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dl {

// A save that cannot be opened or written; the message names the file.
class PrefError : public std::runtime_error {
 public:
  // What a player can do something about: free the disk, make the folder writable.
  enum class Cause { Other, DiskFull, ReadOnly };
  explicit PrefError(const std::string& what, Cause cause = Cause::Other) : std::runtime_error(what), cause(cause) {}
  Cause cause;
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

  // While steps are on, writes wait in memory and commit() stores them in one transaction, so
  // a kill leaves the state before or after a step, never between two of its keys.
  void setSteps(bool on) { steps_ = on; }
  // Stores what waits, all or nothing; a step that wrote nothing stores nothing. On failure
  // (full disk, read-only folder) it throws PrefError and the writes keep waiting.
  void commit();
  bool waiting() const { return !pending_.empty(); }
  // Transactions that stored something, since the store was opened.
  int commits() const { return commits_; }

 protected:
  virtual bool load(const std::string& key, std::int32_t& value) = 0;
  virtual void store(const std::vector<std::pair<std::string, std::int32_t>>& values) = 0;  // one transaction
  virtual std::map<std::string, std::int32_t> loadAll() = 0;

 private:
  bool steps_ = false;
  std::vector<std::pair<std::string, std::int32_t>> pending_;  // in order; the last write of a key wins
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
  void store(const std::vector<std::pair<std::string, std::int32_t>>& values) override;
  std::map<std::string, std::int32_t> loadAll() override;

 private:
  void open();
  void exec(const char* sql);
  [[noreturn]] void fail(const std::string& what);
  void checkIsOurSave();
  void writeOne(const std::string& key, std::int32_t value);

  std::string file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
};

// Where saves live: the given folder, else $XDG_DATA_HOME/dalang, else ~/.local/share/dalang.
std::string defaultSaveFolder();
std::string saveFileIn(const std::string& folder);

}  // namespace dl
