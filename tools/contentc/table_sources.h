#pragma once
// Readable table sources: XML files whose root "ReferenceData" holds one element per row, named
// after the row class, with one attribute per present field. Files are read in name order and
// rows keep their document order; rows of several tables may share a file.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "table_model.h"

namespace contentc {

// Reads every *.xml file of `dir`. Problems (XML errors, unknown rows or fields, malformed
// numbers) are appended to `errors`, each naming file, line, row and field.
DataSet ReadTableSources(const std::filesystem::path& dir, const std::vector<TableInfo>& infos,
                         std::vector<std::string>& errors);

// The first text XML cannot hold, even escaped: a NUL, bytes that are not UTF-8, U+FFFE or
// U+FFFF. Empty when every text can be written (control characters are written as character
// references, which ReadTableSources reads back); else "TowerReference row 3: field "x": ...".
std::string FirstUnwritableText(const DataSet& data);

// Writes all rows as one document, tables in field-number order.
void WriteTableDocument(const DataSet& data, std::ostream& out);

// Writes one source file per non-empty table (TableInfo::file) into `dir`, which is created.
// Returns false with `error` set when a file cannot be written.
bool WriteTableSources(const DataSet& data, const std::filesystem::path& dir, std::string& error);

}  // namespace contentc
