/*
 * Builds and searches the in-memory tables and converts single values to and from text. A DataSet
 * starts as one empty table per TableInfo, and rows are then added through Find. Values match
 * fields by position, so a row's values must keep the order and length of the table's fields.
 */
#include "table_model.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace contentc {

int TableInfo::FieldIndex(std::string_view name) const {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Each table keeps a pointer into infos, so that vector must outlive the set and must not be
// resized meanwhile.
DataSet DataSet::Empty(const std::vector<TableInfo>& infos) {
  DataSet set;
  for (const auto& info : infos) set.tables.push_back(TableData{&info, {}});
  return set;
}

TableData* DataSet::Find(std::string_view element) {
  for (auto& t : tables) {
    if (t.info->element == element) return &t;
  }
  return nullptr;
}

const TableData* DataSet::Find(std::string_view element) const {
  return const_cast<DataSet*>(this)->Find(element);
}

std::size_t DataSet::RowCount() const {
  std::size_t n = 0;
  for (const auto& t : tables) n += t.rows.size();
  return n;
}

namespace {
// An unknown field name is a programming error and throws, while an absent value comes back as an
// empty optional. The reference points into the row.
const std::optional<Value>& FieldValue(const TableData& table, const Row& row, std::string_view field) {
  int i = table.info->FieldIndex(field);
  if (i < 0) throw std::logic_error(table.info->element + " has no field " + std::string(field));
  return row.values.at(static_cast<std::size_t>(i));
}
}  // namespace

std::optional<std::int32_t> IntField(const TableData& table, const Row& row, std::string_view field) {
  const auto& v = FieldValue(table, row, field);
  // A value of another kind also gives nothing: there is no conversion, so a Float field read here
  // yields nullopt even for 3.0.
  if (!v || !std::holds_alternative<std::int32_t>(*v)) return std::nullopt;
  return std::get<std::int32_t>(*v);
}

std::optional<float> FloatField(const TableData& table, const Row& row, std::string_view field) {
  const auto& v = FieldValue(table, row, field);
  if (!v || !std::holds_alternative<float>(*v)) return std::nullopt;
  return std::get<float>(*v);
}

std::optional<std::string> TextField(const TableData& table, const Row& row, std::string_view field) {
  const auto& v = FieldValue(table, row, field);
  if (!v || !std::holds_alternative<std::string>(*v)) return std::nullopt;
  return std::get<std::string>(*v);
}

std::string Where(const TableData& table, const Row& row) {
  std::string s;
  if (!row.file.empty()) s = row.file + ":" + std::to_string(row.line) + ": ";
  return s + table.info->element + " row " + std::to_string(row.number);
}

std::string FormatValue(const Value& value) {
  if (const auto* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
  if (const auto* f = std::get_if<float>(&value)) {
    char buf[64];
    // to_chars ignores the locale and gives the shortest digits that parse back to the same float:
    // 0.1f becomes "0.1".
    auto r = std::to_chars(buf, buf + sizeof buf, *f);
    return std::string(buf, r.ptr);
  }
  return std::get<std::string>(value);
}

std::optional<Value> ParseValue(FieldKind kind, std::string_view text) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  switch (kind) {
    case FieldKind::Int: {
      if (!text.empty() && text.front() == '+') return std::nullopt;
      std::int32_t v = 0;
      auto r = std::from_chars(first, last, v);
      // The whole text has to be consumed: "12x" stops at the x, and "2147483648" sets ec as out
      // of range.
      if (r.ec != std::errc() || r.ptr != last || text.empty()) return std::nullopt;
      return Value(v);
    }
    case FieldKind::Float: {
      float v = 0;
      auto r = std::from_chars(first, last, v);
      // from_chars accepts "inf" and "nan", so finiteness needs its own test.
      if (r.ec != std::errc() || r.ptr != last || text.empty() || !std::isfinite(v)) return std::nullopt;
      return Value(v);
    }
    case FieldKind::Text:
      return Value(std::string(text));
  }
  return std::nullopt;
}

}  // namespace contentc
