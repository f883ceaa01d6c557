// The save in IndexedDB, through the page's script, which holds the database open.
#include "platform/web/idb_prefs.hpp"

#include <emscripten.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace dl::web {

namespace {

// The values loaded before start plus every batch since, as "key=value" lines; the caller frees.
EM_JS(char*, js_save_values, (), { return allocateUTF8(DalangWeb.saveText()); });
// Queues the batch in one transaction; returns the error of an earlier failed one, or "".
EM_JS(char*, js_save_write, (const char* batch), { return allocateUTF8(DalangWeb.saveWrite(UTF8ToString(batch))); });

// Takes ownership of a string allocated by the page's script: copies it, then frees it. A null
// pointer gives an empty string.
std::string taken(char* s) {
  std::string out = s ? s : "";
  std::free(s);
  return out;
}

// Accepts a number only if it fills the string and fits 32 bits, so "12a" and "3000000000" fail
// and leave out unchanged. errno is reset first because strtoll() sets it on overflow but does not
// clear it.
bool wholeNumber(const std::string& s, std::int32_t& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

// The days' record lives among the keys: "~history.<generation>.<day>.s|m". A new game starts
// a new generation, so clearing the record is one key in the same transaction.
const std::string kHistory = "~history.";
const std::string kGeneration = kHistory + "gen";

// Generation 2, day 15 and 's' give "~history.2.15.s", the form loadHistory() takes apart.
std::string rowKey(std::int32_t generation, std::int32_t day, char which) {
  return kHistory + std::to_string(generation) + "." + std::to_string(day) + "." + which;
}

}  // namespace

std::string batchText(const std::vector<std::pair<std::string, std::int32_t>>& values) {
  std::string out;
  for (const auto& [key, value] : values) out += key + "=" + std::to_string(value) + "\n";
  return out;
}

std::unordered_map<std::string, std::int32_t> parseBatch(const std::string& text, std::vector<std::string>& bad) {
  std::unordered_map<std::string, std::int32_t> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Splitting at the last '=' lets a key contain one: "a=b=5" is key "a=b" with value 5. Lines
    // without a key are skipped, a repeated key keeps its last readable value, and keys with
    // unreadable values go to bad.
    const std::size_t eq = line.rfind('=');
    if (eq == std::string::npos || eq == 0) continue;
    std::int32_t v = 0;
    if (wholeNumber(line.substr(eq + 1), v)) {
      out[line.substr(0, eq)] = v;
    } else {
      bad.push_back(line.substr(0, eq));
    }
  }
  return out;
}

IdbPrefStore::IdbPrefStore() {
  values_ = parseBatch(taken(js_save_values()), unreadable_);
  if (auto it = values_.find(kGeneration); it != values_.end()) generation_ = it->second;
}

bool IdbPrefStore::load(const std::string& key, std::int32_t& value) {
  auto it = values_.find(key);
  if (it == values_.end()) return false;
  value = it->second;
  return true;
}

void IdbPrefStore::store(const StoreBatch& batch) {
  std::vector<std::pair<std::string, std::int32_t>> values = batch.values;
  // The number goes up before the rows are named, so history in the same batch belongs to the new
  // generation. Older rows stay stored but no longer match the prefix in loadHistory().
  if (batch.clearHistory) values.emplace_back(kGeneration, ++generation_);
  for (const HistoryRow& row : batch.history) {
    values.emplace_back(rowKey(generation_, row.day, 's'), row.savings);
    values.emplace_back(rowKey(generation_, row.day, 'm'), row.mortgage);
  }
  const std::string failed = taken(js_save_write(batchText(values).c_str()));
  // Memory is updated before any throw, so load() returns the new values for the rest of the
  // session even when the browser reports a failure.
  for (const auto& [key, value] : values) values_[key] = value;
  if (!failed.empty()) {
    const bool full = failed.find("Quota") != std::string::npos;
    throw PrefError("the browser's storage did not keep the save: " + failed,
                    full ? PrefError::Cause::DiskFull : PrefError::Cause::Other);
  }
}

std::map<std::string, std::int32_t> IdbPrefStore::loadAll() {
  std::map<std::string, std::int32_t> out;
  for (const auto& [key, value] : values_) {
    // Leaves out the day rows and the generation key, which share the prefix.
    if (key.compare(0, kHistory.size(), kHistory) != 0) out[key] = value;
  }
  return out;
}

std::vector<HistoryRow> IdbPrefStore::loadHistory() {
  // The closing dot keeps generation 1 from matching the rows of generation 12.
  const std::string prefix = kHistory + std::to_string(generation_) + ".";
  std::map<std::int32_t, HistoryRow> byDay;
  for (const auto& [key, value] : values_) {
    // The shortest valid remainder is three characters, such as "5.s", which also keeps the size()
    // - 2 below from wrapping around.
    if (key.size() < prefix.size() + 3 || key.compare(0, prefix.size(), prefix) != 0) continue;
    std::int32_t day = 0;
    const std::string rest = key.substr(prefix.size());
    if (!wholeNumber(rest.substr(0, rest.size() - 2), day) || rest[rest.size() - 2] != '.') continue;
    // The 's' and 'm' keys of a day arrive in no set order and meet in one row here. The ordered
    // map then returns the days ascending.
    HistoryRow& row = byDay[day];
    row.day = day;
    (rest.back() == 's' ? row.savings : row.mortgage) = value;
  }
  std::vector<HistoryRow> out;
  for (const auto& [day, row] : byDay) out.push_back(row);
  return out;
}

}  // namespace dl::web
