// Sprites: an SVG fills exactly the box it is drawn in; a missing one is a plain box, logged once.
#include "platform/sdl/sprites.hpp"

#include <SDL_image.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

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

TEST_F(SdlTest, RasterisedPicturesAreKeptOnDiskByContentsAndSizeAndADamagedFileIsMadeAnew) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("dalang-sprite-cache-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "svg");
  auto picture = [&](const char* colour) {
    std::ofstream(dir / "svg" / "square.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                                              << "<rect width=\"10\" height=\"10\" fill=\"" << colour << "\"/></svg>";
  };
  // The colour of the picture's middle as a fresh cache draws it, and whether it came from disk.
  auto draw = [&](int w, int h, bool& fromDisk) {
    SpriteCache cache(renderer, (dir / "svg").string(), nullptr);
    cache.setDiskCache((dir / "cache").string());
    SDL_Texture* t = cache.get("square", w, h, false);
    EXPECT_NE(t, nullptr);
    SDL_RenderCopy(renderer, t, nullptr, nullptr);
    fromDisk = cache.readFromDisk() == 1;
    return pixel(360, 640);
  };
  auto files = [&] {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir / "cache")) out.push_back(e.path());
    return out;
  };
  picture("#FF0000");
  bool fromDisk = true;
  EXPECT_EQ(draw(40, 20, fromDisk), 0xFF0000u);
  EXPECT_FALSE(fromDisk) << "an empty cache rasterises";
  ASSERT_EQ(files().size(), 1u);
  EXPECT_EQ(draw(40, 20, fromDisk), 0xFF0000u);
  EXPECT_TRUE(fromDisk) << "the second start reads the file";

  // A flipped byte among the pixels, then a cut file: neither is drawn, both are made anew.
  const fs::path file = files().front();
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(-7, std::ios::end);
    f.put('\x01');
  }
  EXPECT_EQ(draw(40, 20, fromDisk), 0xFF0000u);
  EXPECT_FALSE(fromDisk);
  EXPECT_EQ(draw(40, 20, fromDisk), 0xFF0000u);
  EXPECT_TRUE(fromDisk) << "the damaged file was replaced";
  fs::resize_file(file, fs::file_size(file) - 100);
  EXPECT_EQ(draw(40, 20, fromDisk), 0xFF0000u);
  EXPECT_FALSE(fromDisk);

  // Another size and a changed picture are other files, never the old pixels.
  EXPECT_EQ(draw(30, 30, fromDisk), 0xFF0000u);
  EXPECT_FALSE(fromDisk);
  picture("#0000FF");
  EXPECT_EQ(draw(40, 20, fromDisk), 0x0000FFu);
  EXPECT_FALSE(fromDisk);

  // Preparing puts a picture on disk without keeping it; the next start reads it.
  {
    SpriteCache cache(renderer, (dir / "svg").string(), nullptr);
    cache.setDiskCache((dir / "cache").string());
    EXPECT_TRUE(cache.prepare({"square", 64, 64, false}));
    EXPECT_FALSE(cache.prepare({"square", 64, 64, false})) << "already there";
    EXPECT_EQ(cache.bytes(), 0u);
  }
  EXPECT_EQ(draw(64, 64, fromDisk), 0x0000FFu);
  EXPECT_TRUE(fromDisk);
  fs::remove_all(dir);
}

