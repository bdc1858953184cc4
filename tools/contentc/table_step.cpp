#include "table_step.h"

#include <fstream>
#include <iterator>
#include <ostream>

#include "table_binding.h"
#include "table_checks.h"
#include "table_sources.h"

namespace contentc {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxListedErrors = 100;

void ListErrors(const std::vector<std::string>& errors, std::ostream& log) {
  for (std::size_t i = 0; i < errors.size() && i < kMaxListedErrors; ++i) log << "error: " << errors[i] << "\n";
  if (errors.size() > kMaxListedErrors) log << "... and " << errors.size() - kMaxListedErrors << " more\n";
}

bool WriteWhole(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) {
    error = path.parent_path().string() + ": " + ec.message();
    return false;
  }
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      error = tmp.string() + ": cannot be written";
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    error = path.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace

bool CompileTables(const fs::path& src, std::vector<std::uint8_t>& bytes, std::vector<std::string>& errors) {
  const std::size_t before = errors.size();
  DataSet data = ReadTableSources(src, TableInfos(), errors);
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
  if (!WriteWhole(target, bytes, error)) {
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
  if (outDir.empty()) {
    WriteTableDocument(data, out);
    return out ? 0 : 1;
  }
  if (!WriteTableSources(data, outDir, error)) {
    log << "error: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace contentc
