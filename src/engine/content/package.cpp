/*
 * Reads and writes content packages, which are zip archives with a JSON manifest. FromBytes opens
 * the archive in memory, checks the manifest and sends its entries in order through DecodeAsset,
 * lending it a reader that enforces the size limits. PackageWriter collects payloads and manifest
 * records in memory, and Save writes them out together. The kind strings and entry keys used by
 * the writer must stay in step with what the decoder reads.
 */
#include "engine/content/package.h"

#include <zip.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

#include "engine/content/decode.h"
#include "engine/platform/paths.h"

namespace engine::content {
namespace {

// Both directions of the kind lookup use this table. A new kind needs a row here: without one
// KindName reports it as "bytes" and KindFromName cannot produce it.
const std::pair<AssetKind, std::string_view> kKindNames[] = {
    {AssetKind::Template, "template"},   {AssetKind::SpriteAtlas, "sprite_atlas"},
    {AssetKind::AudioClip, "audio_clip"}, {AssetKind::Material, "material"},
    {AssetKind::Bytes, "bytes"},         {AssetKind::Text, "text"},
};

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string ZipErrorText(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string text = zip_error_strerror(&e);
  zip_error_fini(&e);
  return text;
}

// Discarding closes the handle without writing anything back, which suits an archive opened just
// for reading.
struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};

}  // namespace

std::string_view KindName(AssetKind kind) {
  for (const auto& [k, n] : kKindNames)
    if (k == kind) return n;
  return "bytes";
}

std::optional<AssetKind> KindFromName(std::string_view name) {
  for (const auto& [k, n] : kKindNames)
    if (n == name) return k;
  return std::nullopt;
}

// Callers share this one mutable object, so a change applies to packages loaded afterwards.
PackageLimits& Limits() {
  static PackageLimits limits;
  return limits;
}

std::shared_ptr<Package> Package::FromBytes(std::string name, std::span<const std::uint8_t> bytes,
                                            std::string* error) {
  // Built up front because `name` is moved into the package before the last error messages are
  // made.
  const std::string what = "package " + name;
  zip_error_t zerr;
  zip_error_init(&zerr);
  // The 0 means libzip neither copies nor frees the buffer, so `bytes` must stay valid while the
  // archive is open, that is until this function returns.
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerr);
  if (!src) {
    SetError(error, what + ": " + zip_error_strerror(&zerr));
    zip_error_fini(&zerr);
    return nullptr;
  }
  std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &zerr));
  if (!archive) {
    SetError(error, what + " is not a readable zip archive: " + zip_error_strerror(&zerr));
    zip_error_fini(&zerr);
    // The archive takes over the source only when opening succeeds; on failure it still belongs to
    // this function.
    zip_source_free(src);
    return nullptr;
  }
  zip_error_fini(&zerr);

  const PackageLimits& limits = Limits();
  std::size_t total = 0;
  // The reader captures locals by reference, including the archive and the running total, so it
  // must not be kept beyond this call.
  detail::EntryReader read = [&](const std::string& entry, std::string* err) -> std::optional<Bytes> {
    // Entry names are relative paths inside the archive; nothing else is accepted.
    if (!platform::IsContainedRelativePath(entry)) {
      SetError(err, "bad entry name \"" + entry + "\"");
      return std::nullopt;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive.get(), entry.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
      SetError(err, "entry \"" + entry + "\" is missing");
      return std::nullopt;
    }
    // The declared size is tested before memory is allocated for it. With the default limits and
    // 450 MiB already read, a 100 MiB entry passes the first test but fails the second, as 550
    // exceeds 512.
    if (st.size > limits.max_entry_bytes || total + st.size > limits.max_total_bytes) {
      SetError(err, "entry \"" + entry + "\" is too large");
      return std::nullopt;
    }
    zip_file_t* f = zip_fopen_index(archive.get(), st.index, 0);
    if (!f) {
      SetError(err, "entry \"" + entry + "\" cannot be opened: " + zip_strerror(archive.get()));
      return std::nullopt;
    }
    Bytes data(static_cast<std::size_t>(st.size));
    const zip_int64_t got = data.empty() ? 0 : zip_fread(f, data.data(), data.size());
    // A CRC mismatch shows on close.
    const int close_rc = zip_fclose(f);
    // A read error, a short read and a failed close all count as damage. Testing for a negative
    // count first keeps the cast from turning it into a huge one.
    if (got < 0 || static_cast<std::uint64_t>(got) != st.size || close_rc != 0) {
      SetError(err, "entry \"" + entry + "\" is damaged");
      return std::nullopt;
    }
    // Counted per successful read, the manifest included, so a file that two assets name counts
    // twice.
    total += data.size();
    return data;
  };

  std::string read_error;
  auto manifest_bytes = read(kManifestEntry, &read_error);
  if (!manifest_bytes) {
    SetError(error, what + ": no manifest (" + read_error + ")");
    return nullptr;
  }
  auto manifest = nlohmann::json::parse(manifest_bytes->begin(), manifest_bytes->end(), nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) {
    SetError(error, what + ": manifest is not a JSON object");
    return nullptr;
  }
  const auto format = manifest.find("format");
  if (format == manifest.end() || !format->is_number_integer() || format->get<int>() != kPackageFormat) {
    SetError(error, what + ": manifest format is not " + std::to_string(kPackageFormat));
    return nullptr;
  }
  const auto list = manifest.find("assets");
  if (list == manifest.end() || !list->is_array()) {
    SetError(error, what + ": manifest has no asset list");
    return nullptr;
  }
  // Tested before the loop, so an overlong list is refused without decoding any of it.
  if (list->size() > limits.max_assets) {
    SetError(error, what + ": too many assets");
    return nullptr;
  }

  auto package = std::shared_ptr<Package>(new Package());
  package->name_ = std::move(name);
  // One bad asset fails the whole package; those decoded before it are released along with
  // `package`.
  for (const auto& entry : *list) {
    if (!entry.is_object()) {
      SetError(error, what + ": manifest entry is not an object");
      return nullptr;
    }
    std::string asset_error;
    auto asset = detail::DecodeAsset(entry, read, &asset_error);
    if (!asset) {
      SetError(error, what + ": " + asset_error);
      return nullptr;
    }
    package->assets_.push_back(std::move(asset));
  }
  return package;
}

