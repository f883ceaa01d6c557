// The window's side of moving a game: the portable file to and from its SQLite save.
#include "platform/save_move.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/prefs.hpp"
#include "platform/save_file.hpp"

namespace dl {

namespace fs = std::filesystem;

namespace {

std::string readWhole(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw PrefError("cannot read " + file);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Written beside and renamed over: a reader never sees half a file.
void writeWhole(const std::string& file, const std::string& text) {
  const std::string part = file + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) throw PrefError("cannot write " + file);
  }
  std::error_code ec;
  fs::rename(part, file, ec);
  if (ec) throw PrefError("cannot write " + file + ": " + ec.message());
}

}  // namespace

void exportPortable(const std::string& save, const std::string& dest) {
  if (!fs::exists(save)) throw PrefError("nothing was exported: there is no save at " + save);
  PortableSave game;
  {
    SqlitePrefStore store(save);
    game.values = store.all();
    game.history = store.history();
  }
  if (!game.values.count("first_game"))
    throw PrefError("nothing was exported: the save at " + save + " holds no game yet");
  writeWhole(dest, writeSaveFile(game));
}

CleanSave importAny(const std::string& src, const std::string& save, const SaveShape& shape) {
  if (const std::string unsafe = unsafeSaveFile(src); !unsafe.empty()) {
    throw PrefError("nothing was imported: " + src + " " + unsafe, PrefError::Cause::NotOurs);
  }
  const std::string bytes = readWhole(src);
  if (isSqliteSave(bytes)) return importSave(src, save, shape);
  return importPortableText(bytes, save, shape);
}

// The file's keys go through the same cleaning as a database's, and the save is rebuilt from
// them, never taken as it stands.
CleanSave importPortableText(const std::string& text, const std::string& save, const SaveShape& shape) {
  const PortableSave game = readSaveFile(text);  // throws for anything not ours
  const std::map<std::string, std::int64_t> keys(game.values.begin(), game.values.end());
  CleanSave clean = cleanValues(keys, shape);
  clean.history = game.history;
  fs::create_directories(fs::path(save).parent_path());
  writeCleanSave(clean, save);
  return clean;
}

std::string FolderTransfer::deliver(const std::string& file, const std::string& name) {
  const std::string to = (fs::path(folder_) / name).string();
  try {
    fs::create_directories(folder_);
    writeWhole(to, file);
  } catch (const std::exception& e) {
    return std::string("存档没能导出：") + e.what();
  }
  return "存档已导出到：\n" + to + "\n在手机上打开游戏，到设置里点“导入存档”选这个文件。";
}

std::string FolderTransfer::pick() {
  return "把导出的存档文件拖进游戏窗口，就能导入。\n（也可以关掉游戏后运行 dalang --import-save 存档文件）";
}

void FolderTransfer::replace(const std::string& file) {
  if (onReplace) onReplace(file);
}

}  // namespace dl
