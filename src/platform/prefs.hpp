// The persistent store of integers by key: every write is committed before it returns.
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
  using std::runtime_error::runtime_error;
};

class PrefStore {
 public:
  virtual ~PrefStore() = default;
  virtual std::int32_t get(const std::string& key, std::int32_t fallback) = 0;
  virtual void set(const std::string& key, std::int32_t value) = 0;
  // All of them or none: a crash in the middle leaves the old values.
  virtual void setMany(const std::vector<std::pair<std::string, std::int32_t>>& values) = 0;
  virtual std::map<std::string, std::int32_t> all() = 0;
};

class SqlitePrefStore : public PrefStore {
 public:
  // Opens or creates the save; throws PrefError for a file that is not a save of this game.
  explicit SqlitePrefStore(const std::string& file);
  ~SqlitePrefStore() override;
  SqlitePrefStore(const SqlitePrefStore&) = delete;
  SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

  std::int32_t get(const std::string& key, std::int32_t fallback) override;
  void set(const std::string& key, std::int32_t value) override;
  void setMany(const std::vector<std::pair<std::string, std::int32_t>>& values) override;
  std::map<std::string, std::int32_t> all() override;

  const std::string& file() const { return file_; }
  bool integrityOk();

  static constexpr std::int32_t kApplicationId = 0x44414C47;  // "DALG"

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