std::shared_ptr<Package> Package::FromFile(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(error, "package " + path.string() + " cannot be opened");
    return nullptr;
  }
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The package is named after the file without its folder: "data/ui.pak" becomes "ui.pak".
  return FromBytes(path.filename().string(), bytes, error);
}

// Loading does not refuse duplicate names; the first in manifest order wins.
std::shared_ptr<Asset> Package::Find(std::string_view asset_name) const {
  for (const auto& a : assets_)
    if (a->Name() == asset_name) return a;
  return nullptr;
}

std::shared_ptr<Asset> Package::FirstOfKind(AssetKind kind) const {
  for (const auto& a : assets_)
    if (a->Kind() == kind) return a;
  return nullptr;
}

void Package::Unload() {
  assets_.clear();
  // Lookups now return null as they would for an empty package; this flag tells the two apart.
  loaded_ = false;
}

// ---- writing ----

std::string PackageWriter::AddEntry(const std::string& asset_name, const std::string& extension, Bytes bytes) {
  // Entry names come from the position, so any asset name is safe to use.
  std::string entry = "assets/" + std::to_string(files_.size()) + "." + extension;
  (void)asset_name;
  // The name was made from the count before this push, so the numbers rise by one and do not
  // repeat.
  files_.emplace_back(entry, std::move(bytes));
  return entry;
}

namespace {
Bytes JsonBytes(const nlohmann::json& j) {
  const std::string s = j.dump();
  return Bytes(s.begin(), s.end());
}
}  // namespace

// Like the other Add methods, this stores the payload first and then records the entry name it got
// in the manifest. `name` is moved last because AddEntry still takes it.
void PackageWriter::AddTemplate(std::string name, const nlohmann::json& tree) {
  const std::string file = AddEntry(name, "json", JsonBytes(tree));
  manifest_assets_.push_back({{"name", std::move(name)}, {"kind", "template"}, {"file", file}});
}

