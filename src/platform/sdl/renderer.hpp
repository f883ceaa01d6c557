// The scene tree drawn onto an SDL renderer: fills, sprites, filled bars, texts, clipping.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/scene.hpp"
#include "platform/sdl/sprites.hpp"
#include "platform/sdl/text.hpp"

namespace dl::sdl {

constexpr int kCanvasW = 720;
constexpr int kCanvasH = 1280;

// A node's rectangle in pixels of a target scale times the canvas, y pointing down.
SDL_Rect pixelRect(const Node& node, float scale);
// The pixel size a text node is laid out from: its size, the player's text size, the scale.
int textPixels(const Node& node, float scale);
// The same at the text's own size: an enlarged text shrinks back to it first where it would not fit.
int ownTextPixels(const Node& node, float scale);

// ARGB8888 pixels under a see-through colour, as SDL's blended fill leaves them, bit for bit.
void dimPixels(Uint32* pixels, std::size_t n, Color c);

class SceneRenderer {
 public:
  SceneRenderer(SDL_Renderer* renderer, const std::string& spriteDir, FontSet& fonts, Log* log);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Draws the tree into the renderer's current target, depth first, later siblings on top.
  // The pressed button (and what it holds) is drawn darker.
  void draw(const Node& root, float scale, const Node* pressed = nullptr);

  SpriteCache& sprites() { return sprites_; }
  // The pictures of the panels not shown now (the root's hidden children), as they would be
  // drawn at this scale if opened: what may be prepared while the player looks.
  std::vector<SpriteCache::Request> hiddenPanelPictures(const Node& root, float scale);
  TextCache& texts() { return texts_; }
  // Pixels of the kept backdrop under a popup that the last frame drew anew (0: it was reused).
  std::size_t backdropDrawn() const { return backdropDrawn_; }
  // Pixels of the target that the last frame drew (0: nothing had changed).
  std::size_t frameDrawn() const { return frameDrawn_; }
  // The target no longer holds the last frame (a new window surface, another picture drawn over
  // it): the next frame is drawn whole.
  void forget() { frameRoot_ = nullptr; }
  // Something else was drawn over these pixels of the target: the next frame draws them again.
  void drawnOver(const SDL_Rect& r) { SDL_UnionRect(&drawnOver_, &r, &drawnOver_); }

