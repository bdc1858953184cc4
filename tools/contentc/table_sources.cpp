/*
 * Turns a folder of XML files into a DataSet and writes a DataSet back as XML, in one document or
 * one file per table. Reading collects problems and goes on: ReadFile fills the tables that
 * ReadTableSources created and stores even a row with faults, so callers have to look at errors
 * before using the data. Both writers share AppendRows and Save and do not test the texts, so
 * FirstUnwritableText has to be called first.
 */
#include "table_sources.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>

namespace contentc {
namespace fs = std::filesystem;

namespace {

constexpr const char* kRoot = "ReferenceData";

const char* KindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Int: return "a 32-bit integer";
    case FieldKind::Float: return "a decimal number";
    case FieldKind::Text: return "a text";
  }
  return "a value";
}

// Line numbers of byte offsets into one source buffer.
class LineIndex {
 public:
  explicit LineIndex(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') breaks_.push_back(static_cast<std::ptrdiff_t>(i));
    }
  }
  int LineOf(std::ptrdiff_t offset) const {
    auto it = std::lower_bound(breaks_.begin(), breaks_.end(), offset);
    return static_cast<int>(it - breaks_.begin()) + 1;
  }

 private:
  std::vector<std::ptrdiff_t> breaks_;
};

void ReadFile(const fs::path& path, DataSet& data, std::vector<std::string>& errors) {
  const std::string name = path.string();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors.push_back(name + ": cannot be read");
    return;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LineIndex lines(text);

  pugi::xml_document doc;
  // Forcing UTF-8 keeps pugixml from guessing and converting the encoding, so its offsets stay
  // byte offsets into text, as LineIndex needs.
  pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    errors.push_back(name + ":" + std::to_string(lines.LineOf(parsed.offset)) + ": XML error: " + parsed.description());
    return;
  }
  pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != kRoot) {
    errors.push_back(name + ":" + std::to_string(lines.LineOf(root.offset_debug())) + ": root element is <" +
                     root.name() + ">, expected <" + kRoot + ">");
    return;
  }
  for (pugi::xml_node node : root.children()) {
    if (node.type() != pugi::node_element) {
      if (node.type() == pugi::node_pcdata && std::string_view(node.value()).find_first_not_of(" \t\r\n") != std::string_view::npos) {
        errors.push_back(name + ":" + std::to_string(lines.LineOf(node.offset_debug())) + ": stray text in <" + kRoot + ">");
      }
      continue;
    }
    const int line = lines.LineOf(node.offset_debug());
    const std::string at = name + ":" + std::to_string(line) + ": ";
    TableData* table = data.Find(node.name());
    if (!table) {
      errors.push_back(at + "<" + node.name() + "> is not a table row");
      continue;
    }
    Row row;
    row.file = name;
    row.line = line;
    // Numbering runs on across files: if an earlier file gave this table 2 rows, the first one
    // here is row 3.
    row.number = static_cast<int>(table->rows.size()) + 1;
    row.values.resize(table->info->fields.size());
    const std::string where = at + table->info->element + " row " + std::to_string(row.number);
    // The parser drops comments and whitespace-only text by default, so neither counts as content.
    if (node.first_child()) errors.push_back(where + ": a row has attributes only, no content");
    for (pugi::xml_attribute attr : node.attributes()) {
      int index = table->info->FieldIndex(attr.name());
      if (index < 0) {
        errors.push_back(where + ": field \"" + attr.name() + "\" is not a field of " + table->info->element);
        continue;
      }
      const FieldInfo& field = table->info->fields[static_cast<std::size_t>(index)];
      std::optional<Value> value = ParseValue(field.kind, attr.value());
      if (!value) {
        errors.push_back(where + ": field \"" + field.name + "\": \"" + attr.value() + "\" is not " + KindName(field.kind));
        // The field stays absent but the row is kept, so one pass reports its other faults and
        // later row numbers stay right.
        continue;
      }
      row.values[static_cast<std::size_t>(index)] = std::move(value);
    }
    table->rows.push_back(std::move(row));
  }
}

