// The step batching every store shares, the store kept in memory, and where saves live.
#include "platform/prefs.hpp"

#include <cstdlib>

namespace dl {
// --- the step batching every store shares

std::int32_t PrefStore::get(const std::string& key, std::int32_t fallback) {
  for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
    if (it->first == key) return it->second;
  }
  std::int32_t value = fallback;
  return load(key, value) ? value : fallback;
}

void PrefStore::set(const std::string& key, std::int32_t value) {
  if (steps_) {
    pending_.emplace_back(key, value);
    return;
  }
  store(StoreBatch{{{key, value}}, {}, false});
  ++commits_;
}

void PrefStore::setMany(const std::vector<std::pair<std::string, std::int32_t>>& values) {
  if (steps_) {
    pending_.insert(pending_.end(), values.begin(), values.end());
    return;
  }
  if (values.empty()) return;
  store(StoreBatch{values, {}, false});
  ++commits_;
}

void PrefStore::addHistory(const HistoryRow& row) {
  if (steps_) {
    pendingHistory_.push_back(row);
    return;
  }
  store(StoreBatch{{}, {row}, false});
  ++commits_;
}

void PrefStore::clearHistory() {
  if (steps_) {
    pendingHistory_.clear();
    pendingClear_ = true;
    return;
  }
  store(StoreBatch{{}, {}, true});
  ++commits_;
}

std::vector<HistoryRow> PrefStore::history() {
  std::map<std::int32_t, HistoryRow> byDay;
  if (!pendingClear_) {
    for (const HistoryRow& r : loadHistory()) byDay[r.day] = r;
  }
  for (const HistoryRow& r : pendingHistory_) byDay[r.day] = r;
  std::vector<HistoryRow> out;
  out.reserve(byDay.size());
  for (auto& [day, row] : byDay) out.push_back(row);
  return out;
}

std::map<std::string, std::int32_t> PrefStore::all() {
  std::map<std::string, std::int32_t> out = loadAll();
  for (auto& [k, v] : pending_) out[k] = v;
  return out;
}

void PrefStore::commit() {
  if (!waiting()) return;
  // Only the last write of each key goes to disk.
  std::map<std::string, std::int32_t> last;
  for (auto& [k, v] : pending_) last[k] = v;
  store(StoreBatch{{last.begin(), last.end()}, pendingHistory_, pendingClear_});
  pending_.clear();
  pendingHistory_.clear();
  pendingClear_ = false;
  ++commits_;
}

bool MemoryPrefStore::load(const std::string& key, std::int32_t& value) {
  auto it = values_.find(key);
  if (it == values_.end()) return false;
  value = it->second;
  return true;
}

// Nothing here can fail half-way, so a step's writes land together as on disk.
void MemoryPrefStore::store(const StoreBatch& batch) {
  for (const auto& [key, value] : batch.values) values_[key] = value;
  if (batch.clearHistory) history_.clear();
  for (const HistoryRow& row : batch.history) history_[row.day] = row;
}

std::map<std::string, std::int32_t> MemoryPrefStore::loadAll() {
  return {values_.begin(), values_.end()};
}

std::vector<HistoryRow> MemoryPrefStore::loadHistory() {
  std::vector<HistoryRow> out;
  out.reserve(history_.size());
  for (auto& [day, row] : history_) out.push_back(row);
  return out;
}

std::string defaultSaveFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/dalang";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/dalang";
  return "dalang-save";
}

std::string saveFileIn(const std::string& folder) {
  return folder + "/save.db";
}

}  // namespace dl
