// The list panels' shared chrome: header, declared dialogs, guards, confirmation, video bonus.
#include "core/ActivityPanel.hpp"

#include "core/App.hpp"
#include "core/UI_Confirm.hpp"

namespace dl {

// Opening runs init, which hides the declared dialogs, calls onOpen and then rebuilds through
// refrushUI; stepping back rebuilds the same way. A derived constructor has to call infoCodes
// before the first init, or no dialog is there to hide. trySpend and tryUsePower check and pay in
// one call, so a rule goes on only when they return true. VideoBonus switches a result dialog's
// buttons and keeps in owed_ whether a reward may still be claimed.
ActivityPanel::ActivityPanel(App& app, Node& node, const std::string& cls, const ActivityShape& shape)
    : Panel(app, node, cls),
      list_(app, node, shape.layer ? shape.layer : app.names().listLayer,
            shape.content ? shape.content : app.names().listContent) {
  bindings_.add("btnInfo", [this](int i) { btnInfo(i); });
  bindings_.add(shape.header, [this](int i) { btnTop(i); });
  frame_ = node.tryFind("img_frame");
  // Read once, before any slide moves the frame, so each opening rises to the laid-out position.
  if (frame_) frameHome_ = frame_->position();
}

void ActivityPanel::openFromMenu() {
  init();
  if (frame_) app().slideIn(*frame_, frameHome_);
}

void ActivityPanel::presentResult(const std::string& action, const std::vector<Node*>& extra) {
  App& a = app();
  std::vector<Node*> results = extra;
  // Each declared dialog goes in, shown or not, so callers pass only nodes that no code declares.
  for (auto& d : dialogs_) results.push_back(d.second);
  results.push_back(&a.screen(Screen::message));
  results.push_back(&a.screen(Screen::message2));
  a.present(node_.name() + "." + action, results);
}

void ActivityPanel::infoCodes(std::vector<InfoCode> codes) {
  codes_ = std::move(codes);
  for (const InfoCode& c : codes_) {
    if (!c.hides) continue;
    bool known = false;
    // Two codes may hide the same dialog; it is stored once.
    for (auto& d : dialogs_) known = known || d.first == c.hides;
    if (!known) dialogs_.emplace_back(c.hides, &node_.find(c.hides));
  }
}

Node& ActivityPanel::dialog(const std::string& name) {
  for (auto& d : dialogs_) {
    if (d.first == name) return *d.second;
  }
  // An undeclared name is still found, but init won't hide that node.
  return node_.find(name);
}

void ActivityPanel::init() {
  // Reset before onOpen, so a step chosen there survives into the rebuild.
  ui_step = 0;
  for (auto& d : dialogs_) d.second->setActive(false);
  onOpen();
  refrushUI();
}

void ActivityPanel::btnInfo(int index) {
  app().clickSound();
  for (const InfoCode& c : codes_) {
    if (c.code != index) continue;
    // Hidden before run, so the handler can show the same dialog again.
    if (c.hides) dialog(c.hides).setActive(false);
    if (c.run) c.run();
    return;
  }
}

void ActivityPanel::btnTop(int index) {
  app().clickSound();
  if (index == 0) {
    node_.setActive(false);
    if (frame_) app().slideOut(*frame_);
  } else if (index == 1) {
    ui_step -= 1;
    refrushUI();
  }
}

bool ActivityPanel::trySpend(std::int32_t price) {
  App& a = app();
  // With 500 saved, a price of 500 passes and 501 opens the prompt with nothing taken.
  if (a.state.total_money < price) {
    a.makeMoney_no();
    return false;
  }
  a.dealMoney(satMul(price, -1));
  return true;
}

bool ActivityPanel::tryUsePower(std::int32_t cost) {
  App& a = app();
  if (a.state.power_num < cost) {
    a.makePower_no();
    return false;
  }
  a.usePower(satMul(cost, -1));
  return true;
}

void ActivityPanel::confirm(const std::string& text, std::function<void()> onYes, const std::string& noLabel,
                            const std::string& yesLabel) {
  app().panel<UI_Confirm>().ask(text, std::move(onYes), noLabel, yesLabel);
}

// --- the video bonus of a result dialog

VideoBonus::VideoBonus(App& app, Node& dialog)
    : btn_ok(dialog.named("btn_ok")),
      btn_video(dialog.named("btn_video")),
      btn_close(dialog.named("btn_close")),
      app_(app) {
  // The result is dropped: a layout without this label fails here, not later in label().
  btn_video.find("txt");
}

void VideoBonus::label() {
  btn_video.find("txt").setText(std::to_string(app_.state.bmob_free_bs) + "倍收入");
}

void VideoBonus::showOk() {
  owed_ = false;
  btn_ok.setActive(true);
  btn_video.setActive(false);
  btn_close.setActive(false);
}

void VideoBonus::showVideo() {
  owed_ = true;
  btn_ok.setActive(false);
  btn_video.setActive(true);
  btn_close.setActive(true);
}

void VideoBonus::offerByChance() {
  App& a = app_;
  showOk();
  if (a.state.bmob_onoff != 1) return;
  // With bmob_rand at 50, draws 0 to 49 show the video; higher ones leave OK.
  if (a.services().random->range(0, 99) < a.state.bmob_rand) showVideo();
}

void VideoBonus::offerWhenOn() {
  showOk();
  if (app_.state.bmob_onoff == 1) showVideo();
}

void VideoBonus::watch(int kind) {
  App& a = app_;
  a.stopMusic(snd::as_game);
  a.seeVideo(kind);
}

void VideoBonus::taken() {
  owed_ = false;
  btn_video.setActive(false);
}

bool VideoBonus::claim() {
  const bool owed = owed_;
  // Only showVideo raises this again.
  owed_ = false;
  return owed;
}

}  // namespace dl
