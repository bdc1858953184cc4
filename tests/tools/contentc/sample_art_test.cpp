// The sample art the build drew: every sprite the game asks for by name is in the atlas it asks
// in, whether the name comes from a table, a template or the screens' code; and the packages
// come out byte for byte the same from the same sources.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/content/package.h"
#include "engine/render/sprite.h"
#include "framework/core/define.h"
#include "support/loading_fixture.h"

namespace {

const fs::path kSources = fs::path(RAMPARTS_SOURCE_DIR) / "content";
const fs::path kBuilt = fs::path(RAMPARTS_BINARY_DIR) / "content/out";

using Wanted = std::map<std::string, std::set<std::string>>;  // atlas -> sprite names

// Sprites the screens and battle objects set by name in code.
const std::pair<const char*, const char*> kNamedInCode[] = {
    {Define::SpriteAtlas::Item, "mainbase"},       {Define::SpriteAtlas::Item, "gold"},
    {Define::SpriteAtlas::Item, "food"},           {Define::SpriteAtlas::Item, "wood"},
    {Define::SpriteAtlas::Item, "monstertower"},   {Define::SpriteAtlas::Item, "diamond"},
    {Define::SpriteAtlas::Item, "exp"},            {Define::SpriteAtlas::Item, "honer"},
    {Define::SpriteAtlas::Settlement, "victorybanner"}, {Define::SpriteAtlas::Settlement, "victory"},
    {Define::SpriteAtlas::Settlement, "failbanner"},    {Define::SpriteAtlas::Settlement, "fail"},
    {Define::SpriteAtlas::Common, "smallstar"},    {Define::SpriteAtlas::Common, "smallblackstar"},
    {Define::SpriteAtlas::Common, "bigstar"},      {Define::SpriteAtlas::Common, "bigblackstar"},
    {Define::SpriteAtlas::Custom, "button"},       {Define::SpriteAtlas::Custom, "yellowbutton"},
    {Define::SpriteAtlas::Custom, "openbox"},      {Define::SpriteAtlas::Custom, "closebox"},
    {Define::SpriteAtlas::Setup, "greenbutton"},   {Define::SpriteAtlas::Setup, "orangebutton"},
};

// Icon fields of the tables and the atlas each is looked up in.
void AddTableIcons(Wanted& wanted) {
  const std::map<std::string, std::map<std::string, const char*>> fields = {
      {"TowerReference",
       {{"tower_icon", Define::SpriteAtlas::Tower}, {"bullet_icon", Define::SpriteAtlas::Tower},
        {"scene_icon", Define::SpriteAtlas::Tower}}},
      {"PVEMonsterReference", {{"icon", Define::SpriteAtlas::Monster}}},
      {"PVPMonsterReference", {{"icon", Define::SpriteAtlas::Monster}}},
      {"ItemReference", {{"item_icon", Define::SpriteAtlas::Item}}},
      {"BuildingLevelReference", {{"icon", Define::SpriteAtlas::Item}}},
  };
  int rows = 0;
  for (const auto& e : fs::directory_iterator(kSources / "tables")) {
    if (e.path().extension() != ".xml") continue;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(e.path().c_str())) << e.path();
    for (pugi::xml_node row : doc.document_element().children()) {
      auto f = fields.find(row.name());
      if (f == fields.end()) continue;
      ++rows;
      for (const auto& [field, atlas] : f->second)
        if (auto a = row.attribute(field.c_str()); a && *a.value()) wanted[atlas].insert(a.value());
    }
  }
  EXPECT_GT(rows, 50) << "the tables were read";
}

// "sprite" fields of every template and scene: "atlas/name" or {"atlas": ..., "name": ...}.
void AddTemplateSprites(const nlohmann::json& node, Wanted& wanted) {
  if (node.is_object()) {
    if (auto it = node.find("sprite"); it != node.end()) {
      if (it->is_string() && !it->get<std::string>().empty()) {
        const std::string both = it->get<std::string>();
        const auto slash = both.find('/');
        if (slash == std::string::npos) {
          ADD_FAILURE() << "sprite without an atlas: " << both;
        } else {
          wanted[both.substr(0, slash)].insert(both.substr(slash + 1));
        }
      } else if (it->is_object()) {
        wanted[it->value("atlas", std::string())].insert(it->value("name", std::string()));
      }
    }
  }
  if (node.is_object() || node.is_array())
    for (const auto& child : node) AddTemplateSprites(child, wanted);
}

