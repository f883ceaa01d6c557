// The save in the browser: IndexedDB, read whole before the game starts, one transaction a step.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/prefs.hpp"

namespace dl::web {

// Each store reads the values the page loaded (and every batch written since); a commit hands
// its batch to the page, which writes it in one IndexedDB transaction. A transaction that
// failed is reported by the next commit as a PrefError, and its batch is written again with it.
class IdbPrefStore : public PrefStore {
 public:
  IdbPrefStore();

 protected:
  bool load(const std::string& key, std::int32_t& value) override;
  void store(const StoreBatch& batch) override;
  std::map<std::string, std::int32_t> loadAll() override;
  std::vector<HistoryRow> loadHistory() override;

 private:
  std::unordered_map<std::string, std::int32_t> values_;
  std::int32_t generation_ = 0;  // of the days' record; a new game takes the next
};

// The batch as the page reads it: "key=value" lines.
std::string batchText(const std::vector<std::pair<std::string, std::int32_t>>& values);
// The page's loaded save, same form; lines that are not key=whole number are left out and
// their keys returned in bad.
std::unordered_map<std::string, std::int32_t> parseBatch(const std::string& text, std::vector<std::string>& bad);

}  // namespace dl::web