 private:
  struct Look {
    bool dark = false;  // a button held down
    bool grey = false;  // a button that cannot be pressed
  };
  void drawNode(const Node& node, Look look, const SDL_Rect& clip);
  // The pictures the drawing will ask for, as drawNode walks the tree: those from the node
  // from on (all when it is null).
  void collect(const Node& node, bool grey, const SDL_Rect& clip, std::vector<SpriteCache::Request>& out,
               const Node*& from) const;
  // A colour or picture over the whole target, in draw order: what may hide all before it.
  struct Covering {
    SpriteCache::Request picture;
    bool solid;  // an opaque colour; no picture to read
    const Node* node;
  };
  void coverings(const Node& node, bool grey, const SDL_Rect& clip, const SDL_Rect& all,
                 std::vector<Covering>& out) const;
  // The nodes from the node from on whose text the drawing shows, in draw order.
  void textsShown(const Node& node, const SDL_Rect& clip, std::vector<const Node*>& out, const Node*& from) const;
  void prepareTexts(const Node& root, const SDL_Rect& all);
  // Reads the pictures over the whole target from the last drawn back, until one hides the rest;
  // the last one is read together with every picture drawn after it, several at once.
  void loadCover(const Node& root, const SDL_Rect& all);
  // The last node in draw order that hides the whole target under an opaque colour or picture:
  // nothing drawn before it can be seen.
  const Node* lastCover(const Node& node, bool grey, const SDL_Rect& clip, const SDL_Rect& all) const;
  void drawFill(const Node& node, const SDL_Rect& r, Look look);
  void drawSprite(const Node& node, const SDL_Rect& r, Look look);
  void drawText(const Node& node, const SDL_Rect& r, Look look);
  void drawLine(const Node& node, const SDL_Rect& r, Look look);
  // The last panel shown that dims everything under it with a see-through colour over the
  // whole target, and nothing of its own besides its children; -1 when there is none.
  int dimmingPanel(const Node& root, const SDL_Rect& all) const;
  // One shown node as last drawn: a hash of everything that decides its pixels (its look, the look
  // it takes from the buttons above it, the clip it is drawn in, its place in the drawing order),
  // and the pixels it may touch.
  struct Seen {
    std::uint64_t look = 0;
    SDL_Rect extent{0, 0, 0, 0};
    bool known = false;  // extent computed
  };
  using SeenMap = std::unordered_map<const Node*, Seen>;
  // Records the node and all shown below it, in draw order.
  void record(const Node& node, Look look, const SDL_Rect& clip, std::uint64_t place, SeenMap& out) const;
  // The pixels that differ between two records (every extent of now is known afterwards); all of
  // them when whole.
  SDL_Rect changed(const SeenMap& before, SeenMap& now, bool whole);
  // The pixels a node's own drawing may touch: its box, its text where it leaves the box, its line.
  SDL_Rect extentOf(const Node& node);
  // Where a text laid out as e is drawn in the box r.
  static SDL_Rect textRect(const Node& node, const SDL_Rect& r, const TextCache::Entry& e);
  // Draws the root and its first panels, up to the dimming panel's colour, into the backdrop
  // texture: all of it when what covers the screen or the root's own look changed, only the
  // pixels of the nodes that changed otherwise, nothing when nothing did; then copies it into
  // the target within clip.
  // When the target holds what the panel dims (holdsUnder), the panel's colour is laid over it there
  // and the result copied into the backdrop instead. now: the record of what is under the panel.
  void drawBackdrop(const Node& root, int dim, const SDL_Rect& all, const SDL_Rect& clip, SDL_Texture* target,
                    SeenMap now, bool holdsUnder);
  // The record of the panels under the dimming one, as record() makes it from the root.
  void recordUnder(const Node& root, int dim, const SDL_Rect& all, SeenMap& out) const;
  // Whether the last frame drawn into the target showed the root as now and exactly the nodes under.
  bool lastFrameIs(const Node& root, const SeenMap& now, const SeenMap& under) const;
  // The target's pixels dimmed by the colour into a texture of its size; false when they cannot be.
  bool dimTargetInto(SDL_Texture* to, const SDL_Rect& all, Color c);
  // The root's own look and the panels under the dimming one, and its colour unless withDim is false,
  // drawn within clip.
  void drawUnderPanel(const Node& root, const SDL_Rect& rr, int dim, const SDL_Rect& clip, bool withDim = true);

  SDL_Renderer* renderer_;
  SpriteCache sprites_;
  TextCache texts_;
  float scale_ = 1;
  const Node* pressed_ = nullptr;
  const Node* cover_ = nullptr;  // drawing starts here; null once reached
  // While a dimming panel is shown: what is under it, drawn once, and what it was drawn from.
  SDL_Texture* backdrop_ = nullptr;
  std::string backdropOf_;               // the root's own look, the scale, the dimming colour, the cover
  SeenMap backdropNodes_;                // the nodes under the dimming panel as last drawn there
  const Node* backdropPanel_ = nullptr;  // the dimming panel it is of (compared, never followed)
  std::size_t backdropDrawn_ = 0;
  // The backdrop of a dimming panel that a popup dimming the screen again covers now, kept so that
  // closing the popup finds it: the same three, of the panel lowerPanel_.
  SDL_Texture* lower_ = nullptr;
  std::string lowerOf_;
  SeenMap lowerNodes_;
  const Node* lowerPanel_ = nullptr;
  void dropLower();
  // The target as the last frame left it: which root was drawn, at what size and scale, the
  // cover, and every node shown; a frame draws again only the pixels that changed since.
  const Node* frameRoot_ = nullptr;
  std::string frameOf_;
  SeenMap frameNodes_;
  std::size_t frameDrawn_ = 0;
  SDL_Rect drawnOver_{0, 0, 0, 0};
  bool windowKeeps_ = false;        // the window holds the last frame until drawn over
  const Node* skipFill_ = nullptr;  // the dimming panel, its colour already in the backdrop
};

}  // namespace dl::sdl
