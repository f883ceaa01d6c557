// Fuzz target: any bytes as a dialogue file, checked, then walked the way the dialogue panel
// reads an accepted one: speakers, sides, portraits, choices and the rows they lead to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/data_table.hpp"
#include "core/table_schema.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  dl::DataTable talk;
  talk.parse(text);
  if (dl::checkTalk(talk, "talk_data1.csv")) return 0;
  for (int r = 0; r < talk.rowCount(); ++r) {
    (void)talk.cellInt(2, r);
    if (talk.cell(0, r) != "选项") continue;
    if (r == 0 || dl::splitOn(talk.cell(1, r), "|").size() != 2) std::abort();
    for (const std::string& target : dl::splitOn(talk.cell(5, r), "|")) {
      auto row = dl::parseInt(target);
      if (!row || *row < 0 || *row >= talk.rowCount()) std::abort();
    }
  }
  return 0;
}
