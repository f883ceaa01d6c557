// The base of every list panel: the list, its step, the header, the dialogs and the guards.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ListView.hpp"
#include "core/Panel.hpp"

namespace dl {

class App;

// Where a panel's list and header live, and the handler name its header buttons call.
struct ActivityShape {
  const char* layer = nullptr;    // below img_frame; null: the registration's list layer
  const char* content = nullptr;  // unique below the layer; null: the registration's
  const char* header = "btnTop";  // header(0) closes the panel, header(1) steps back
};

// One code of btnInfo: the dialog it hides (or none), then the handler it runs (or none).
struct InfoCode {
  int code;
  const char* hides;
  std::function<void()> run;
};

class ActivityPanel : public Panel, public MenuEntry {
 public:
  ActivityPanel(App& app, Node& node, const std::string& cls, const ActivityShape& shape = {});

  // Opened by its menu entry: the frame rises into place.
  void openFromMenu() override;
  // ui_step back to 0, every dialog hidden, the panel's own opening, then the rebuild.
  void init();
  virtual void refrushUI() = 0;
  void btnInfo(int index);
  void btnTop(int index);

  std::int32_t ui_step = 0;

 protected:
  // Declares the dialogs and the btnInfo codes; called once from the derived constructor.
  void infoCodes(std::vector<InfoCode> codes);
  // A dialog declared by the codes, by its exact path below the panel.
  Node& dialog(const std::string& name);
  // What the panel does on opening, after the dialogs are hidden and before the rebuild.
  virtual void onOpen() {}

  // Savings equal to the price are enough: they are spent and true comes back. Short of it
  // the not-enough-money prompt opens over whatever is shown.
  bool trySpend(std::int32_t price);
  // Power equal to the cost is enough: it is used and true comes back; else the prompt.
  bool tryUsePower(std::int32_t cost);
  // The shared yes/no question above the panel; yes runs onYes, no only closes it. Empty
  // labels keep the question's own "no" and "yes" texts.
  void confirm(const std::string& text, std::function<void()> onYes, const std::string& noLabel = "",
               const std::string& yesLabel = "");

  // The result the press just showed (a dialog of the panel, a message) waits for the clip
  // the action is given in the feedback data; the rule has run and saved already.
  // The action is named after the panel's widget (its name, a full stop, then the action's),
  // so twins differ in data.
  void presentResult(const std::string& action, const std::vector<Node*>& extra = {});

  ListView list_;

 private:
  Node* frame_ = nullptr;  // img_frame, which slides
  Vec2 frameHome_{};
  std::vector<InfoCode> codes_;
  std::vector<std::pair<std::string, Node*>> dialogs_;
};

// The OK/video/close buttons of a result dialog that may offer the video bonus instead of OK.
class VideoBonus {
 public:
  VideoBonus(App& app, Node& dialog);
  // The video button's label, from the multiplier the rewards use.
  void label();
  // OK only, then by chance (when videos are on) the video and close buttons instead.
  void offerByChance();
  // OK only; or, when videos are on, the video and close buttons instead.
  void offerWhenOn();
  void showOk();
  void showVideo();
  // The player asked for the video: the music stops and the video of this kind plays.
  void watch(int kind);
  // The reward is paid: the video button goes, close stays.
  void taken();
  // True once for an offer that stands: the reward calls it first, so a second report of the
  // same video, or one after the offer was dropped, pays nothing.
  bool claim();
  // The offer is dropped unpaid (the panel opened anew).
  void drop() { owed_ = false; }

  Node& btn_ok;
  Node& btn_video;
  Node& btn_close;

 private:
  App& app_;
  bool owed_ = false;
};

}  // namespace dl
