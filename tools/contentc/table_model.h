#pragma once
// The content compiler's in-memory form of the reference data: one list of rows per table, each
// row a value per field of its class (absent fields hold nothing), with the place it came from.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace contentc {

enum class FieldKind { Int, Float, Text };

using Value = std::variant<std::int32_t, float, std::string>;

struct FieldInfo {
  std::string name;
  FieldKind kind;
  int number;
};

// One table of the reference-data root: its row class, its field in the root, its source file.
struct TableInfo {
  std::string element;  // row class name, also the XML element of a row ("TowerReference")
  std::string field;    // the root's repeated field ("tower_res")
  std::string file;     // source file of its rows ("tower.xml")
  int number;           // the root's field number
  std::vector<FieldInfo> fields;

  // Index into fields, or -1.
  int FieldIndex(std::string_view name) const;
};

struct Row {
  std::vector<std::optional<Value>> values;  // one per field of the table
  std::string file;                          // where it was read from; empty for decoded rows
  int line = 0;
  int number = 0;  // 1-based position within its table
};

struct TableData {
  const TableInfo* info = nullptr;
  std::vector<Row> rows;
};

// Every table of the root, in field-number order.
struct DataSet {
  std::vector<TableData> tables;

  static DataSet Empty(const std::vector<TableInfo>& infos);
  TableData* Find(std::string_view element);
  const TableData* Find(std::string_view element) const;
  std::size_t RowCount() const;
};

// Reading a row's fields by name; the field must exist in the row's table.
std::optional<std::int32_t> IntField(const TableData& table, const Row& row, std::string_view field);
std::optional<float> FloatField(const TableData& table, const Row& row, std::string_view field);
std::optional<std::string> TextField(const TableData& table, const Row& row, std::string_view field);

// "tower.xml:25: TowerReference row 3" (decoded rows: "TowerReference row 3").
std::string Where(const TableData& table, const Row& row);

// Texts of values as the sources write them; floats in their shortest exact form.
std::string FormatValue(const Value& value);
// Parses a source text for a field of the given kind; nothing on a malformed or out-of-range text.
std::optional<Value> ParseValue(FieldKind kind, std::string_view text);

}  // namespace contentc
