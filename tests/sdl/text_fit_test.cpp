// Large text on every panel: each shown text is laid out in its box at the window's scale as
// the renderer lays it out, and must fit there, larger than its own size where there is room,
// without running into a picture or a button beside it.
#include <SDL_image.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/Playthrough.hpp"
#include "platform/rich_text.hpp"
#include "sdl_fixture.hpp"
#include "story/UI_Result.hpp"

namespace dl::sdl {
namespace {

struct Fit {
  int checked = 0;
  int enlarged = 0;  // drawn larger than at the text's own size
  std::vector<std::string> faults;
};

// Shows node and everything below it, every dialog of a panel as if opened at once.
void showAll(Node& node) {
  node.setActive(true);
  for (const auto& c : node.children()) showAll(*c);
}

// Where drawText puts the laid-out words in the text's box.
SDL_Rect inkRect(const Node& node, const SDL_Rect& r, const TextLayout& l) {
  const int x = node.align() == Align::Left    ? r.x
                : node.align() == Align::Right ? r.x + r.w - l.width
                                               : r.x + (r.w - l.width) / 2;
  return {x, r.y + (r.h - l.height) / 2, l.width, l.height};
}

// The first shown picture or button in the tree at s (a sibling of the text, or inside one) that
// the words' ink runs into; one that holds the whole text box is the background it is written on.
std::string runsInto(const Node& s, const SDL_Rect& box, const SDL_Rect& ink, float scale) {
  if (!s.active()) return "";
  if (!s.sprite().empty() || s.isButton()) {
    const SDL_Rect sr = pixelRect(s, scale);
    SDL_Rect both;
    const bool background = SDL_IntersectRect(&sr, &box, &both) && SDL_RectEquals(&both, &box);
    // A pixel of anti-aliasing either way is not running into it.
    const SDL_Rect in{sr.x + 1, sr.y + 1, sr.w - 2, sr.h - 2};
    if (!background && SDL_IntersectRect(&ink, &in, &both)) return s.path();
    if (s.isButton()) return "";  // what a button holds is its own business
  }
  for (const auto& c : s.children()) {
    if (std::string hit = runsInto(*c, box, ink, scale); !hit.empty()) return hit;
  }
  return "";
}

std::string runsIntoSibling(const Node& node, const SDL_Rect& box, const SDL_Rect& ink, float scale) {
  if (!node.parent()) return "";
  const bool onScreen = !node.parent()->parent();  // on the main screen, under the panels' layers
  for (const auto& c : node.parent()->children()) {
    if (c.get() == &node) continue;
    if (onScreen && c->name().rfind("ui_", 0) == 0) continue;  // a panel or dialog drawn over it
    if (std::string hit = runsInto(*c, box, ink, scale); !hit.empty()) return hit;
  }
  return "";
}

// Every shown text below node, as drawText lays it out at this scale.
void checkTexts(const Node& node, FontSet& fonts, float scale, Fit& fit) {
  if (!node.active()) return;
  if (node.hasText() && !node.text().empty()) {
    const SDL_Rect r = pixelRect(node, scale);
    const int px = textPixels(node, scale), own = ownTextPixels(node, scale);
    const TextLayout l =
        layoutText(fonts, parseRichText(node.text()), node.textColor(), px, r.w, r.h, own < px ? own : 0);
    ++fit.checked;
    if (l.px > own) ++fit.enlarged;
    if (r.w <= 0 || r.h <= 0 || !l.fits || l.width > r.w || l.height > r.h) {
      fit.faults.push_back(node.path() + " \"" + node.text() + "\": " + std::to_string(l.width) + "x" +
                           std::to_string(l.height) + " at " + std::to_string(l.px) + "px in " + std::to_string(r.w) +
                           "x" + std::to_string(r.h));
    } else if (const std::string other = runsIntoSibling(node, r, inkRect(node, r, l), scale); !other.empty()) {
      fit.faults.push_back(node.path() + " \"" + node.text() + "\" runs into " + other + " at " + std::to_string(l.px) +
                           "px");
    }
  }
  for (const auto& c : node.children()) checkTexts(*c, fonts, scale, fit);
}

struct LargeText : SdlTest {
  std::unique_ptr<Playthrough> game;
  Fit fit;

