// The loading tasks: the tables one per file reply, checked as they arrive, and every
// dialogue file with the last of them, then the game starts; and a dialogue file again when a
// conversation opens.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "core/App.hpp"
#include "core/table_schema.hpp"

namespace dl {

namespace {

// Tables that passed their checks in this process, by address, with the text they were read
// from: a game that gets the same text again takes a copy instead of parsing and checking it.
class CheckedTables {
 public:
  bool take(const std::string& url, const std::string& text, DataTable& into) {
    std::shared_ptr<const Checked> c;
    {
      std::lock_guard<std::mutex> l(lock_);
      auto it = tables_.find(url);
      if (it == tables_.end()) return false;
      c = it->second;
    }
    if (c->text != text) return false;
    into = c->table;
    return true;
  }
  void keep(const std::string& url, const std::string& text, const DataTable& table) {
    auto c = std::make_shared<const Checked>(Checked{text, table});
    std::lock_guard<std::mutex> l(lock_);
    if (tables_.size() >= 1024) tables_.clear();  // the folders of many tests: start again
    tables_[url] = std::move(c);
  }

 private:
  struct Checked {
    std::string text;
    DataTable table;
  };
  std::mutex lock_;
  std::map<std::string, std::shared_ptr<const Checked>> tables_;
};

CheckedTables& checkedTables() {
  static CheckedTables tables;
  return tables;
}

}  // namespace

void App::readCSV() {
  readCSV_path();
  load_state_ = 0;
  requestTable(0);
}

void App::readCSV_path() {
  const std::string path = services_.platform->dataPath();
  switch (services_.platform->kind()) {
    case PlatformKind::IPhone:
      filepath = "file://" + path + "/Raw/";
      break;
    case PlatformKind::Android:
      filepath = "jar:file://" + path + "!/assets/";
      break;
    case PlatformKind::Other:
      filepath = "file://" + path + "/StreamingAssets/";
      break;
    case PlatformKind::Desktop:
      // The desktop ships the data folder itself, not a StreamingAssets folder inside it.
      filepath = "file://" + path + "/";
      break;
  }
}

void App::requestTable(int order) {
  const std::string& file = tableSchemas()[static_cast<std::size_t>(order)].file;
  services_.files->fetch(filepath + file, [this](const FileReply& r) { readDataStep(r); });
}

namespace {

// Task kind 10 (pay off the mortgage) is the one task without a conversation.
constexpr std::int32_t kNoDialogue = 10;

}  // namespace

// Every dialogue file a task can open, asked for together once the tasks are read, so that a
// broken one stops the start like a table instead of a conversation that never opens mid-game.
// A task opens its own file (talk_task<row>.csv) when there is one, else its kind's.
void App::requestDialogues() {
  talk_replies_.clear();
  const DataTable& tasks = task_data();
  auto ask = [this](const std::string& file) {
    if (talk_replies_.count(file)) return;
    talk_replies_[file];
    ++dialogues_waiting_;
    services_.files->fetch(filepath + file, [this, file](const FileReply& r) { readDialogueStep(file, r); });
  };
  for (int r = 0; r < tasks.rowCount(); ++r) {
    const std::int32_t kind = tasks.cellInt(TaskColumn::kind, r);
    if (kind == kNoDialogue) continue;
    ask("talk_task" + std::to_string(r) + ".csv");
    ask("talk_data" + std::to_string(kind) + ".csv");
  }
}

// The text of a data file that passed its checks before is taken again; another is checked.
std::optional<std::string> App::checkedDialogue(const std::string& file, const FileReply& reply, DataTable& into) {
  if (!reply.ok) return file + ": cannot be read (" + reply.error + ")";
  const std::string url = filepath + file;
  if (checkedTables().take(url, reply.text, into)) return std::nullopt;
  if (auto error = checkText(reply.text, file)) return error;
  into.parse(reply.text);
  if (auto error = checkTalk(into, file)) return error;
  checkedTables().keep(url, reply.text, into);
  return std::nullopt;
}

// Once every reply is in: each file that is there must pass, and each task must find its own
// file or its kind's.
void App::readDialogueStep(const std::string& file, const FileReply& reply) {
  talk_replies_[file] = reply;
  if (--dialogues_waiting_ > 0 || !load_error_.empty()) return;
  for (auto& [name, r] : talk_replies_) {
    DataTable talk;
    if (!r.ok) continue;
    if (auto error = checkedDialogue(name, r, talk)) {
      failLoading(*error);
      return;
    }
  }
  const DataTable& tasks = task_data();
  for (int row = 0; row < tasks.rowCount(); ++row) {
    const std::int32_t kind = tasks.cellInt(TaskColumn::kind, row);
    if (kind == kNoDialogue || talk_replies_["talk_task" + std::to_string(row) + ".csv"].ok) continue;
    const std::string byKind = "talk_data" + std::to_string(kind) + ".csv";
    if (const FileReply& r = talk_replies_[byKind]; !r.ok) {
      failLoading(byKind + ": cannot be read (" + r.error + ")");
      return;
    }
  }
  talk_replies_.clear();
  finishLoading();
}

// The game starts once the last table and every dialogue file passed.
void App::finishLoading() {
  if (load_state_ != kLoadedTables || dialogues_waiting_ > 0 || !load_error_.empty() || loaded_) return;
  loaded_ = true;
  loading_->hide();
  startGame();
}

void App::failLoading(const std::string& message) {
  load_error_ = message;
  services_.log->error("data error: " + message);
  loading_->showError(message);
}

// State k takes the reply for table k, then asks for table k + 1; the last one asks for the
// dialogue files.
void App::readDataStep(const FileReply& reply) {
  const int k = load_state_;
  const TableSchema& schema = tableSchemas()[static_cast<std::size_t>(k)];
  if (!reply.ok) {
    failLoading(schema.file + ": cannot be read (" + reply.error + ")");
    return;
  }
  DataTable& table = tables[static_cast<std::size_t>(k)];
  const std::string url = filepath + schema.file;
  const bool checked = checkedTables().take(url, reply.text, table);
  if (!checked) {
    if (auto error = checkText(reply.text, schema.file)) {
      failLoading(*error);
      return;
    }
    table.parse(reply.text);
  }
  if (k == 0) {
    services_.log->info("length1 = " + std::to_string(table.lineCount()));
    services_.log->info("length2 = " + std::to_string(table.columnCount()));
  }
  if (!checked) {
    if (auto error = checkTable(table, schema)) {
      failLoading(*error);
      return;
    }
    checkedTables().keep(url, reply.text, table);
  }
  if (k + 1 < kLoadedTables) {
    load_state_ = k + 1;
    requestTable(k + 1);
    return;
  }
  load_state_ = kLoadedTables;
  requestDialogues();
  finishLoading();
}

}  // namespace dl

