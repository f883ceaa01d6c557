// The controller: owns the game state, the tables, the scene and the panels; runs the rules.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/data_table.hpp"
#include "core/game_state.hpp"
#include "core/general.hpp"
#include "core/icons.hpp"
#include "core/panel_registry.hpp"
#include "core/settings.hpp"
#include "core/table_schema.hpp"
#include "platform/layout.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "platform/services.hpp"

namespace dl {

class Panel;
class MenuEntry;
class UI_Cg;

// Sound sources by name.
namespace snd {
inline const std::string as_btn = "as_btn";
inline const std::string as_game = "as_game";
inline const std::string as_win = "as_win";
inline const std::string as_lose = "as_lose";
inline const std::string as_sleep = "as_sleep";
inline const std::string as_gameover = "as_gameover";
inline const std::string as_opening = "as_opening";
inline const std::string as_speed_down = "as_speed_down";
inline const std::string as_speed_up = "as_speed_up";
inline const std::string as_zhui = "as_zhui";
}  // namespace snd

class App : public AdsListener {
 public:
  // Creation: frame rate, the single instance, the video switches, tweens and adverts.
  App(const Services& services, std::unique_ptr<Node> scene, Layouts& layouts, Settings settings,
      const PanelRegistry& panels);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  static App& share();
  static bool exists();
  // Made on another thread: this one is the controller of the calling thread from now on.
  void adoptThread() { instance = this; }

  // Before the first frame: the loading screen and the start of the loading task.
  void start();
  void frame();
  void fixedStep(float dt);

  GameState state;
  std::array<DataTable, kTableCount> tables;  // in the order of Table
  DataTable& table(Table t) { return tables[static_cast<std::size_t>(t)]; }
  // The tables by name.
  DataTable& catch_data() { return table(Table::catch_data); }
  DataTable& live_data() { return table(Table::live_data); }
  DataTable& video_data() { return table(Table::video_data); }
  DataTable& job_data() { return table(Table::job_data); }
  DataTable& offer_data() { return table(Table::offer_data); }
  DataTable& fish_data() { return table(Table::fish_data); }
  DataTable& all_data() { return table(Table::all_data); }
  DataTable& rubbish_data() { return table(Table::rubbish_data); }
  DataTable& stock_data() { return table(Table::stock_data); }
  DataTable& cook_data() { return table(Table::cook_data); }
  DataTable& shop_data() { return table(Table::shop_data); }
  DataTable& power_data() { return table(Table::power_data); }
  DataTable& dig_data() { return table(Table::dig_data); }
  DataTable& lottery_data() { return table(Table::lottery_data); }
  DataTable& slot_data() { return table(Table::slot_data); }
  DataTable& task_data() { return table(Table::task_data); }
  DataTable& talk_data() { return table(Table::talk_data); }
  // A general number (all_data's value column) by its row, one of the names in gen::.
  std::int32_t general(int row) { return all_data().cellInt(1, row); }
  double generalDecimal(int row) { return all_data().cellDouble(1, row); }

  // --- start-up and main screen
  void readCSV();
  void readCSV_talk(int index);
  // The conversation of task row: its own file (talk_task<row>.csv) when the data has one,
  // else its kind's (talk_data<kind>.csv).
  void readCSV_talk_task(int row, int kind);
  void startGame();
  void initGame();
  void refrushTop();
  void refrushPower();
  void btnMain(int index);
  void refrushSet();
  void btnSet(int index);
  // The text size of every layout: 0 as laid out, 1 large; kept in the save.
  void btnTextSize(int index);
  void refrushTextSize();
  void applyTextSize();
  // The record of savings and mortgage, over the settings.
  void openHistory();
  // Settings: 导出存档 (0) and 导入存档 (1).
  void moveSave(int index);
  // A file or code the player picked to import: a sound save is shown with its day and savings
  // and replaces this game once the player says yes; anything else is refused, saying why.
  void offerImport(const std::string& text);
  void playSound_value(int t_value);
  int getRand_index(const std::vector<int>& temp_rand);
  // A shuffled copy: each element in turn goes to a random place among those already taken.
  template <class T>
  std::vector<T> RandomSortList(const std::vector<T>& ListT) {
    std::vector<T> result;
    for (const T& item : ListT) {
      const int at = services_.random->range(0, static_cast<int>(result.size()));
      result.insert(result.begin() + at, item);
    }
    return result;
  }

