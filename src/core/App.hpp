// The controller: owns the game state, the tables, the scene and the panels; runs the rules.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/data_table.hpp"
#include "core/game_state.hpp"
#include "core/general.hpp"
#include "core/icons.hpp"
#include "core/loading.hpp"
#include "core/main_screen.hpp"
#include "core/money_prompts.hpp"
#include "core/panel_registry.hpp"
#include "core/screens.hpp"
#include "core/settings.hpp"
#include "core/table_schema.hpp"
#include "core/video.hpp"
#include "platform/layout.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "platform/services.hpp"

namespace dl {

class Panel;
class MenuEntry;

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

class App {
 public:
  // Creation: frame rate, the video switches, tweens and adverts. Each panel is handed this
  // controller when it is made; nothing reaches it through a global.
  App(const Services& services, std::unique_ptr<Node> scene, Layouts& layouts, Settings settings,
      const PanelRegistry& panels, const ScreenNames& screens);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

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

  // --- early repayment, and the shortage prompts (core/money_prompts.hpp)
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

  // --- rewarded video (core/video.hpp), which also hears the advertising service; panels
  // register the reward of their kind
  RewardedVideo& rewardedVideo() { return *video_; }
  void registerVideoReward(int kind, std::function<void()> reward);
  void seeVideo(int index);
  void ShowRewardBasedVideo(int index);
  void rewaredVideo();
  void showInterstitial();
  void seeVideoSuccess();
  void seeVideoWarn(const std::string& t_str);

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
  MainScreen& mainScreen() { return *main_; }
  LoadingScreen& loadingScreen() { return *loading_; }
  void btnTask(int index);

  // --- persistence
  void loadState();
  void keepWithinReach();
  void newGameReset();
  // Sets a saved field of state (or an element of a saved array) and writes it under the key
  // its declaration gives it (core/saved_fields.cpp), so no rule spells a key.
  void set(std::int32_t& field, std::int32_t value);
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
  Node& widget(const std::string& name);  // a main-screen widget under the root, by its name
  // One of the controller's own screens, found at the start.
  Node& screen(Screen s) { return *screenNodes_[static_cast<std::size_t>(s)]; }
  // The names the registration gives the screens and the parts the controller reaches in them.
  const ScreenNames& names() const { return names_; }
  Layouts& layouts() { return layouts_; }
  // The one registered panel that is a T (its class, or a part such as Dialogue), or null while
  // none is. Two panels that both are a T stop the game at the first lookup, naming both.
  template <class T>
  T* findPanel() {
    return static_cast<T*>(typedPanel(typeid(T), &castTo<T>).as);
  }
  // The same panel where the game cannot go on without it.
  template <class T>
  T& panel() {
    T* p = findPanel<T>();
    if (!p) throw std::logic_error("no registered panel is a " + partName(typeid(T)));
    return *p;
  }
  // Its widget under the root.
  template <class T>
  Node& panelNode() {
    panel<T>();
    return typedPanel(typeid(T), &castTo<T>).panel->node();
  }
  // Its widget shown; the panel comes back to be started.
  template <class T>
  T& showPanel() {
    panelNode<T>().setActive(true);
    return panel<T>();
  }
  // The panel a menu entry opens, or null while that panel is not in the game.
  MenuEntry* menuEntry(const std::string& name);
  // The panels' declarations this game was made from.
  const PanelRegistry& registry() const { return registry_; }
  // Hands a list item's index to the handler its kind is routed to.
  void routeListItem(std::int32_t kind, std::int32_t index);
  // What a rule changed for panels other than its own: they subscribe, the rule publishes.
  DataChanges changes;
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
  std::int32_t read_talk_index = 0;

 private:
  void showRepayMessage(int k);
  void requireWidgets();
  void makePanels();
  void makePanel(const PanelSpec& spec);
  void checkRoutes(const PanelSpec& spec);
  void indexRoutes(const PanelSpec& spec);
  void hidePanelsAtStart();
  void resumePanels();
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
  ScreenNames names_;
  std::array<Node*, static_cast<std::size_t>(Screen::count)> screenNodes_{};
  std::unique_ptr<RewardedVideo> video_;
  std::unique_ptr<ShortagePrompts> prompts_;  // made once its widgets are found
  std::unique_ptr<MainScreen> main_;
  std::unique_ptr<LoadingScreen> loading_;
  std::map<std::string, std::unique_ptr<Panel>> panels_;
  // The panel found for each type asked for, and the panel as that type.
  struct TypedPanel {
    Panel* panel = nullptr;
    void* as = nullptr;
  };
  template <class T>
  static void* castTo(Panel& p) {
    return dynamic_cast<T*>(&p);
  }
  const TypedPanel& typedPanel(std::type_index type, void* (*cast)(Panel&));
  static std::string partName(std::type_index type);
  void findParts();
  std::map<std::type_index, TypedPanel> typed_;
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
  IconPicker icons_;
  // The pictures picked so far, by the family's prefix and the data row.
  std::map<std::pair<const char*, int>, std::string> thingIcons_;
};

}  // namespace dl
