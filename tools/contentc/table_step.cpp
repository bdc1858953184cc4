/*
 * Turns a folder of table sources into one encoded reference-data file, and turns such a file back
 * into sources or a single document. Both directions meet in a DataSet: compiling reads, checks
 * and encodes it, while dumping decodes it, tests its texts and writes it out. Problems are
 * written to the log and end in exit code 1.
 */
#include "table_step.h"

#include <fstream>
#include <iterator>
#include <ostream>

#include "engine/platform/paths.h"
#include "table_binding.h"
#include "table_checks.h"
#include "table_sources.h"

namespace contentc {
namespace fs = std::filesystem;

namespace {

// Caps the printed lines only; the summary in RunTablesStep still gives the full count.
constexpr std::size_t kMaxListedErrors = 100;

// With 130 errors this prints the first 100 and then "... and 30 more".
void ListErrors(const std::vector<std::string>& errors, std::ostream& log) {
  for (std::size_t i = 0; i < errors.size() && i < kMaxListedErrors; ++i) log << "error: " << errors[i] << "\n";
  if (errors.size() > kMaxListedErrors) log << "... and " << errors.size() - kMaxListedErrors << " more\n";
}

}  // namespace

bool CompileTables(const fs::path& src, std::vector<std::uint8_t>& bytes, std::vector<std::string>& errors) {
  // The caller's list may already hold entries, so success means that the list has not grown, not
  // that it is empty.
  const std::size_t before = errors.size();
  DataSet data = ReadTableSources(src, TableInfos(), errors);
  // Checks run only on data that was read without a new error.
  if (errors.size() == before) CheckTables(data, errors);
  if (errors.size() != before) return false;
  bytes = EncodeReferenceData(data);
  return true;
}

int RunTablesStep(const fs::path& src, const fs::path& out, std::ostream& log) {
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> errors;
  if (!CompileTables(src, bytes, errors)) {
    ListErrors(errors, log);
    log << "contentc: table sources in " << src.string() << " rejected (" << errors.size() << " problem"
        << (errors.size() == 1 ? "" : "s") << ")\n";
    return 1;
  }
  std::string error;
  const fs::path target = out / kReferenceDataPath;
  // A view, not a copy: `bytes` has to stay unchanged until the write returns.
  const std::string_view whole(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Build output, readable like the packages next to it.
  if (!engine::platform::WriteFileAtomically(target, whole, &error, 0644)) {
    log << "error: " << error << "\n";
    return 1;
  }
  return 0;
}

int RunDumpStep(const fs::path& file, const fs::path& outDir, std::ostream& out, std::ostream& log) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log << "error: " << file.string() << ": cannot be read\n";
    return 1;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DataSet data = DataSet::Empty(TableInfos());
  std::string error;
  if (!DecodeReferenceData(bytes, data, error)) {
    log << "error: " << file.string() << ": " << error << "\n";
    return 1;
  }
  // A text is written whole or not at all.
  error = FirstUnwritableText(data);
  // Tested before either kind of output starts, so a refused file produces no partial dump.
  if (!error.empty()) {
    log << "error: " << file.string() << ": " << error << "\n";
    return 1;
  }
  if (outDir.empty()) {
    WriteTableDocument(data, out);
    // The stream's state is the only sign of a failed write here, so it decides the exit code.
    return out ? 0 : 1;
  }
  if (!WriteTableSources(data, outDir, error)) {
    log << "error: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace contentc