  // --- money, mortgage and power
  static std::string getMoneyStr(std::int32_t t_num);
  // A gain with "+", a loss with "-", in the same form: "+500", "-2万".
  static std::string signedMoneyStr(std::int32_t t_num);
  void dealMoney(std::int32_t num);
  void dealLoan(std::int32_t num);
  void usePower(std::int32_t num);
  std::int32_t maxPower();

  // --- early repayment and the shortage prompts
  void btnRepay(int index);
  void btnRepay_ok(int index);
  void makeMoney_no();
  void refrushMoney_no();
  void btnMoney_no(int index);
  void makePower_no();
  void btnPower_no(int index);
  void makePower_video();
  void btnPower_video(int index);

  // --- feedback between a press and its result (core/feedback.cpp)
  // The result popups shown by the press just made wait for the action's clip, and the top
  // bar counts from what it showed before the press up to the new money and power. The rule
  // and its save have happened already; only the showing waits.
  void present(const std::string& action, const std::vector<Node*>& results);
  // A panel's frame rises into place; a closed one's picture drops away.
  void slideIn(Node& frame, Vec2 home);
  void slideOut(Node& frame);
  // What the top bar shows at the end of a step: where the next count starts from.
  void stepEnded();

  // --- message popups
  void makeTS(const std::string& t_str, int color_index);
  void btnTS(int index);
  void makeTS_ex(const std::string& t_str, int color_index);
  void btnTS_ex(int index);

  // --- rewarded video; panels register the reward of their kind
  void registerVideoReward(int kind, std::function<void()> reward);
  void seeVideo(int index);
  void ShowRewardBasedVideo(int index);
  void rewaredVideo();
  void showInterstitial();
  void seeVideoSuccess();
  void seeVideoWarn(const std::string& t_str);
  void onAdsInitialized() override;
  void onAdsInitFailed(const std::string& error, const std::string& message) override;
  void onAdLoaded(const std::string& placement) override;
  void onAdLoadFailed(const std::string& placement, const std::string& error, const std::string& message) override;
  void onAdShowComplete(const std::string& placement, AdCompletion completion) override;
  void onAdShowFailed(const std::string& placement, const std::string& error, const std::string& message) override;
  void onAdShowStart(const std::string& placement) override;
  void onAdShowClick(const std::string& placement) override;

  // --- day cycle, endings and tasks
  void resetDay();
  void btnSleep(int index);
  // The sleep question: what tonight takes and pays, and a red warning when it ends the game.
  void refrushSleep();
  // The quick night's switch in the settings.
  void btnQuickNight(int index);
  void dealEnd(int index);
  void btnEnd(int index);
  // The mortgage paid off, after the bank's three messages: its own scene, then the won
  // ending when every task is done, else the day goes on.
  void makePayoff();
  void btnPayoff(int index);
  void dealGameEnd();
  void refrushTask();
  // The day of unemployment and, in the final task, the father's days left.
  void refrushDay();
  void btnTask(int index);

  // --- persistence
  void loadState();
  void keepWithinReach();
  void newGameReset();
  void save(const std::string& key, std::int32_t value);
  // The record of savings and mortgage by day: one row per night, a new game starts it anew.
  void recordDay(std::int32_t day);
  std::vector<HistoryRow> history();
  // A step could not be stored: the player is told once, until a later step is stored again.
  void reportSaveFailure(const PrefError& e);
  void saveStored() { save_failure_shown_ = false; }

  // --- sounds, obeying the switches
  void clickSound();
  void playEffect(const std::string& source);
  void playMusic(const std::string& source);
  void stopMusic(const std::string& source);