namespace dl {

void App::readCSV_talk(int index) {
  readCSV_path();
  read_talk_index = index;
  const std::string file = "talk_data" + std::to_string(read_talk_index) + ".csv";
  services_.files->fetch(filepath + file, [this, file](const FileReply& r) { readData_talk(file, r); });
}

// Both files are asked for at once, so the conversation opens on the same frame either way.
void App::readCSV_talk_task(int row, int kind) {
  readCSV_path();
  read_talk_index = kind;
  struct Replies {
    std::string own, byKind;
    std::optional<FileReply> ownReply, byKindReply;
  };
  auto r = std::make_shared<Replies>();
  r->own = "talk_task" + std::to_string(row) + ".csv";
  r->byKind = "talk_data" + std::to_string(kind) + ".csv";
  auto decide = [this, r] {
    if (!r->ownReply || !r->byKindReply) return;
    if (r->ownReply->ok) {
      readData_talk(r->own, *r->ownReply);
    } else {
      readData_talk(r->byKind, *r->byKindReply);
    }
  };
  services_.files->fetch(filepath + r->own, [r, decide](const FileReply& reply) {
    r->ownReply = reply;
    decide();
  });
  services_.files->fetch(filepath + r->byKind, [r, decide](const FileReply& reply) {
    r->byKindReply = reply;
    decide();
  });
}

void App::readData_talk(const std::string& file, const FileReply& reply) {
  std::optional<std::string> error;
  DataTable& talk = talk_data();
  if (!reply.ok) {
    error = file + ": cannot be read (" + reply.error + ")";
  } else {
    error = checkedDialogue(file, reply, talk);
  }
  loading_->hide();
  if (error) {
    // The task stays where it is; the player is told and the game goes on.
    talk.clear();
    services_.log->error("dialogue error: " + *error);
    panelNode<Dialogue>().setActive(false);
    makeTS("这段剧情的文件有误，暂时无法播放：\n" + *error, 0);
    return;
  }
  panel<Dialogue>().startTalk();
}

}  // namespace dl
