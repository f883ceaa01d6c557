// The JSON files beside the layouts and a scenario's counts: numbers out of range are refused
// with one message naming the file and the key, before any conversion could overflow.
#include <sstream>

#include "harness.hpp"
#include "scenario/script.hpp"

namespace dl {
namespace {

// The first `from` in the file is swapped for `to`, and `message` is a part of the error text that
// must come back, not all of it.
struct BadJson {
  const char* name;
  const char* file;
  std::string from, to;
  const char* message;
};

TEST(BadInput, OutOfRangeNumbersInTheSettingsAndAnimationsNameTheFileAndKey) {
  const BadJson cases[] = {
      {"a switch beyond any double", "settings.json", "\"ads_enabled\": true", "\"ads_enabled\": 1e400",
       "/settings.json: not valid JSON: "},
      {"a huge number for a text", "settings.json", "\"review_url\": \"https://apps.example.com/dalang/review\"",
       "\"review_url\": 99999999999", "/settings.json: \"review_url\" must be a text"},
      {"a frame rate beyond any float", "scene/animations.json",
       "\"fps\": ", "\"fps\": 1e300, \"comment\": ", "\"fps\" must be a number above 0, at most 1000"},
      {"a frame rate beyond any double", "scene/animations.json",
       "\"fps\": ", "\"fps\": -1e999, \"comment\": ", "animations.json: not valid JSON: "},
  };
  for (const BadJson& c : cases) {
    test::DataCopy data;
    std::string text = data.read(c.file);
    const std::size_t at = text.find(c.from);
    // A text no longer in the data file must stop the test here, since replacing at npos would
    // throw out_of_range.
    ASSERT_NE(at, std::string::npos) << c.name;
    // In the frame rate cases the old number moves to a "comment" key: "fps": 30 would become
    // "fps": 1e300, "comment": 30.
    text.replace(at, c.from.size(), c.to);
    data.write(c.file, text);
    PlaythroughOptions o;
    o.dataDir = data.dir();
    std::string message;
    try {
      Playthrough game(o);
    } catch (const std::runtime_error& e) {
      message = e.what();
    }
    // When nothing is thrown the message stays empty and this check fails.
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": got \"" << message << "\"";
  }
}

TEST(BadInput, AScenarioCountBeyondItsLimitFailsItsLine) {
  PlaythroughOptions o;
  o.boot = false;
  Playthrough game(o);
  for (const char* script : {"restart\nsteps 2000000000\n", "restart\nframes -1\n", "restart\nsteps 1e9\n"}) {
    std::ostringstream out, err;
    EXPECT_EQ(runScript(game, script, out, err), 1) << script;
    EXPECT_EQ(err.str().rfind("line 2: ", 0), 0u) << script << ": " << err.str();
  }
}

}  // namespace
}  // namespace dl