// The file a picture prepared while the screen is still leaves is the very file drawing it would
// leave, byte for byte, greyed or not: a later start reads the same pixels whichever made it.
TEST_F(SdlTest, APreparedPictureIsTheFileADrawnOneLeaves) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("dalang-sprite-prepared-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "svg");
  // Every channel differs, and the edges of the circle are see-through in part.
  std::ofstream(dir / "svg" / "pic.svg")
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
      << "<rect width=\"10\" height=\"10\" fill=\"#FF8010\"/><rect x=\"10\" width=\"10\" height=\"10\" "
      << "fill=\"#2060C0\" fill-opacity=\"0.5\"/><circle cx=\"10\" cy=\"5\" r=\"4\" fill=\"#40E080\"/></svg>";
  auto only = [](const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path());
    return out;
  };
  auto bytes = [](const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (bool grey : {false, true}) {
    fs::remove_all(dir / "drawn");
    fs::remove_all(dir / "prepared");
    {
      SpriteCache cache(renderer, (dir / "svg").string(), nullptr);
      cache.setDiskCache((dir / "drawn").string());
      ASSERT_NE(cache.get("pic", 57, 31, grey), nullptr);
    }
    {
      SpriteCache cache(renderer, (dir / "svg").string(), nullptr);
      cache.setDiskCache((dir / "prepared").string());
      ASSERT_TRUE(cache.prepare({"pic", 57, 31, grey}));
    }
    const auto drawn = only(dir / "drawn"), prepared = only(dir / "prepared");
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_EQ(drawn[0].filename(), prepared[0].filename());
    EXPECT_TRUE(bytes(drawn[0]) == bytes(prepared[0])) << "grey " << grey;
  }
  fs::remove_all(dir);
}

TEST_F(SdlTest, PruningTheDiskCacheRemovesPicturesOfOtherVersionsAndKeepsEverySizeOfTheCurrentOnes) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("dalang-sprite-prune-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "svg");
  auto picture = [&](const char* name, const char* colour) {
    std::ofstream(dir / "svg" / (std::string(name) + ".svg"))
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
        << "<rect width=\"10\" height=\"10\" fill=\"" << colour << "\"/></svg>";
  };
  auto files = [&] {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir / "cache")) out.insert(e.path().filename().string());
    return out;
  };
  auto prepare = [&](const std::string& name, int w, int h, bool grey) {
    SpriteCache cache(renderer, (dir / "svg").string(), nullptr);
    cache.setDiskCache((dir / "cache").string());
    EXPECT_TRUE(cache.prepare({name, w, h, grey}));
  };
  picture("btn-a", "#FF0000");  // a dash in the name, as the file name's parts are also
  picture("gone", "#00FF00");
  prepare("btn-a", 40, 20, false);
  prepare("btn-a", 40, 20, true);
  prepare("gone", 30, 30, false);
  const std::set<std::string> redVersion = files();
  ASSERT_EQ(redVersion.size(), 3u);
  picture("btn-a", "#0000FF");  // a new version of the game: the picture changed
  prepare("btn-a", 40, 20, false);
  prepare("btn-a", 64, 64, false);
  fs::remove(dir / "svg" / "gone.svg");
  // Left half written: long ago, and just now by another start still writing it.
  const fs::path oldTmp = dir / "cache" / "btn-a-40x20-0123456789abcdef.px.tmp41-0";
  const fs::path newTmp = dir / "cache" / "btn-a-40x20-0123456789abcdef.px.tmp42-0";
  std::ofstream(oldTmp) << "x";
  std::ofstream(newTmp) << "x";
  fs::last_write_time(oldTmp, fs::file_time_type::clock::now() - std::chrono::hours(1));
  std::set<std::string> blueVersion = files();

  SpriteCache cache(renderer, (dir / "svg").string(), nullptr);
  cache.setDiskCache((dir / "cache").string());
  EXPECT_EQ(cache.pruneDisk(), 4u) << "two red buttons, the gone picture, the old half-written file";
  std::set<std::string> kept = files();
  EXPECT_EQ(kept.size(), 3u);
  for (const std::string& f : redVersion) EXPECT_EQ(kept.count(f), 0u) << f << " is of the old version";
  EXPECT_EQ(kept.count(newTmp.filename().string()), 1u) << "a file being written is left alone";
  EXPECT_EQ(kept.count(oldTmp.filename().string()), 0u);
  // Both sizes of the current picture stay, and are read rather than rasterised.
  SDL_Texture* t = cache.get("btn-a", 64, 64, false);
  EXPECT_NE(t, nullptr);
  EXPECT_NE(cache.get("btn-a", 40, 20, false), nullptr);
  EXPECT_EQ(cache.readFromDisk(), 2u);
  EXPECT_EQ(cache.pruneDisk(), 0u) << "nothing more to remove";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dl::sdl