std::vector<std::uint8_t> Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SampleArt, EverySpriteTheGameNamesIsInItsAtlas) {
  Wanted wanted;
  for (const auto& [atlas, name] : kNamedInCode) wanted[atlas].insert(name);
  AddTableIcons(wanted);
  for (const char* folder : {"ui", "models", "effects", "scenes"})
    for (const auto& e : fs::directory_iterator(kSources / folder)) {
      std::ifstream in(e.path());
      AddTemplateSprites(nlohmann::json::parse(in), wanted);
    }
  std::set<std::string> registered = {Define::SpriteAtlas::Common, Define::SpriteAtlas::Tower,
                                      Define::SpriteAtlas::Monster, Define::SpriteAtlas::Item,
                                      Define::SpriteAtlas::Settlement, Define::SpriteAtlas::Custom,
                                      Define::SpriteAtlas::Setup};
  std::size_t checked = 0;
  for (const auto& [atlasName, names] : wanted) {
    ASSERT_TRUE(registered.count(atlasName)) << "not one of the registered atlases: " << atlasName;
    auto pkg = engine::content::Package::FromFile(kBuilt / "res/spriteatlases" / (atlasName + ".spriteatlas"));
    ASSERT_NE(pkg, nullptr) << atlasName;
    auto atlas = pkg->MainAsset()->As<engine::render::SpriteAtlas>();
    ASSERT_NE(atlas, nullptr) << atlasName;
    for (const auto& name : names) {
      auto sprite = atlas->Get(name);
      EXPECT_NE(sprite, nullptr) << atlasName << "/" << name;
      if (sprite) {
        EXPECT_FALSE(sprite->rect.w == 0 || sprite->rect.h == 0) << atlasName << "/" << name;
      }
      ++checked;
    }
  }
  // 21 towers with their board pictures and 13 bullets, 21 monsters, 22 sprites of the screens.
  EXPECT_GE(checked, 98u);
}

// Every sprite of every sample atlas is drawn from an SVG file, and nothing else: a description
// that still carries the old shape keys fails the build (the package step's own tests).
TEST(SampleArt, EverySampleSpriteHasItsSvgSource) {
  for (const auto& e : fs::directory_iterator(kSources / "spriteatlases")) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    const auto desc = nlohmann::json::parse(in);
    const std::string atlas = e.path().stem().string();
    for (const auto& sp : desc["sprites"]) {
      const std::string file = sp.value("svg", atlas + "/" + sp["name"].get<std::string>() + ".svg");
      EXPECT_TRUE(fs::is_regular_file(kSources / "spriteatlases" / file)) << atlas << "/" << sp["name"] << ": " << file;
    }
  }
}

// Each sound is shaped for its use: the click and the tower's thunk are over at once, the
// fanfare and the defeat sting are short, and the three music loops are long and all different.
TEST(SampleArt, SoundsHaveTheLengthOfTheirUse) {
  struct Want {
    const char* sound;
    double min, max;  // seconds
  };
  const Want wants[] = {{Define::Sound::Button, 0.02, 0.1},      {Define::Sound::EnterTower, 0.1, 0.3},
                        {Define::Sound::Dead, 0.15, 0.4},        {Define::Sound::Victory, 0.8, 2.5},
                        {Define::Sound::Fail, 0.8, 2.5},         {Define::Sound::BackMusic, 4, 30},
                        {Define::Sound::PVEBackMusic, 4, 30},    {Define::Sound::PVPBackMusic, 3, 30}};
  std::set<std::vector<std::uint8_t>> music;
  for (const auto& w : wants) {
    const fs::path file = kBuilt / "res/sounds" / (std::string(w.sound) + ".sound");
    auto pkg = engine::content::Package::FromFile(file);
    ASSERT_NE(pkg, nullptr) << w.sound;
    auto clip = pkg->MainAsset()->As<engine::audio::AudioClip>();
    ASSERT_NE(clip, nullptr) << w.sound;
    EXPECT_GE(clip->Length(), w.min) << w.sound;
    EXPECT_LE(clip->Length(), w.max) << w.sound;
    if (w.min >= 3) music.insert(Bytes(file));
  }
  EXPECT_EQ(music.size(), 3u) << "the music loops differ";
}

// Two runs of the compiler over the sample sources write the same bytes, so an unchanged
// package keeps its digest and players never download it again.
TEST(SampleArt, PackagesAreByteForByteRepeatable) {
  const fs::path root = fs::temp_directory_path() / ("ramparts-art-" + std::to_string(std::random_device{}()));
  for (const char* run : {"a", "b"}) {
    fs::create_directories(root / run);
    const std::string cmd = std::string(CONTENTC_PATH) + " package --src " + kSources.string() + " --out " +
                            (root / run).string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  int compared = 0;
  for (const auto& e : fs::recursive_directory_iterator(root / "a")) {
    if (!e.is_regular_file()) continue;
    const fs::path rel = fs::relative(e.path(), root / "a");
    EXPECT_EQ(Bytes(e.path()), Bytes(root / "b" / rel)) << rel;
    ++compared;
  }
  EXPECT_GT(compared, 7);
  // And the build's own copy, drawn by another process at another time, is the same too.
  for (const auto& e : fs::directory_iterator(root / "a/res/spriteatlases"))
    EXPECT_EQ(Bytes(e.path()), Bytes(kBuilt / "res/spriteatlases" / e.path().filename())) << e.path().filename();
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
