// Fuzz target: any text through the colour markup parser and the colour reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/rich_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t shown = 0;
  for (const dl::TextRun& run : dl::parseRichText(text)) {
    // Runs are never empty and never hold more than was written.
    if (run.text.empty()) std::abort();
    shown += run.text.size();
  }
  if (shown > text.size()) std::abort();
  (void)dl::parseHexColor(text);
  return 0;
}
