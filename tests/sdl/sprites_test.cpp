// Sprites: an SVG fills exactly the box it is drawn in; a missing one is a plain box, logged once.
#include "platform/sdl/sprites.hpp"

#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/headless/headless.hpp"
#include "sdl_fixture.hpp"

namespace dl::sdl {
namespace {

TEST(StretchSvg, GivesTheDrawingTheBoxSizeAndKeepsItsViewBox) {
  std::string out =
      stretchSvg("<?xml?><svg xmlns='x' width=\"100\" height='100' viewBox=\"0 0 10 10\"><g/></svg>", 200, 50);
  EXPECT_EQ(out,
            "<?xml?><svg xmlns='x' viewBox=\"0 0 10 10\" width=\"200\" height=\"50\" "
            "preserveAspectRatio=\"none\"><g/></svg>");
  // Without a view box, the drawing's own size becomes it.
  EXPECT_EQ(stretchSvg("<svg width=\"40px\" height=\"20\">", 80, 80),
            "<svg viewBox=\"0 0 40 20\" width=\"80\" height=\"80\" preserveAspectRatio=\"none\">");
  // What cannot be understood is left as it is.
  EXPECT_EQ(stretchSvg("<svg width=40>", 80, 80), "<svg width=40>");
  EXPECT_EQ(stretchSvg("not a picture", 8, 8), "not a picture");
}

TEST_F(SdlTest, ASquarePictureStretchesOverAWideBoxAndAMissingOneIsAPlainBox) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("dalang-sprites-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "square.svg")
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" "
         "viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\" fill=\"#FF0000\"/></svg>";
  CapturingLog log;
  SpriteCache cache(renderer, dir.string(), &log);
  SDL_Texture* t = cache.get("square", 200, 50, false);
  ASSERT_NE(t, nullptr);
  int w = 0, h = 0;
  SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 50);
  EXPECT_TRUE(cache.opaque("square", 200, 50, false));
  SDL_RenderCopy(renderer, t, nullptr, nullptr);
  EXPECT_EQ(pixel(2, 640), 0xFF0000u);  // the left and right edges are painted, not left empty
  EXPECT_EQ(pixel(717, 640), 0xFF0000u);

  EXPECT_NE(cache.get("no_such_picture", 100, 60, false), nullptr);
  EXPECT_NE(cache.get("no_such_picture", 50, 30, false), nullptr);
  EXPECT_TRUE(cache.missing("no_such_picture"));
  EXPECT_EQ(log.errors.size(), 1u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dl::sdl