// Takes two entries: added first, an atlas gets assets/0.png for the sheet and assets/1.json for
// the frames. The frames go under "file" and the sheet under "image", as the decoder expects.
void PackageWriter::AddSpriteAtlas(std::string name, Bytes png, const nlohmann::json& frames) {
  const std::string image = AddEntry(name, "png", std::move(png));
  const std::string file = AddEntry(name, "json", JsonBytes(frames));
  manifest_assets_.push_back(
      {{"name", std::move(name)}, {"kind", "sprite_atlas"}, {"file", file}, {"image", image}});
}

void PackageWriter::AddAudioClip(std::string name, Bytes file_bytes, std::string extension) {
  // An empty extension falls back to "ogg" so that the entry name does not end in a bare dot.
  const std::string file = AddEntry(name, extension.empty() ? "ogg" : extension, std::move(file_bytes));
  manifest_assets_.push_back({{"name", std::move(name)}, {"kind", "audio_clip"}, {"file", file}});
}

void PackageWriter::AddMaterial(std::string name, const nlohmann::json& material) {
  const std::string file = AddEntry(name, "json", JsonBytes(material));
  manifest_assets_.push_back({{"name", std::move(name)}, {"kind", "material"}, {"file", file}});
}

void PackageWriter::AddBytes(std::string name, Bytes bytes) {
  const std::string file = AddEntry(name, "bin", std::move(bytes));
  manifest_assets_.push_back({{"name", std::move(name)}, {"kind", "bytes"}, {"file", file}});
}

void PackageWriter::AddText(std::string name, std::string text) {
  const std::string file = AddEntry(name, "txt", Bytes(text.begin(), text.end()));
  manifest_assets_.push_back({{"name", std::move(name)}, {"kind", "text"}, {"file", file}});
}

bool PackageWriter::Save(const std::filesystem::path& path, std::string* error) const {
  std::error_code ec;
  // A failure here is not reported by itself; it shows up when the temporary file cannot be
  // created.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::random_device rd;
  // Staying in the same folder keeps the final rename within one directory, and the random suffix
  // makes a clash between two saves unlikely.
  const std::filesystem::path tmp = path.string() + ".tmp" + std::to_string(rd());
  int zerr = 0;
  zip_t* z = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
  if (!z) {
    SetError(error, "cannot create " + tmp.string() + ": " + ZipErrorText(zerr));
    return false;
  }
  // libzip reads the buffers when the archive is closed, not when they are added, so this local
  // and files_ must stay alive and unchanged until zip_close.
  const Bytes manifest = JsonBytes({{"format", kPackageFormat}, {"assets", manifest_assets_}});
  auto add = [&](const std::string& entry, const Bytes& data) {
    zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
    if (!src) return false;
    const zip_int64_t idx = zip_file_add(z, entry.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (idx < 0) {
      // The archive owns the source only once the add has succeeded.
      zip_source_free(src);
      return false;
    }
    // A fixed time stamp keeps package files identical from build to build.
    zip_file_set_mtime(z, static_cast<zip_uint64_t>(idx), 315532800, 0);
    return true;
  };
  bool ok = add(kManifestEntry, manifest);
  // After the first failure nothing more is added, so the error text below belongs to that
  // failure.
  for (const auto& [entry, data] : files_) ok = ok && add(entry, data);
  if (!ok) {
    SetError(error, "cannot add to " + tmp.string() + ": " + zip_strerror(z));
    zip_discard(z);
    std::filesystem::remove(tmp, ec);
    return false;
  }
  // This is where the archive gets written. If it fails the handle remains open and has to be
  // discarded.
  if (zip_close(z) != 0) {
    SetError(error, "cannot write " + tmp.string() + ": " + zip_strerror(z));
    zip_discard(z);
    std::filesystem::remove(tmp, ec);
    return false;
  }
  // Replaces a package that already exists at `path`.
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    // The message is built before the cleanup because remove overwrites `ec`.
    SetError(error, "cannot move " + tmp.string() + " into place: " + ec.message());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace engine::content
