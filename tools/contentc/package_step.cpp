/*
 * Builds the content output from the JSON sources and lists it. Packages turns each source into
 * one package file, using the Kind rows to find its source folder, output folder and extension,
 * and WriteFileInfo then hashes what lies on disk, so it must run after the packages are written.
 * The helpers report failure by throwing, and the three Run functions turn a std::exception into a
 * message on `err` and the result 1.
 */
#include "package_step.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/digest.h"
#include "engine/content/package.h"
#include "framework/content/xml_resource_list.h"
#include "package_art.h"

namespace contentc {
namespace {

namespace fs = std::filesystem;

// A row in kTemplateKinds is enough for Packages to clear and fill one more template folder.
struct Kind {
  const char* source;  // folder below the sources
  const char* folder;  // folder below the output
  const char* extension;
};

// Node templates; the package holds the one template.
const Kind kTemplateKinds[] = {
    {"ui", "res/ui", ".ui"},
    {"models", "res/models", ".model"},
    {"effects", "res/effects", ".effect"},
};
const Kind kAtlasKind = {"spriteatlases", "res/spriteatlases", ".spriteatlas"};
const Kind kSoundKind = {"sounds", "res/sounds", ".sound"};

// Changes ASCII letters only, so the result does not depend on the locale and UTF-8 bytes pass
// through untouched.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Parses with exceptions off: a syntax error comes back as a discarded value, and the message can
// then name the file.
nlohmann::json ReadJson(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  auto doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded()) throw std::runtime_error(file.string() + ": is not valid JSON");
  return doc;
}

// JSON files directly in the folder. A missing folder gives an empty list, so a kind may have no
// sources. Sorting makes the order independent of the file system.
std::vector<fs::path> Sources(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Removes packages of this kind left from sources that no longer exist.
void ClearKind(const fs::path& out, const Kind& kind) {
  // Every file with the kind's extension goes, stale or not, and Packages writes the current ones
  // again. A run that fails midway therefore leaves the folder only partly filled.
  std::error_code ec;
  const fs::path dir = out / kind.folder;
  if (!fs::is_directory(dir, ec)) return;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == kind.extension) fs::remove(e.path(), ec);
}

// For the ui kind, MainMenu.json becomes res/ui/mainmenu.ui.
fs::path Target(const fs::path& out, const Kind& kind, const fs::path& source) {
  return out / kind.folder / (Lower(source.stem().string()) + kind.extension);
}

void Save(const engine::content::PackageWriter& w, const fs::path& target) {
  std::string error;
  if (!w.Save(target, &error)) throw std::runtime_error(error);
}

void CheckTemplate(const nlohmann::json& node, const std::string& where) {
  if (!node.is_object() || !node.contains("name") || !node["name"].is_string())
    throw std::runtime_error(where + ": every node needs a \"name\"");
  if (node.contains("children")) {
    if (!node["children"].is_array()) throw std::runtime_error(where + ": \"children\" must be a list");
    for (const auto& c : node["children"]) CheckTemplate(c, where + "/" + node["name"].get<std::string>());
  }
}

// Rebuilds every kind and returns the number of packages written.
int Packages(const fs::path& src, const fs::path& out) {
  int count = 0;
  for (const Kind& kind : kTemplateKinds) {
    ClearKind(out, kind);
    for (const auto& file : Sources(src / kind.source)) {
      const nlohmann::json tree = ReadJson(file);
      CheckTemplate(tree, file.string());
      engine::content::PackageWriter w;
      // The template is stored under the root node's name, while the package file is named after
      // the source file; the two may differ.
      w.AddTemplate(tree["name"].get<std::string>(), tree);
      Save(w, Target(out, kind, file));
      ++count;
    }
  }
  ClearKind(out, kAtlasKind);
  for (const auto& file : Sources(src / kAtlasKind.source)) {
    const std::string name = Lower(file.stem().string());
    DrawnAtlas atlas = DrawAtlas(name, ReadJson(file), file.parent_path());
    engine::content::PackageWriter w;
    // Only the PNG bytes are moved out; the frames are still intact when they are passed.
    w.AddSpriteAtlas(name, std::move(atlas.png), atlas.frames);
    Save(w, Target(out, kAtlasKind, file));
    ++count;
  }
  ClearKind(out, kSoundKind);
  for (const auto& file : Sources(src / kSoundKind.source)) {
    const std::string name = Lower(file.stem().string());
    engine::content::PackageWriter w;
    w.AddAudioClip(name, MakeSound(name, ReadJson(file)), "wav");
    Save(w, Target(out, kSoundKind, file));
    ++count;
  }
  return count;
}

// Version overrides by output path. The file is optional, and keys are lower-cased to match the
// lookup in WriteFileInfo.
std::map<std::string, int> Versions(const fs::path& src) {
  std::map<std::string, int> versions;
  const fs::path file = src / "versions.json";
  std::error_code ec;
  if (!fs::exists(file, ec)) return versions;
  const nlohmann::json doc = ReadJson(file);
  if (!doc.is_object()) throw std::runtime_error(file.string() + ": must map paths to versions");
  for (const auto& [path, v] : doc.items()) {
    if (!v.is_number_integer() || v.get<int>() < 0)
      throw std::runtime_error(file.string() + ": version of " + path + " must be a whole number >= 0");
    versions[Lower(path)] = v.get<int>();
  }
  return versions;
}

// Collects the paths first and reads the files afterwards in sorted order, so the same content
// gives the same list whatever order the directory walk returns.
void WriteFileInfo(const fs::path& src, const fs::path& out, int version) {
  const auto versions = Versions(src);
  const fs::path listFile = out / "res" / "fileinfo.xml";
  std::vector<std::string> paths;
  for (const auto& e : fs::recursive_directory_iterator(out)) {
    if (!e.is_regular_file()) continue;
    // Relative with forward slashes on every platform. The list leaves itself out below, since it
    // cannot contain its own digest.
    const std::string rel = fs::relative(e.path(), out).generic_string();
    // The atomic write's temporary files are hidden ones; a hidden file is never content.
    if (rel == "res/fileinfo.xml" || e.path().filename().string().front() == '.') continue;
    if (!XmlResourceList::IsSafePath(rel)) throw std::runtime_error("output file with an unusable path: " + rel);
    paths.push_back(rel);
  }
  std::sort(paths.begin(), paths.end());
  XmlResourceList list;
  for (const auto& rel : paths) {
    std::ifstream in(out / rel, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    XmlResourceList::Item item;
    item.Path = rel;
    item.Size = static_cast<int>(bytes.size());
    // If versions.json gives "res/ui/menu.ui" version 7 and `version` is 3, that file gets 7 and
    // the unlisted ones get 3.
    auto v = versions.find(Lower(rel));
    item.Version = v == versions.end() ? version : v->second;
    item.Md5 = engine::content::Md5Hex(bytes);
    list.AddToItems(item);
  }
  // The res folder may not exist yet when only the list is being made.
  fs::create_directories(listFile.parent_path());
  if (!list.Save(listFile.string())) throw std::runtime_error("cannot write " + listFile.string());
}

}  // namespace

int RunPackageStep(const fs::path& src, const fs::path& out, int version, std::ostream& err) {
  try {
    const int n = Packages(src, out);
    WriteFileInfo(src, out, version);
    (void)n;
    return 0;
  } catch (const std::exception& e) {
    err << "contentc package: " << e.what() << "\n";
    return 1;
  }
}

int RunSheetStep(const fs::path& src, const fs::path& out, std::ostream& err) {
  try {
    const auto files = Sources(src / kAtlasKind.source);
    // Having no atlases is an error here, while the package step accepts it.
    if (files.empty()) throw std::runtime_error((src / kAtlasKind.source).string() + ": no sprite atlas sources");
    fs::create_directories(out);
    for (const auto& file : files) {
      const std::string name = Lower(file.stem().string());
      WriteContactSheet(name, DrawAtlas(name, ReadJson(file), file.parent_path()), out / (name + ".png"));
    }
    return 0;
  } catch (const std::exception& e) {
    err << "contentc sheet: " << e.what() << "\n";
    return 1;
  }
}

// Leaves the packages as they are and hashes whatever is below `out` now.
int RunFileInfoStep(const fs::path& src, const fs::path& out, int version, std::ostream& err) {
  try {
    WriteFileInfo(src, out, version);
    return 0;
  } catch (const std::exception& e) {
    err << "contentc fileinfo: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace contentc
