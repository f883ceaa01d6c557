// The chase panel: the scrolling street, rows of items, drag steering, the catch and what follows it.
#include "story/UI_Game.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/App.hpp"
#include "story/ChaseTouchArea.hpp"
#include "story/GameSp.hpp"
#include "story/UI_Talk.hpp"

namespace dl {

namespace {

std::int32_t allInt(App& app, int r) {
  return app.general(r);
}
float allDecimal(App& app, int r) {
  return static_cast<float>(app.generalDecimal(r));
}

constexpr float kTileHeight = 1300;
constexpr Vec2 kCameraView{720, 1280};  // world units the camera shows
constexpr float kScrollFromY = 600;     // canvas height from which the street scrolls
constexpr float kRoleStartY = -490;
constexpr float kRowAhead = 1000;  // rows are placed this far above the player's runner
constexpr float kApproachSeconds = 0.5f;
constexpr int kLanes = 5;
constexpr float kRemindAfter = 3;  // seconds without steering before the hint shows again

// Decimals as the platform writes them by default: up to seven significant digits. Where the
// library can, without printf's formatting machinery; both write the same characters.
std::string decimal(float v) {
  char buf[32];
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::general, 7).ptr;
  return std::string(buf, end);
#else
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  return buf;
#endif
}

}  // namespace

UI_Game::UI_Game(App& app, Node& node)
    : Panel(app, node, "UI_Game"),
      game_bg(node.find("game_bg")),
      sp_role(node.find("game_bg/sp_role")),
      sp_son(node.find("game_bg/sp_son")),
      item_layer(node.find("game_bg/item_layer")),
      txt_role(node.find("txt_role")),
      img_hint(node.find("img_hint")) {
  for (std::size_t i = 0; i < img_bg.size(); ++i) img_bg[i] = &game_bg.find("img_bg" + std::to_string(i));
  node.find("btn_touch").setComponent(std::make_unique<ChaseTouchArea>(*this));
  contacts_.setWorldOrigin({canvasSize().x / 2, canvasSize().y / 2});
  contacts_.setTags({"zhui"}, {"speed_up", "speed_down"});
  contacts_.setLayer(item_layer);
  for (Node* runner : {&sp_role, &sp_son}) {
    auto sp = std::make_unique<GameSp>(app, *runner);
    sp->setBlocker(&contacts_);
    runner->setComponent(std::move(sp));
    contacts_.addBody(*runner);
  }
}

UI_Game::~UI_Game() {
  role().setBlocker(nullptr);
  son().setBlocker(nullptr);
}

GameSp& UI_Game::role() {
  return *sp_role.componentAs<GameSp>();
}
GameSp& UI_Game::son() {
  return *sp_son.componentAs<GameSp>();
}

Vec2 UI_Game::canvasSize() const {
  const Node* root = &node_;
  while (root->parent()) root = root->parent();
  return root->effectiveSize();
}

// World units are canvas units measured from the canvas centre.
Vec2 UI_Game::worldPosition(const Node& n) const {
  return contacts_.toWorld(canvasPivot(n));
}

Vec2 UI_Game::worldToCanvasPosition(Vec2 canvasSize, Vec2 world) {
  const Vec2 viewport{0.5f + world.x / kCameraView.x, 0.5f + world.y / kCameraView.y};
  return {viewport.x * canvasSize.x, viewport.y * canvasSize.y};
}

void UI_Game::init() {
  for (const char* tag : {"zhui", "speed_up", "speed_down"}) item_layer.destroyChildrenWithTag(tag);
  contacts_.forget();
  if (approaching_) app().services().tween->cancel(sp_role);
  approaching_ = false;
  sinceSteered_ = 0;
  img_hint.setActive(false);
  game_move_offy = 0;
  app().state.game_start_move = 0;
  move_step = 0;
  img_move_index = 0;
  move_add = 0;
  game_bg.setPosition({0, 0});
  for (std::size_t i = 0; i < img_bg.size(); ++i) img_bg[i]->setPosition({0, kTileHeight * static_cast<float>(i)});
  sp_role.setPosition({0, kRoleStartY});
  role().init(false);
  sp_son.setPosition({0, 0});
  son().init(true);
  // The son runs straight in his lane until his first steering draw: the first row leaves it open.
  addThingAll(sp_role.position().y + kRowAhead, sp_son.position().x);
}

// The hint shows when a heat starts until the player has dragged once, and again whenever a
// running heat goes a while without a drag.
void UI_Game::btnStart() {
  sinceSteered_ = 0;
  img_hint.setActive(!dragged_);
  app().state.game_start_move = 1;
  role().spRun();
  son().spRun();
}

// count items in distinct lanes; the first one is the row's speed item when it has one. A row
// of obstacles only keeps one lane open, so no row blocks the whole street.
void UI_Game::addThingAll(float offy, std::optional<float> openLane) {
  App& a = app();
  Random& random = *a.services().random;
  const int count = random.range(allInt(app(), gen::chase_row_least), allInt(app(), gen::chase_row_most));
  a.services().log->info("t_num = " + std::to_string(count));
  const int special =
      a.getRand_index({allInt(app(), gen::chase_speed_up_chance), allInt(app(), gen::chase_slow_down_chance)});
  a.services().log->info("t_index = " + std::to_string(special));
  const std::vector<int> lanes = a.RandomSortList(std::vector<int>{0, 1, 2, 3, 4});
  const int most = special >= 0 ? kLanes : kLanes - 1;
  int placed = 0;
  for (std::size_t i = 0; i < lanes.size() && placed < count && placed < most; ++i) {
    const int kind = placed == 0 && special >= 0 ? special + 1 : 0;
    const float x = PLACE_OFFX[static_cast<std::size_t>(lanes[i])];
    if (kind == 0 && openLane && x == *openLane) continue;
    addThing(kind, {x, offy});
    ++placed;
  }
}

