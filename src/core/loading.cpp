// The loading tasks: the tables one per file reply, checked as they arrive, then the game
// starts; and a dialogue file when a conversation opens.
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

void App::failLoading(const std::string& message) {
  load_error_ = message;
  services_.log->error("data error: " + message);
  Node& load = widget("ui_load");
  load.setActive(true);
  Node& info = load.find("txt_info");
  info.setText("数据文件有误，游戏无法开始：\n" + message);
  info.setTextColor({255, 0, 0, 255});
}

// State k takes the reply for table k, then asks for table k + 1; the last one starts the game.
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
  if (!checked) table.parse(reply.text);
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
  if (k < 15) {
    load_state_ = k + 1;
    requestTable(k + 1);
    return;
  }
  load_state_ = 16;
  loaded_ = true;
  widget("ui_load").setActive(false);
  startGame();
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
    const std::string url = filepath + file;
    if (!checkedTables().take(url, reply.text, talk)) {
      talk.parse(reply.text);
      error = checkTalk(talk, file);
      if (!error) checkedTables().keep(url, reply.text, talk);
    }
  }
  widget("ui_load").setActive(false);
  if (error) {
    // The task stays where it is; the player is told and the game goes on.
    talk.clear();
    services_.log->error("dialogue error: " + *error);
    widget("ui_talk").setActive(false);
    makeTS("这段剧情的文件有误，暂时无法播放：\n" + *error, 0);
    return;
  }
  panel<Dialogue>("ui_talk").startTalk();
}

}  // namespace dl
