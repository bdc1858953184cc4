#pragma once
// The table step: table sources to res/bins/reference.bytes, and a reference-data file back to
// table sources.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "table_model.h"

namespace contentc {

// Where the table step writes, below the content output folder.
inline constexpr const char* kReferenceDataPath = "res/bins/reference.bytes";

// Reads and checks the sources of `src`; on success `bytes` holds the encoded file. On failure
// `errors` names each problem and `bytes` is left alone.
bool CompileTables(const std::filesystem::path& src, std::vector<std::uint8_t>& bytes,
                   std::vector<std::string>& errors);

// `contentc tables --src <dir> --out <dir>`: compiles and writes <out>/res/bins/reference.bytes
// (through a temporary file, so a failed run leaves no half-written file). Returns the exit code.
int RunTablesStep(const std::filesystem::path& src, const std::filesystem::path& out, std::ostream& log);

// `contentc dump <file> [--out <dir>]`: the file's rows as table sources, one file per table in
// <dir>, or one document on `out`. Returns the exit code.
int RunDumpStep(const std::filesystem::path& file, const std::filesystem::path& outDir, std::ostream& out,
                std::ostream& log);

}  // namespace contentc