  // --- scene
  Node& root() { return *scene_; }
  Node& widget(const std::string& name);  // a panel or main-screen widget under the root
  Layouts& layouts() { return layouts_; }
  template <class T>
  T& panel(const std::string& name) {
    return dynamic_cast<T&>(*panels_.at(name));
  }
  // The panel a menu entry opens, or null while that panel is not in the game.
  MenuEntry* menuEntry(const std::string& name);
  // The panels' declarations this game was made from.
  const PanelRegistry& registry() const { return registry_; }
  // Hands a list item's index to the handler its kind is routed to.
  void routeListItem(std::int32_t kind, std::int32_t index);
  // Tells a panel that data it shows may have changed; nothing when it does not listen.
  void notifyDataChanged(const std::string& name);
  const Services& services() const { return services_; }
  // The picture of a fish, insect, good or mined thing by its data row in its table. The data
  // folder's pictures stay as they are while the game runs, so each thing's pick is kept.
  const std::string& thingIcon(const IconFamily& family, int dataRow) {
    auto [at, fresh] = thingIcons_.try_emplace({family.prefix, dataRow});
    if (fresh) at->second = icons_.pick(family, dataRow, *services_.platform, *services_.log);
    return at->second;
  }
  const Settings& settings() const { return settings_; }

  bool loading() const { return load_state_ >= 0 && load_state_ <= kLoadedTables && !loaded_; }
  bool loaded() const { return loaded_; }
  const std::string& loadError() const { return load_error_; }
  std::string filepath;
  std::int32_t success_repay_index = 0;
  std::int32_t end_state = 0;
  std::int32_t video_index = 0;
  std::int32_t read_talk_index = 0;
  bool ads1_isload = false;
  bool ads2_isload = false;
  // The advertising service said it could not start or load the video (the network, mostly).
  bool ads_trouble = false;

 private:
  void videoNotReadyYet();
  void showRepayMessage(int k);
  void getFreeMoney();
  void getPowerStep();
  void requireWidgets();
  void makePanels();
  void makePanel(const PanelSpec& spec);
  void checkRoutes(const PanelSpec& spec);
  void indexRoutes(const PanelSpec& spec);
  void hidePanelsAtStart();
  void resumePanels();
  NightPreview* nightPreview();
  void registerHandlers();
  void readCSV_path();
  void readData_talk(const std::string& file, const FileReply& reply);
  void requestTable(int order);
  void readDataStep(const FileReply& reply);
  void requestDialogues();
  void readDialogueStep(const std::string& file, const FileReply& reply);
  std::optional<std::string> checkedDialogue(const std::string& file, const FileReply& reply, DataTable& into);
  void finishLoading();
  void failLoading(const std::string& message);

  Services services_;
  std::unique_ptr<Node> scene_;
  // The widgets found since the tree last changed its shape, by name.
  std::map<std::string, Node*, std::less<>> widgets_;
  std::uint64_t widgetsAt_ = 0;
  Layouts& layouts_;
  Settings settings_;
  Bindings bindings_{"App"};
  const PanelRegistry& registry_;
  std::map<std::string, std::unique_ptr<Panel>> panels_;
  // Each routed kind's handler, found once the panels are made.
  std::map<std::int32_t, const Bindings::Handler*> listRoutes_;
  // The panels that take fixed steps while shown, in registration order, with their widgets.
  struct SteppedPanel {
    Node* node;
    Panel* panel;
  };
  std::vector<SteppedPanel> stepped_;

  void countTop();
  void useFxLayer(int change);
  // The top bar's money and power while a result is held or counted.
  struct TopShown {
    std::int32_t money = 0;
    std::int32_t power = 0;
    bool held = false;
  };
  TopShown top_;
  // The top bar's and the task banner's nodes, redrawn after nearly every press.
  struct TopBar {
    Node* txt_dai_kuan;
    Node* btn_repay;
    Node* txt_money;
    Node* txt_power;
    Node* img_power;
    Node* img_task;
    Node* txt_task;
    Node* btn_task_ok;
    Node* txt_progress;
    Node* txt_day;
    Node* img_father;
    Node* txt_father;
  };
  TopBar bar_{};
  std::int32_t stepMoney_ = 0;
  std::int32_t stepPower_ = 0;
  int fxUsers_ = 0;
  int ghostsMade_ = 0;

  bool save_failure_shown_ = false;
  int load_state_ = -1;
  int dialogues_waiting_ = 0;                      // dialogue files asked for at start and not yet answered
  std::map<std::string, FileReply> talk_replies_;  // their replies by file
  bool loaded_ = false;
  std::string load_error_;
  std::map<int, std::function<void()>> videoRewards_;
  IconPicker icons_;
  // The pictures picked so far, by the family's prefix and the data row.
  std::map<std::pair<const char*, int>, std::string> thingIcons_;

  // One live controller per thread: the simulator plays a game on each core, each its own App.
  static thread_local App* instance;
};

}  // namespace dl
