// Fuzz target: any bytes as a data table, parsed and checked against every table's declared cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/data_table.hpp"
#include "core/table_schema.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  dl::DataTable table;
  table.parse(text);
  for (const dl::TableSchema& schema : dl::tableSchemas()) {
    if (dl::checkTable(table, schema)) continue;
    // An accepted table is read the way the rules read it: every declared cell must be a
    // number of its kind and no less than the least the table declares.
    for (const dl::CellRule& rule : schema.cells) {
      const int last = rule.lastRow < 0 ? table.rowCount() - 1 : rule.lastRow;
      for (int r = rule.firstRow; r <= last; ++r) {
        const double v =
            rule.kind == dl::CellKind::Int ? table.cellInt(rule.column, r) : table.cellDouble(rule.column, r);
        if (!table.has(rule.column, r) || v < rule.min) std::abort();
      }
    }
  }
  return 0;
}
