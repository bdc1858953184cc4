/*
 * Writes packages, reads them back and checks both the assets that come out and the reasons given
 * when a package is refused. A package is a zip archive whose manifest.json lists named assets
 * with a kind and a file. PackageWriter produces the well-formed ones, while RawZip assembles
 * archives with broken manifests or entries. Reading goes through Package::FromFile or FromBytes,
 * which return nothing on failure and fill in an error string. Audio, sprite atlas and material
 * entries are decoded during that read, so a bad one fails the whole package.
 */
#include "engine/content/package.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <fstream>

#include "engine/audio/audio_clip.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "support/wav.h"

namespace fs = std::filesystem;
using namespace engine::content;

namespace {

// Gives each test an empty directory, which SavingReplacesAWholeFile relies on when it lists what
// is there.
class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ramparts-content-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Writes a raw archive entry by entry, to build packages the writer never would.
  fs::path RawZip(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
    const fs::path p = dir_ / name;
    int err = 0;
    // ZIP_TRUNCATE discards an existing archive, so table cases can reuse one file name without
    // inheriting the entries of the case before.
    zip_t* z = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (const auto& [entry, data] : entries) {
      // libzip reads the buffer when the archive is closed, not when the entry is added, so the
      // data needs a heap copy that lasts until then. The extra byte keeps the allocation
      // non-empty for empty data.
      auto* copy = static_cast<char*>(malloc(data.size() + 1));
      memcpy(copy, data.data(), data.size());
      // The final 1 hands the copy to libzip, which releases it with free; that is why it comes
      // from malloc and not new.
      zip_source_t* src = zip_source_buffer(z, copy, data.size(), 1);
      zip_file_add(z, entry.c_str(), src, ZIP_FL_OVERWRITE);
    }
    // The entries are written to disk here; until then the archive exists only as pending changes.
    zip_close(z);
    return p;
  }
  fs::path dir_;
};

TEST_F(PackageTest, WrittenPackageReadsBackInOrder) {
  PackageWriter w;
  w.AddText("readme", "hello \xe4\xb8\xad");
  w.AddBytes("reference", {0, 1, 2, 255});
  w.AddAudioClip("button", testsupport::SilentWav(0.25), "wav");
  // Neither res nor sounds exists yet, so Save has to create the directories on the way.
  const fs::path file = dir_ / "res" / "sounds" / "button.sound";
  std::string error;
  ASSERT_TRUE(w.Save(file, &error)) << error;

  auto pkg = Package::FromFile(file, &error);
  ASSERT_TRUE(pkg) << error;
  const auto& assets = pkg->LoadAllAssets();
  // Assets keep the order in which they were added: text at 0, bytes at 1, the clip at 2. The
  // index checks below depend on it.
  ASSERT_EQ(assets.size(), 3u);
  EXPECT_EQ(pkg->MainAsset()->Name(), "readme");
  EXPECT_EQ(*pkg->MainAsset()->As<std::string>(), "hello \xe4\xb8\xad");
  EXPECT_EQ(*assets[1]->As<Bytes>(), (Bytes{0, 1, 2, 255}));
  auto clip = assets[2]->As<engine::audio::AudioClip>();
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->Length(), 0.25, 0.01);
  // Asked for as the wrong type: nothing, not a bad cast.
  EXPECT_FALSE(assets[0]->As<Bytes>());
  // The lookups return the very objects in the list, not copies.
  EXPECT_EQ(pkg->FirstOfKind(AssetKind::AudioClip), assets[2]);
  EXPECT_EQ(pkg->Find("reference"), assets[1]);
  EXPECT_FALSE(pkg->Find("nothing"));
}

TEST_F(PackageTest, AssetsTakenOutliveTheUnloadedPackage) {
  PackageWriter w;
  w.AddText("a", "kept");
  w.AddText("b", "dropped");
  ASSERT_TRUE(w.Save(dir_ / "p.zip"));
  auto pkg = Package::FromFile(dir_ / "p.zip");
  ASSERT_TRUE(pkg);
  auto kept = pkg->MainAsset()->As<std::string>();
  // As gives a shared pointer, but that temporary is gone at the end of this statement. Only the
  // package keeps "b" alive afterwards, whereas kept is a real hold on "a".
  std::weak_ptr<std::string> dropped = pkg->Find("b")->As<std::string>();
  pkg->Unload();
  EXPECT_FALSE(pkg->IsLoaded());
  EXPECT_TRUE(pkg->LoadAllAssets().empty());
  EXPECT_FALSE(pkg->MainAsset());
  EXPECT_EQ(*kept, "kept");
  // Nobody held it: released with the package's hold.
  EXPECT_TRUE(dropped.expired());
}