void UI_Game::addThing(int kind, Vec2 position) {
  static const char* const templates[] = {"pre/sp_zui", "pre/sp_up", "pre/sp_down"};
  if (kind < 0 || kind > 2) return;
  Node& item = app().layouts().instantiate(templates[kind], item_layer);
  item.setPosition(position);
}

void UI_Game::onFixedStep(float dt) {
  const Vec2 p = worldToCanvasPosition(canvasSize(), worldPosition(sp_role));
  std::uint32_t xBits = 0;  // the float's bits: -0 and 0 write differently
  std::memcpy(&xBits, &p.x, sizeof xBits);
  if (roleXText_.empty() || xBits != roleXBits_) {
    roleXBits_ = xBits;
    roleXText_ = "x = " + decimal(p.x) + "\ny = ";
  }
  txt_role.setText(roleXText_ + decimal(p.y));
  if (app().state.game_start_move >= 1) {
    if (p.y >= kScrollFromY) scroll(role().sp_speed);
    catchTest();
  }
  if (pressBtn) steer();
  remindOfTheDrag(dt);
  stepRunners(dt);
  dealContacts();
}

void UI_Game::scroll(float s) {
  game_move_offy -= s;
  move_add += s;
  item_add_offy += s;
  game_bg.setPosition({0, game_move_offy});
  if (move_add >= kTileHeight) {
    // The tile that has left the screen below goes on top of the highest one.
    move_add = 0;
    move_step += 1;
    img_bg[static_cast<std::size_t>(img_move_index)]->setPosition(
        {0, static_cast<float>(move_step) * kTileHeight + 3 * kTileHeight});
    img_move_index = (img_move_index + 1) % 4;
  }
  if (item_add_offy >= allDecimal(app(), gen::chase_row_distance)) {
    item_add_offy = 0;
    addThingAll(sp_role.position().y + kRowAhead);
  }
}

// By distance either way: a runner who has passed the son catches him too.
void UI_Game::catchTest() {
  if (std::fabs(sp_role.position().y - sp_son.position().y) > allDecimal(app(), gen::chase_catch_distance)) return;
  app().state.game_start_move = 0;
  img_hint.setActive(false);
  son().spStop();
  approaching_ = true;
  app().services().tween->moveTo(sp_role, sp_son.position(), kApproachSeconds, [this] {
    approaching_ = false;
    roleMoveOver();
  });
}

// The finger's movement since the last step steers, not where it is.
void UI_Game::steer() {
  const Vec2 q = pointer_pos;
  const float d = q.x - start_press_pos.x;
  start_press_pos = q;
  role().spMove(d < 0 ? -1 : d > 0 ? 1 : 0);
  hideHintOnDrag(d);
}

void UI_Game::hideHintOnDrag(float d) {
  if (d == 0) return;
  dragged_ = true;
  sinceSteered_ = 0;
  img_hint.setActive(false);
}

// Only the finger moves the runner sideways; a player who has not steered for a while, held
// behind a row perhaps, is shown how again.
void UI_Game::remindOfTheDrag(float dt) {
  if (app().state.game_start_move < 1) return;
  sinceSteered_ += dt;
  if (sinceSteered_ >= kRemindAfter) img_hint.setActive(true);
}

// While the approach's tween carries the player's runner, his own steps would fight it; he
// keeps his run animation all the same.
void UI_Game::stepRunners(float dt) {
  if (!approaching_) role().onFixedStep(dt);
  son().onFixedStep(dt);
}

void UI_Game::dealContacts() {
  for (const ContactEvent& e : contacts_.test()) {
    GameSp& runner = *e.body->componentAs<GameSp>();
    if (e.phase == ContactPhase::Enter) {
      if (e.solid) {
        runner.onObstacleEnter(e.tag, e.position);
      } else {
        runner.onItemEnter(e.tag);
      }
    } else if (e.solid) {
      runner.onObstacleExit(e.tag);
    }
  }
}

void UI_Game::roleMoveOver() {
  role().spStop();
  GameState& s = app().state;
  int row = 0;
  switch (s.game_step_index) {
    case 0:
      s.game_step_index = 1;
      row = 7;
      break;
    case 1:
      s.game_step_index = 2;
      row = 11;
      break;
    case 2:
      row = 14;
      break;
    default:
      return;
  }
  app().showPanel<UI_Talk>().init(row);
}

void UI_Game::onPointerDown(Vec2 pos) {
  pressBtn = true;
  start_press_pos = pos;
  pointer_pos = pos;
}

void UI_Game::onPointerMove(Vec2 pos) {
  pointer_pos = pos;
}

void UI_Game::onPointerUp() {
  pressBtn = false;
  role().move_index = 0;
}

void UI_Game::onPointerExit() {
  pressBtn = false;
  role().move_index = 0;
}

}  // namespace dl
