// Moving a game in and out of the window's save: the portable file written from the save, and a
// portable file (or the window's older database export) made the save; and the settings'
// 导出存档 and 导入存档 for the window.
#pragma once

#include <functional>
#include <string>

#include "platform/portable_save.hpp"
#include "platform/prefs.hpp"
#include "platform/services.hpp"

namespace dl {

// Writes the save's game as the portable file dest, complete or not at all.
void exportPortable(const std::string& save, const std::string& dest);
// Replaces the save by a clean rebuild from src: a portable file or code, or a database export
// of the window. Only the game's own keys are taken, within reach (the notes say what was left
// out or brought back); the replaced save is kept as "save.db.replaced". A file that is not a
// sound save of this game changes nothing. Throws SaveFileError or PrefError naming what failed.
CleanSave importAny(const std::string& src, const std::string& save, const SaveShape& shape);
// The same for a portable file or code already read.
CleanSave importPortableText(const std::string& text, const std::string& save, const SaveShape& shape);

// The window's transfer: an export is written into the save folder and named to the player;
// an import comes from a file dropped on the window (or the program's --import-save), and a
// replace is handed to the game (onReplace), which does it between steps.
class FolderTransfer : public SaveTransfer {
 public:
  explicit FolderTransfer(std::string folder) : folder_(std::move(folder)) {}
  std::string deliver(const std::string& file, const std::string& name) override;
  std::string pick() override;
  void replace(const std::string& file) override;
  std::function<void(const std::string&)> onReplace;

 private:
  std::string folder_;
};

}  // namespace dl
