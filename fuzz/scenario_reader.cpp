// Fuzz target: any bytes as a scenario, split line by line and played on a fresh game that
// boots only when the script restarts it; every failure must come back as a line's message.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "scenario/script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    try {
      (void)dl::tokenize(line);
    } catch (const dl::ScenarioError&) {
    }
  }
  dl::PlaythroughOptions o;
  o.dataDir = DALANG_FUZZ_DATA;
  o.boot = false;
  dl::Playthrough game(o);
  std::ostringstream out, err;
  dl::runScript(game, text, out, err);
  return 0;
}