TEST_F(PackageTest, SavingReplacesAWholeFile) {
  PackageWriter first;
  first.AddText("v", "1");
  ASSERT_TRUE(first.Save(dir_ / "p.zip"));
  PackageWriter second;
  second.AddText("v", "2");
  second.AddText("w", "extra");
  ASSERT_TRUE(second.Save(dir_ / "p.zip"));
  auto pkg = Package::FromFile(dir_ / "p.zip");
  ASSERT_TRUE(pkg);
  EXPECT_EQ(pkg->LoadAllAssets().size(), 2u);
  // The directory must hold p.zip and nothing else, so saving may not leave a temporary file
  // beside it.
  for (const auto& e : fs::directory_iterator(dir_)) EXPECT_EQ(e.path().filename(), "p.zip");
}

TEST_F(PackageTest, BadPackagesFailWithAReason) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;
    const char* reason;
  };
  const std::string ok_text = R"({"format":1,"assets":[{"name":"t","kind":"text","file":"t.txt"}]})";
  // Each archive is broken in one place, with a fragment the error must contain. In "missing file"
  // the manifest is valid but t.txt was never added. The 1e300 values are valid JSON and fit a
  // double, but exceed the float maximum of about 3.4e38, so they must be refused instead of
  // becoming infinity.
  const std::vector<Case> cases = {
      {"no manifest", {{"t.txt", "x"}}, "no manifest"},
      {"manifest not json", {{"manifest.json", "{oops"}}, "not a JSON object"},
      {"other format", {{"manifest.json", R"({"format":2,"assets":[]})"}}, "format"},
      {"no list", {{"manifest.json", R"({"format":1})"}}, "no asset list"},
      {"unknown kind",
       {{"manifest.json", R"({"format":1,"assets":[{"name":"t","kind":"movie","file":"t"}]})"}, {"t", "x"}},
       "known kind"},
      {"missing file", {{"manifest.json", ok_text}}, "missing"},
      {"escaping path",
       {{"manifest.json", R"({"format":1,"assets":[{"name":"t","kind":"text","file":"../t.txt"}]})"}},
       "bad entry name"},
      {"position past float",
       {{"manifest.json", R"({"format":1,"assets":[{"name":"n","kind":"template","file":"n.json"}]})"},
        {"n.json", R"({"name":"n","position":[1e300,0]})"}},
       "must hold numbers"},
      {"rotation past float",
       {{"manifest.json", R"({"format":1,"assets":[{"name":"n","kind":"template","file":"n.json"}]})"},
        {"n.json", R"({"name":"n","rotation":-1e300})"}},
       "rotation"},
      {"audio not audio",
       {{"manifest.json", R"({"format":1,"assets":[{"name":"s","kind":"audio_clip","file":"s"}]})"},
        {"s", "not a sound"}},
       "neither WAV nor OGG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path p = RawZip("bad.zip", c.entries);
    std::string error;
    EXPECT_FALSE(Package::FromFile(p, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // Not a zip at all; an empty file reads as an archive without a manifest.
  for (const std::string& bytes : {std::string("PK\x03\x04 garbage"), std::string()}) {
    std::string error;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The span carries the length, so the empty string goes in as zero bytes.
    EXPECT_FALSE(Package::FromBytes("junk", std::span(data, bytes.size()), &error));
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  EXPECT_FALSE(Package::FromFile(dir_ / "absent.zip", &error));
}

TEST_F(PackageTest, OversizedEntriesAreRefused) {
  // Limits returns a reference to shared settings, so the old values are copied here and put back
  // at the end for the tests that follow.
  const auto saved = Limits();
  Limits().max_entry_bytes = 1000;
  PackageWriter w;
  // Parentheses make this 5000 bytes of value 7, five times the limit set above; braces would mean
  // a list of two elements.
  w.AddBytes("big", Bytes(5000, 7));
  ASSERT_TRUE(w.Save(dir_ / "big.zip"));
  std::string error;
  EXPECT_FALSE(Package::FromFile(dir_ / "big.zip", &error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  Limits() = saved;
}

TEST_F(PackageTest, TruncatedArchiveIsDamaged) {
  PackageWriter w;
  w.AddBytes("data", Bytes(20000, 3));
  ASSERT_TRUE(w.Save(dir_ / "p.zip"));
  std::ifstream in(dir_ / "p.zip", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A zip ends with its directory and an end record of at least 22 bytes. Cutting at half loses
  // both, while cutting 10 bytes leaves the data whole but the end record incomplete.
  for (std::size_t cut : {bytes.size() / 2, bytes.size() - 10}) {
    std::string error;
    EXPECT_FALSE(Package::FromBytes("cut", std::span(bytes.data(), cut), &error));
  }
  // One flipped byte in the stored data shows as damage, not as other data.
  Bytes flipped = bytes;
  // Inverts the eight bits of one byte and leaves the length and the archive's layout as they
  // were, so a checksum has to notice it.
  flipped[100] ^= 0xff;
  std::string error;
  EXPECT_FALSE(Package::FromBytes("flipped", flipped, &error));
}

}  // namespace

namespace {

// A PNG sheet of the given size, through SDL_image like the compiler's.
Bytes PngSheet(int w, int h) {
  // RGBA32 names the byte order in memory, so the sheet has the same layout on little- and
  // big-endian machines.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 255));
  // The process id keeps test processes running side by side from overwriting each other's sheet.
  const std::string path = "/tmp/ramparts-sheet-" + std::to_string(::getpid()) + ".png";
  IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  std::ifstream in(path, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  return bytes;
}

TEST_F(PackageTest, AtlasesAndMaterialsBecomeRendererTypes) {
  PackageWriter w;
  // Two 32 by 32 sprites side by side fill the 64 by 32 sheet exactly; just the second one has a
  // border.
  w.AddSpriteAtlas("tower", PngSheet(64, 32),
                   {{"sprites",
                     {{{"name", "arrow"}, {"x", 0}, {"y", 0}, {"w", 32}, {"h", 32}},
                      {{"name", "panel"}, {"x", 32}, {"y", 0}, {"w", 32}, {"h", 32}, {"border", {4, 4, 4, 4}}}}}});
  w.AddMaterial("Mono", {{"shader", "Grayscale"}, {"floats", {{"radius", 80}}}});
  ASSERT_TRUE(w.Save(dir_ / "tower.spriteatlas"));
  std::string error;
  auto pkg = Package::FromFile(dir_ / "tower.spriteatlas", &error);
  ASSERT_TRUE(pkg) << error;
  auto atlas = pkg->MainAsset()->As<engine::render::SpriteAtlas>();
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->Count(), 2u);
  ASSERT_TRUE(atlas->Get("panel"));
  // The width is that of the sprite's own region, not the 64 of the sheet.
  EXPECT_EQ(atlas->Get("panel")->Width(), 32);
  EXPECT_TRUE(atlas->Get("panel")->border.Any());
  auto material = pkg->Find("Mono")->As<engine::render::Material>();
  ASSERT_TRUE(material);
  EXPECT_EQ(material->GetShader(), engine::render::Shader::Grayscale);
  EXPECT_FLOAT_EQ(material->GetFloat("radius"), 80);
}

TEST_F(PackageTest, BadAtlasesAndMaterialsFailThePackage) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  // Faults inside a listed asset, as opposed to faults of the manifest. The first atlas lists no
  // image at all, the second names one whose bytes do not decode.
  const std::vector<Case> cases = {
      {"atlas without image",
       {{"manifest.json", R"({"format":1,"assets":[{"name":"a","kind":"sprite_atlas","file":"a.json"}]})"},
        {"a.json", R"({"sprites":[]})"}}},
      {"image that is no PNG",
       {{"manifest.json",
         R"({"format":1,"assets":[{"name":"a","kind":"sprite_atlas","file":"a.json","image":"a.png"}]})"},
        {"a.json", R"({"sprites":[]})"},
        {"a.png", "not an image"}}},
      {"material not an object",
       {{"manifest.json", R"({"format":1,"assets":[{"name":"m","kind":"material","file":"m.json"}]})"},
        {"m.json", "[1,2]"}}},
      {"material with a wrongly typed shader",
       {{"manifest.json", R"({"format":1,"assets":[{"name":"m","kind":"material","file":"m.json"}]})"},
        {"m.json", R"({"shader": 3})"}}},
      {"material naming no shader",
       {{"manifest.json", R"({"format":1,"assets":[{"name":"m","kind":"material","file":"m.json"}]})"},
        {"m.json", R"({"shader": "Sepia"})"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(Package::FromFile(RawZip("bad.zip", c.entries), &error));
    // Whatever the decoder complains about, the error has to name the asset it came from.
    EXPECT_NE(error.find("asset \""), std::string::npos) << error;
  }
}

}  // namespace