// Why XML cannot hold the text, or nothing.
const char* Unwritable(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned b = *p;
    if (b == 0) return "holds a NUL character";
    if (b < 0x80) {
      ++p;
      continue;
    }
    // Lead byte: how many bytes follow, its bits, the least code point that needs them.
    int n;
    std::uint32_t c, least;
    // C0 and C1 could only start overlong forms of ASCII, and F5 upwards only code points past
    // 0x10FFFF, so the lead-byte ranges leave them out.
    if (b >= 0xC2 && b <= 0xDF) {
      n = 1;
      c = b & 0x1F;
      least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 2;
      c = b & 0x0F;
      least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 3;
      c = b & 0x07;
      least = 0x10000;
    } else {
      return "is not UTF-8";
    }
    // A sequence takes n + 1 bytes. This stops the loop below from reading past a text cut short,
    // such as one ending in E2 82, where 2 <= 2.
    if (end - p <= n) return "is not UTF-8";
    // For E2 82 AC, c starts as 0x02, becomes 0x82 and ends as 0x20AC.
    for (int i = 1; i <= n; ++i) {
      if ((p[i] & 0xC0) != 0x80) return "is not UTF-8";
      c = (c << 6) | (p[i] & 0x3F);
    }
    // Refuses overlong forms (E0 80 80 gives 0, below 0x800), values past the Unicode range (F4 90
    // 80 80 gives 0x110000) and surrogates (ED A0 80 gives 0xD800).
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return "is not UTF-8";
    if (c == 0xFFFE || c == 0xFFFF) return "holds a character XML cannot hold";
    p += n + 1;
  }
  return nullptr;
}

// An absent field gets no attribute and an empty text gets an empty one, so reading back keeps
// them apart. Texts pass through c_str(), which would cut them at a NUL.
void AppendRows(const TableData& table, pugi::xml_node parent) {
  for (const Row& row : table.rows) {
    pugi::xml_node node = parent.append_child(table.info->element.c_str());
    for (std::size_t i = 0; i < table.info->fields.size(); ++i) {
      if (!row.values[i]) continue;
      node.append_attribute(table.info->fields[i].name.c_str()).set_value(FormatValue(*row.values[i]).c_str());
    }
  }
}

// Adds the declaration to doc itself, so save a document only once. XML wants it first, hence
// prepend, and the node is built here so that it names the encoding.
void Save(pugi::xml_document& doc, std::ostream& out) {
  pugi::xml_node decl = doc.prepend_child(pugi::node_declaration);
  decl.append_attribute("version").set_value("1.0");
  decl.append_attribute("encoding").set_value("UTF-8");
  doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
}

}  // namespace

DataSet ReadTableSources(const fs::path& dir, const std::vector<TableInfo>& infos, std::vector<std::string>& errors) {
  DataSet data = DataSet::Empty(infos);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    errors.push_back(dir.string() + ": not a folder");
    return data;
  }
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".xml") files.push_back(entry.path());
  }
  if (ec) {
    errors.push_back(dir.string() + ": " + ec.message());
    return data;
  }
  if (files.empty()) errors.push_back(dir.string() + ": no table sources (*.xml)");
  // Directory order is unspecified; sorting gives the same files the same row order and row
  // numbers on every run.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) ReadFile(f, data, errors);
  return data;
}

std::string FirstUnwritableText(const DataSet& data) {
  for (const auto& table : data.tables) {
    for (const Row& row : table.rows) {
      for (std::size_t i = 0; i < table.info->fields.size(); ++i) {
        const auto* text = row.values[i] ? std::get_if<std::string>(&*row.values[i]) : nullptr;
        if (!text) continue;
        if (const char* why = Unwritable(*text)) {
          return Where(table, row) + ": field \"" + table.info->fields[i].name + "\": the text " + why;
        }
      }
    }
  }
  return {};
}

void WriteTableDocument(const DataSet& data, std::ostream& out) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child(kRoot);
  for (const auto& table : data.tables) AppendRows(table, root);
  Save(doc, out);
}

bool WriteTableSources(const DataSet& data, const fs::path& dir, std::string& error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = dir.string() + ": " + ec.message();
    return false;
  }
  for (const auto& table : data.tables) {
    if (table.rows.empty()) continue;
    pugi::xml_document doc;
    AppendRows(table, doc.append_child(kRoot));
    fs::path path = dir / table.info->file;
    // Binary mode keeps line ends as written on every platform. Old content is discarded, so each
    // table needs a file name of its own.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) Save(doc, out);
    // Catches a failed open, where Save was skipped, as well as a stream that failed during Save.
    // Files of earlier tables stay written.
    if (!out) {
      error = path.string() + ": cannot be written";
      return false;
    }
  }
  return true;
}

}  // namespace contentc