  void boot(std::int32_t firstGame, std::vector<std::pair<const char*, std::int32_t>> more = {}) {
    PlaythroughOptions o;
    o.dataDir = DALANG_TEST_DATA;
    o.boot = false;
    game = std::make_unique<Playthrough>(o);
    const std::pair<const char*, std::int32_t> prefs[] = {
        {"first_game", firstGame}, {"text_size", 1},       {"total_money", 2000000}, {"total_loan_num", 280000},
        {"task_index", 3},         {"fish_open0", 1},      {"catch_open0", 1},       {"dig_permit", 1},
        {"car_state", 1},          {"truck_state", 1},     {"baitan_is_employ", 1},  {"rubbish_is_buy", 1},
        {"car_is_employ", 1},      {"truck_is_employ", 1}, {"is_petty_loan", 1},     {"petty_loan_day", 3}};
    for (auto [key, value] : prefs) game->setPref(key, value);
    for (auto [key, value] : more) game->setPref(key, value);
    game->boot();
    ASSERT_EQ(game->loadError(), "");
    ASSERT_FLOAT_EQ(game->root().textScale(), 1.25f);
  }
  // With DALANG_LARGE_TEXT_SHOTS=DIR, each look is also drawn at 450 x 800 into DIR.
  void picture(const std::string& what) {
    const char* dir = std::getenv("DALANG_LARGE_TEXT_SHOTS");
    if (!dir) return;
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, 450, 800, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(small);
    {
      SceneRenderer draw(r, std::string(DALANG_TEST_DATA) + "/sprites", *fonts, nullptr);
      draw.draw(game->root(), 450.0f / kCanvasW);
    }
    std::string name = what;
    for (char& c : name) c = (c == '/' || c == ' ' || c == ',') ? '_' : c;
    IMG_SavePNG(small, (std::string(dir) + "/" + std::to_string(++shots) + "_" + name + ".png").c_str());
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(small);
  }
  int shots = 0;

  // What the player sees now, at the small window's scale and the large one's.
  void look(const std::string& what) {
    picture(what);
    for (float scale : {450.0f / kCanvasW, 1.0f}) {
      Fit now;
      checkTexts(game->root(), *fonts, scale, now);
      fit.checked += now.checked;
      fit.enlarged += now.enlarged;
      for (const std::string& f : now.faults) fit.faults.push_back(what + " at " + std::to_string(scale) + ": " + f);
    }
  }
};

TEST_F(LargeText, EveryShownTextOfEveryPanelFitsItsBox) {
  // Each menu entry's panel as it opens, over the same game.
  for (const char* menu : {"ui_live", "ui_computer"}) {
    for (int i = 0; i <= 8; ++i) {
      boot(1);
      game->press(std::string(menu) == "ui_live" ? "btn_main1" : "btn_main2");
      look(menu);
      const std::string entry = std::string(menu) + "/btn_press" + std::to_string(i);
      game->press(entry);
      look(entry);
    }
  }
  // The main screen, the settings and the record, the sleep question and every step of two nights.
  boot(1);
  look("the main screen");
  game->press("btn_main3");
  look("ui_set");
  game->press("ui_set/btn_history");
  look("ui_history, empty");
  game->press("ui_history/btn_close");
  game->press("ui_set/btn_set0");
  UI_Result& r = game->app().panel<UI_Result>();
  for (int night = 0; night < 2; ++night) {
    game->press("btn_main0");
    look("ui_sleep");
    game->press("ui_sleep/btn_sleep1");
    for (int guard = 0; guard < 30 && game->shown("ui_result"); ++guard) {
      look("ui_result step " + std::to_string(r.result_state));
      if (r.in_sleeping != 0) {
        game->fixedSteps(101);
      } else {
        game->press("ui_result/btn_result");
      }
    }
  }
  game->press("btn_main3");
  game->press("ui_set/btn_history");
  look("ui_history");
  // The early repayment's question.
  game->press("ui_history/btn_close");
  game->press("ui_set/btn_set0");
  game->press("btn_repay");
  look("ui_repay");
  // Every text of every layout in its box, each panel with all its dialogs shown.
  boot(1);
  for (const auto& panel : game->root().children()) {
    if (panel->name().rfind("ui_", 0) != 0) continue;
    showAll(*panel);
    look(panel->name() + " with everything shown");
    panel->setActive(false);
  }
  // The opening story's first lines.
  boot(0);
  for (int line = 0; line < 4 && game->shown("ui_cg"); ++line) {
    look("ui_cg line " + std::to_string(line));
    game->press("ui_cg/btn_press");
  }
  // Every line of two tasks' conversations, spoken or narrated, with their portraits.
  for (std::int32_t task : {4, 10}) {
    boot(1, {{"task_index", task}, {"total_money", 60000}});
    game->press("img_task/btn_ok");
    game->frames(1);
    for (int line = 0; line < 20 && game->shown("ui_talk"); ++line) {
      look("ui_talk task " + std::to_string(task) + " line " + std::to_string(line));
      game->press(game->shown("ui_talk/btn_select0") ? "ui_talk/btn_select0" : "ui_talk/btn_press");
    }
    EXPECT_FALSE(game->shown("ui_talk")) << "task " << task;
  }
  for (const std::string& f : fit.faults) ADD_FAILURE() << f;
  EXPECT_GT(fit.checked, 500);
  // Most texts have room to grow; only those that would leave their box are held back.
  EXPECT_GT(fit.enlarged, fit.checked * 6 / 10) << fit.enlarged << " of " << fit.checked;
  std::cout << fit.checked << " texts checked, " << fit.enlarged << " drawn larger than their own size\n";
}

}  // namespace
}  // namespace dl::sdl
