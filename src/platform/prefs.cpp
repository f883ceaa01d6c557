// The step batching every store shares, the store kept in memory, and where saves live.
#include "platform/prefs.hpp"

#include <algorithm>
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

namespace {

using Writes = std::vector<std::pair<std::string, std::int32_t>>;

// The last of each run of one key, in the order given.
Writes lastOfEachKey(const Writes& writes, const std::size_t* order, std::size_t count) {
  Writes last;
  last.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const bool overwritten = i + 1 < count && writes[order[i + 1]].first == writes[order[i]].first;
    if (!overwritten) last.push_back(writes[order[i]]);
  }
  return last;
}

// Only the last write of each key goes to disk, in key order: the writes sorted by key, stable so
// a key's writes keep their order, and the last of each run of one key taken. A step's few writes
// are sorted in place on the stack, the many of a setMany with the library's stable sort.
Writes lastWrites(const Writes& writes) {
  constexpr std::size_t kFew = 32;
  if (writes.size() <= kFew) {
    std::size_t order[kFew];
    for (std::size_t i = 0; i < writes.size(); ++i) {
      std::size_t at = i;
      for (; at > 0 && writes[i].first < writes[order[at - 1]].first; --at) order[at] = order[at - 1];
      order[at] = i;
    }
    return lastOfEachKey(writes, order, writes.size());
  }
  std::vector<std::size_t> order(writes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return writes[a].first < writes[b].first; });
  return lastOfEachKey(writes, order.data(), order.size());
}

}  // namespace

void PrefStore::commit() {
  if (!waiting()) return;
  store(StoreBatch{lastWrites(pending_), pendingHistory_, pendingClear_});
  pending_.clear();
  pendingHistory_.clear();
  pendingClear_ = false;
  ++commits_;
}

bool MemoryPrefStore::load(const std::string& key, std::int32_t& value) {
  auto it = kept_->values.find(key);
  if (it == kept_->values.end()) return false;
  value = it->second;
  return true;
}

// Nothing here can fail half-way, so a step's writes land together as on disk.
void MemoryPrefStore::store(const StoreBatch& batch) {
  for (const auto& [key, value] : batch.values) kept_->values[key] = value;
  if (batch.clearHistory) kept_->history.clear();
  for (const HistoryRow& row : batch.history) kept_->history[row.day] = row;
}

std::map<std::string, std::int32_t> MemoryPrefStore::loadAll() {
  return {kept_->values.begin(), kept_->values.end()};
}

std::vector<HistoryRow> MemoryPrefStore::loadHistory() {
  std::vector<HistoryRow> out;
  out.reserve(kept_->history.size());
  for (auto& [day, row] : kept_->history) out.push_back(row);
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
