// Moving a game between the page and the window: the settings' 导出存档 and 导入存档, through
// the platform's transfer service and the portable save file.
#include "core/App.hpp"
#include "core/UI_Confirm.hpp"
#include "platform/portable_save.hpp"

namespace dl {

namespace {

PortableSave currentGame(PrefStore& prefs) {
  PortableSave s;
  for (const auto& [key, value] : prefs.all()) s.values[key] = value;
  s.history = prefs.history();
  return s;
}

}  // namespace

void App::moveSave(int index) {
  clickSound();
  SaveTransfer* t = services_.transfer;
  if (!t) return;
  std::string told;
  if (index == 0) {
    const PortableSave game = currentGame(*services_.prefs);
    told = t->deliver(writeSaveFile(game), "大朗的日子-第" + std::to_string(game.day()) + "天.dalang");
  } else if (index == 1) {
    told = t->pick();
  }
  if (!told.empty()) makeTS(told, 0);
}

void App::offerImport(const std::string& text) {
  PortableSave incoming;
  try {
    incoming = readSaveFile(text);
  } catch (const SaveFileError& e) {
    services_.log->info(std::string("import refused: ") + e.what());
    makeTS(std::string("导入失败：") + e.what(), 0);
    return;
  }
  screen(Screen::settings).setActive(false);
  const std::string file = writeSaveFile(incoming);
  panel<UI_Confirm>().ask(
      "导入的存档：第" + std::to_string(incoming.day()) + "天，存款" + getMoneyStr(incoming.savings()) + "元" +
          "。\n用它替换现在的游戏吗？现在的游戏会先备份。",
      [this, file] { services_.transfer->replace(file); }, "取消", "替换");
}

}  // namespace dl
