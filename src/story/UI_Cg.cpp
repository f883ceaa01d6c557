// The opening story panel: one screen per press, in one of three layouts.
#include "story/UI_Cg.hpp"

#include "core/App.hpp"

namespace dl {

namespace {

// Plays a fixed table of story screens: init shows row 0, and each press moves cg_state on by one
// and has refrushCG draw that row through the helper for its layout. The helpers share the panel's
// nodes, so each switches off what an earlier layout may have left showing. A press on the last
// row hides the panel and sets first_game to 1 instead.
enum class CgLayout { Narration, Dialogue, TextOnly };

// Fields a layout does not use stay "": narration has no speaker or box, text-only rows have just
// the text.
struct CgScreen {
  CgLayout layout;
  const char* hero;
  const char* speaker;
  const char* text;
  const char* box;
};

const CgScreen kScreens[] = {
    {CgLayout::Narration, "role_man1", "",
     "你叫大朗，是一名上有老板下有员工的中层，家里上有老下有小的顶梁柱，你在公司苦苦加班不敢懈怠...", ""},
    {CgLayout::Dialogue, "role_man1", "老板:", "大朗，你的工作完成的不错啊！", "lan_boss"},
    {CgLayout::Dialogue, "role_man1", "大朗:", "谢谢领导认可。", "lan_man"},
    {CgLayout::Dialogue, "role_man1", "老板:", "所以，从明天开始你不用上班了！", "lan_boss"},
    {CgLayout::Dialogue, "role_man2", "大朗:", "唉？？？！！！", "lan_man"},
    {CgLayout::Narration, "role_man0", "", "于是，你被公司开除了...", ""},
    {CgLayout::Narration, "role_man2", "",
     "第二天，你接到同事通知，公司倒闭了，老板跑路不知所踪，你没有得到任何补偿...", ""},
    {CgLayout::TextOnly, "", "",
     "但是你每个月要还1万5的房贷，即每天要还500元，这还没算上老婆孩子的生活费，失业的你茫然失措...", ""},
    {CgLayout::TextOnly, "", "", "为了整个家庭你一定要想办法挣钱！可通过【生活】或【电脑】来安排失业后的活动。", ""},
    {CgLayout::TextOnly, "", "",
     "大部分活动都会消耗体力，没有体力就没法继续活动，必须安排【睡觉】恢复体力并进入下一天。", ""},
    {CgLayout::TextOnly, "", "", "看了下仅剩的10000元存款，你得想尽办法过活，要不然全家喝西北风...", ""},
};

// Index of the last row in kScreens, so it changes with the table: too large reads past the end,
// too small cuts the story short.
constexpr int kLastScreen = 10;
// Counted from 0, so this is the sixth row, the narration of the dismissal; inserting a row before
// it shifts the index.
constexpr int kMusicSwitchScreen = 5;

}  // namespace

UI_Cg::UI_Cg(App& app, Node& node)
    : Panel(app, node, "UI_Cg"),
      img_bg(node.find("img_bg")),
      img_head0(node.find("img_head0")),
      img_head1(node.find("img_head1")),
      boxes(node),
      btn_press(node.find("btn_press")) {
  bindings_.add("btnPress", [this](int i) { btnPress(i); });
}

void UI_Cg::init() {
  cg_state = 0;
  btn_press.setActive(true);
  img_bg.setActive(true);
  refrushCG();
}

void UI_Cg::showNarration(const std::string& hero, const std::string& text) {
  img_head0.setActive(true);
  // Dialogue moves this same head to x -155, so narration has to centre it again.
  img_head0.setPosition({0, -84});
  img_head0.setSprite(hero);
  img_head1.setActive(false);
  boxes.img_talk1.setActive(false);
  boxes.narrate(text);
}

void UI_Cg::showDialogue(const std::string& hero, const std::string& speaker, const std::string& text,
                         const std::string& box) {
  img_head0.setActive(true);
  img_head0.setPosition({-155, -84});
  img_head0.setSprite(hero);
  img_head1.setActive(true);
  boxes.img_talk0.setActive(false);
  boxes.speak(speaker, text, box);
}

void UI_Cg::showTextOnly(const std::string& text) {
  // Only init turns the background back on, so text-only rows must come after all the others.
  img_bg.setActive(false);
  img_head0.setActive(false);
  img_head1.setActive(false);
  boxes.img_talk1.setActive(false);
  boxes.narrate(text);
}

void UI_Cg::refrushCG() {
  if (cg_state < 0 || cg_state > kLastScreen) return;
  const CgScreen& s = kScreens[cg_state];
  switch (s.layout) {
    case CgLayout::Narration:
      showNarration(s.hero, s.text);
      break;
    case CgLayout::Dialogue:
      showDialogue(s.hero, s.speaker, s.text, s.box);
      break;
    case CgLayout::TextOnly:
      showTextOnly(s.text);
      break;
  }
  if (cg_state == kMusicSwitchScreen) {
    App& app = app_;
    app.stopMusic(snd::as_opening);
    app.playMusic(snd::as_game);
  }
}

void UI_Cg::btnPress(int) {
  App& app = app_;
  app.clickSound();
  // With the last row at 10, a press on 9 still advances to 10, and the press on 10 ends the
  // story.
  if (cg_state > kLastScreen - 1) {
    node_.setActive(false);
    app.set(app.state.first_game, 1);
    return;
  }
  ++cg_state;
  refrushCG();
}

}  // namespace dl
