// Reading the saved game at start and the new-game reset, both from the table of saved fields.
#include <algorithm>
#include <map>

#include "core/App.hpp"
#include "core/saved_fields.hpp"

namespace dl {

namespace {

std::string keyOf(const SavedField& f, std::size_t i) {
  return f.count == 1 ? std::string(f.key) : f.key + std::to_string(i);
}

}  // namespace

void App::set(std::int32_t& field, std::int32_t value) {
  field = value;
  const std::string* key = savedKeyOf(state, field);
  if (!key) {
    services_.log->error("a rule set a field that has no saved key; " + std::to_string(value) + " is not stored");
    return;
  }
  try {
    services_.prefs->set(*key, value);
  } catch (const PrefError& e) {
    // The value stays in play; the player keeps the game and the log says what failed.
    services_.log->error(e.what());
  }
}

// The day's figures go into the record with the step that ends the day.
void App::recordDay(std::int32_t day) {
  try {
    services_.prefs->addHistory({day, state.total_money, state.total_loan_num});
  } catch (const PrefError& e) {
    services_.log->error(e.what());
  }
}

std::vector<HistoryRow> App::history() {
  try {
    return services_.prefs->history();
  } catch (const PrefError& e) {
    services_.log->error(e.what());
    return {};
  }
}

// Logged and shown once a run of failures; every step retries until one is stored.
void App::reportSaveFailure(const PrefError& e) {
  if (save_failure_shown_) return;
  services_.log->error(e.what());
  if (!loaded_) return;
  save_failure_shown_ = true;
  std::string cause = "存档写入失败";
  std::string then = "游戏可以继续，腾出空间后会自动再存。";
  if (e.cause == PrefError::Cause::DiskFull) cause = "磁盘已满";
  if (e.cause == PrefError::Cause::ReadOnly) {
    cause = "存档文件夹不可写";
    then = "游戏可以继续，进度先留在内存里，文件夹可写后会自动再存。";
  }
  makeTS_ex("<color=#FF0000>进度没能保存：" + cause + "。</color>\n" + then, 0);
}

void App::loadState() {
  PrefStore& p = *services_.prefs;
  for (const SavedField& f : savedFields()) {
    std::int32_t* at = f.field(state);
    for (std::size_t i = 0; i < f.count; ++i) at[i] = p.get(keyOf(f, i), f.fallback(*this));
  }
  for (const std::string& key : p.unreadable()) {
    services_.log->error("save key " + key + " holds no whole number; the game goes on with its default");
  }
  keepWithinReach();
}

// Values the game never writes (edited or foreign saves) are brought back to the nearest one
// it does, so the game stays playable; each is named in the log. The same reach bounds an
// imported save (saveShape).
void App::keepWithinReach() {
  std::map<std::string, const SavedKey*> reach;
  const SaveShape shape = saveShape(power_data().rowCount());
  for (const SavedKey& k : shape) reach[k.key] = &k;
  for (const SavedField& f : savedFields()) {
    std::int32_t* at = f.field(state);
    for (std::size_t i = 0; i < f.count; ++i) {
      const std::string key = keyOf(f, i);
      const SavedKey& k = *reach.at(key);
      const std::int32_t kept = std::clamp(at[i], k.least, k.most);
      if (kept == at[i]) continue;
      services_.log->error("save key " + key + " = " + std::to_string(at[i]) + " is out of reach; it is read as " +
                           std::to_string(kept));
      at[i] = kept;
    }
  }
}

// One transaction, so a crash leaves either the old game or the new one.
void App::newGameReset() {
  std::vector<std::pair<std::string, std::int32_t>> w;
  for (const SavedField& f : savedFields()) {
    if (!f.newGame) continue;
    std::int32_t* at = f.field(state);
    for (std::size_t i = 0; i < f.count; ++i) {
      at[i] = f.fallback(*this);
      w.emplace_back(keyOf(f, i), at[i]);
    }
  }
  try {
    services_.prefs->clearHistory();  // the new game keeps its own record
    services_.prefs->setMany(w);
  } catch (const PrefError& e) {
    services_.log->error(e.what());
  }
}

}  // namespace dl
