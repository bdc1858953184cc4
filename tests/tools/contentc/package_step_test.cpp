// The content compiler's package step on small sources, and the built sample content.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/audio/audio_clip.h"
#include "engine/content/digest.h"
#include "engine/content/package.h"
#include "engine/physics/box_collider2d.h"
#include "engine/ui/ui_runtime.h"
#include "framework/startup/scenes.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "framework/content/xml_resource_list.h"
#include "support/loading_fixture.h"
#include "package_step.h"

namespace {

// The system's md5sum, an independent reading of the digest a list should hold.
std::string SystemMd5(const fs::path& file) {
  std::string out;
  if (FILE* p = ::popen(("md5sum '" + file.string() + "'").c_str(), "r")) {
    char buf[128];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out.substr(0, out.find(' '));
}

void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::vector<std::uint8_t> Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

XmlResourceList ReadList(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  XmlResourceList list;
  EXPECT_TRUE(list.ReadFromXml(text.str()));
  return list;
}

class PackageStep : public LoadingTest {
 protected:
  void SetUp() override {
    LoadingTest::SetUp();
    src = root / "src";
    out = root / "out";
    WriteText(src / "ui/tippanel.json", R"({"name": "TipPanel", "children": [{"name": "Text"}]})");
    WriteText(src / "models/Monster.json", R"({"name": "Monster"})");
    WriteText(src / "spriteatlases/common.json",
              R"({"sprites": [{"name": "gold", "size": [40, 40]}, {"name": "bar", "border": [2, 2, 2, 2]}]})");
    // Left half red, right half blue, so the test can tell where each lands in the frame.
    WriteText(src / "spriteatlases/common/gold.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">)"
              R"(<rect width="10" height="20" fill="#ff0000"/><rect x="10" width="10" height="20" fill="#0000ff"/></svg>)");
    WriteText(src / "spriteatlases/common/bar.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="10"><rect width="30" height="10" fill="#000"/></svg>)");
    WriteText(src / "sounds/button.json", R"({"wave": "square", "notes": [[880, 0.05], [0, 0.02]]})");
    WriteText(src / "versions.json", R"({"res/ui/tippanel.ui": 5})");
    WriteText(out / "res/bins/reference.bytes", "tables");
  }

  int Run(std::string* err = nullptr) {
    std::ostringstream e;
    const int rc = contentc::RunPackageStep(src, out, 2, e);
    if (err) *err = e.str();
    return rc;
  }

  fs::path src, out;
};

TEST_F(PackageStep, WritesEveryKindAndListsEveryFile) {
  std::string err;
  ASSERT_EQ(Run(&err), 0) << err;
  const XmlResourceList list = ReadList(out / "res/fileinfo.xml");
  const char* expected[] = {"res/bins/reference.bytes", "res/models/monster.model", "res/sounds/button.sound",
                            "res/spriteatlases/common.spriteatlas", "res/ui/tippanel.ui"};
  ASSERT_EQ(list.GetCount(), 5);
  for (const char* path : expected) {
    const XmlResourceList::Item* item = list.GetItem(path);
    ASSERT_NE(item, nullptr) << path;
    const auto bytes = Bytes(out / path);
    EXPECT_EQ(item->Size, static_cast<int>(bytes.size())) << path;
    EXPECT_EQ(item->Md5, SystemMd5(out / path)) << path;
    EXPECT_TRUE(engine::content::Md5Matches(bytes, item->Md5)) << path;
    EXPECT_EQ(item->Version, std::string(path) == "res/ui/tippanel.ui" ? 5 : 2) << path;
    EXPECT_FALSE(item->Deleted);
  }
  auto ui = engine::content::Package::FromFile(out / "res/ui/tippanel.ui");
  ASSERT_NE(ui, nullptr);
  ASSERT_NE(ui->MainAsset(), nullptr);
  EXPECT_EQ(ui->MainAsset()->Name(), "TipPanel");
  auto sound = engine::content::Package::FromFile(out / "res/sounds/button.sound");
  ASSERT_NE(sound, nullptr);
  auto clip = sound->MainAsset()->As<engine::audio::AudioClip>();
  ASSERT_NE(clip, nullptr);
  EXPECT_NEAR(clip->Length(), 0.07, 0.005);

  // The same sources give the same bytes, so unchanged files keep their digest.
  const auto before = Bytes(out / "res/fileinfo.xml");
  const auto atlasBefore = Bytes(out / "res/spriteatlases/common.spriteatlas");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Bytes(out / "res/fileinfo.xml"), before);
  EXPECT_EQ(Bytes(out / "res/spriteatlases/common.spriteatlas"), atlasBefore);
}

// Sprites are drawn from their SVG at twice their shown size: the description's size (or the
// SVG's own) doubled, the picture scaled to fill it, the 9-slice edges doubled with it.
TEST_F(PackageStep, SpritesAreDrawnFromTheirSvgAtTwiceTheShownSize) {
  std::string err;
  ASSERT_EQ(Run(&err), 0) << err;
  auto pkg = engine::content::Package::FromFile(out / "res/spriteatlases/common.spriteatlas");
  ASSERT_NE(pkg, nullptr);
  auto atlas = pkg->MainAsset()->As<engine::render::SpriteAtlas>();
  ASSERT_NE(atlas, nullptr);
  auto gold = atlas->Get("gold");
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(gold->Width(), 80);   // the description's 40 x 40, not the SVG's 20 x 20
  EXPECT_EQ(gold->Height(), 80);
  EXPECT_FALSE(gold->border.Any());
  const auto& tex = *gold->texture;
  EXPECT_EQ(tex.PixelRGBA(gold->rect.x + 10, gold->rect.y + 40), 0xff0000ffu);
  EXPECT_EQ(tex.PixelRGBA(gold->rect.x + 70, gold->rect.y + 40), 0x0000ffffu);
  auto bar = atlas->Get("bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Width(), 60);  // the SVG's own 30 x 10
  EXPECT_EQ(bar->Height(), 20);
  EXPECT_EQ(bar->border, (engine::render::Border{4, 4, 4, 4}));
  EXPECT_EQ(tex.PixelRGBA(bar->rect.x + 30, bar->rect.y + 10), 0x000000ffu);
  // Frames never touch: the gap between them stays transparent.
  EXPECT_EQ(tex.PixelRGBA(gold->rect.x + gold->rect.w, gold->rect.y + 40) & 0xff, 0u);
}

// A file is listed by what it is, not by text in its name: a leftover temporary file of an atomic
// write (hidden) is not content, a content file whose name holds ".tmp" is.
TEST_F(PackageStep, ListsContentFilesAndSkipsLeftoverTemporaryFiles) {
  WriteText(out / "res/bins/.reference.bytes.tmp12345", "half a write");
  WriteText(out / "res/bins/levels.tmpl.bytes", "levels");
  std::string err;
  ASSERT_EQ(Run(&err), 0) << err;
  const XmlResourceList list = ReadList(out / "res/fileinfo.xml");
  EXPECT_NE(list.GetItem("res/bins/levels.tmpl.bytes"), nullptr);
  for (const auto& item : list.GetAllItems()) EXPECT_EQ(item.Path.find("/."), std::string::npos) << item.Path;
}

// The contact sheet shows each sprite at its shown size with its name below it: the gold
// sprite's red and blue halves side by side in the first cell, light text under them.
TEST_F(PackageStep, ContactSheetShowsEverySpriteAtItsShownSize) {
  std::ostringstream err;
  ASSERT_EQ(contentc::RunSheetStep(src, root / "sheet", err), 0) << err.str();
  auto sheet = engine::render::Texture::FromFile((root / "sheet/common.png").string());
  ASSERT_NE(sheet, nullptr);
  // First cell: 112 wide from x 12, the 40 x 40 sprite centred in it from y 34.
  EXPECT_EQ(sheet->PixelRGBA(52, 54) >> 8, 0xff0000u);
  EXPECT_EQ(sheet->PixelRGBA(84, 54) >> 8, 0x0000ffu);
  EXPECT_NE(sheet->PixelRGBA(92, 54) >> 8, 0x0000ffu);  // the sprite ends at its shown width
  int light = 0;
  for (int y = 76; y < 92; ++y)
    for (int x = 12; x < 124; ++x) light += (sheet->PixelRGBA(x, y) >> 24) > 200;
  EXPECT_GT(light, 10) << "the name under the sprite";
  EXPECT_FALSE(fs::exists(root / "sheet/tower.png"));
  // A bad source fails the sheet like the build.
  WriteText(src / "spriteatlases/tower.json", R"({"sprites": [{"name": "t1"}]})");
  EXPECT_EQ(contentc::RunSheetStep(src, root / "sheet", err), 1);
  EXPECT_NE(err.str().find("tower/t1.svg: no such SVG file"), std::string::npos) << err.str();
}

TEST_F(PackageStep, RemovedSourcesLeaveNoPackageBehind) {
  ASSERT_EQ(Run(), 0);
  fs::remove(src / "models/Monster.json");
  ASSERT_EQ(Run(), 0);
  EXPECT_FALSE(fs::exists(out / "res/models/monster.model"));
  EXPECT_EQ(ReadList(out / "res/fileinfo.xml").GetItem("res/models/monster.model"), nullptr);
}

struct BadSource {
  const char* name;
  const char* file;
  const char* text;
  const char* message;  // part of the error
};

class BadSources : public PackageStep, public ::testing::WithParamInterface<BadSource> {};

TEST_P(BadSources, FailWithAMessageNamingTheSource) {
  WriteText(src / GetParam().file, GetParam().text);
  std::string err;
  EXPECT_EQ(Run(&err), 1);
  EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
}

const BadSource kBad[] = {
    {"MissingSvg", "spriteatlases/tower.json", R"({"sprites": [{"name": "t1", "size": [8, 8]}]})",
     "tower/t1.svg: no such SVG file"},
    {"MissingNamedSvg", "spriteatlases/tower.json", R"({"sprites": [{"name": "t1", "svg": "tower/none.svg"}]})",
     "tower/none.svg: no such SVG file"},
    {"SvgOutsideTheSources", "spriteatlases/tower.json", R"({"sprites": [{"name": "t1", "svg": "../t1.svg"}]})",
     "sprite t1: \"svg\" must stay below the atlas sources"},
    {"NotSvg", "spriteatlases/tower.json", R"({"sprites": [{"name": "t1", "svg": "tower/t1.png"}]})",
     "sprite t1: \"svg\" must name a .svg file"},
    {"OldShapeDescription", "spriteatlases/tower.json",
     R"({"sprites": [{"name": "t1", "shape": "circle", "size": [8, 8]}]})", "sprite t1: unknown key \"shape\""},
    {"TwiceNamed", "spriteatlases/tower.json",
     R"({"sprites": [{"name": "t1", "svg": "common/bar.svg"}, {"name": "t1", "svg": "common/bar.svg"}]})",
     "sprite t1: named twice"},
    {"BorderWiderThanTheSprite", "spriteatlases/tower.json",
     R"({"sprites": [{"name": "t1", "svg": "common/bar.svg", "border": [20, 0, 20, 0]}]})",
     "sprite t1: \"border\" is wider than the sprite"},
    {"SizeOutOfRange", "spriteatlases/tower.json",
     R"({"sprites": [{"name": "t1", "svg": "common/bar.svg", "size": [0, 8]}]})", "sprite t1 width must be 1..1022"},
    {"MoreThanOneSheet", "spriteatlases/tower.json",
     R"({"sprites": [{"name": "t1", "svg": "common/bar.svg", "size": [1000, 1000]},
                     {"name": "t2", "svg": "common/bar.svg", "size": [1000, 1000]}]})",
     "atlas tower: the sprites do not fit one 2048 x 2048 sheet"},
    {"UnknownWave", "sounds/dead.json", R"({"wave": "buzz", "notes": [[100, 0.1]]})", "sound dead: unknown wave"},
    {"NoNotes", "sounds/dead.json", R"({"wave": "sine"})", "sound dead: needs a \"notes\""},
    {"BadTrack", "sounds/dead.json", R"({"tracks": [{"notes": [[100, 0.1]]}, {"notes": [[100, -1]]}]})",
     "sound dead, track 2: note out of range"},
    {"BadDecay", "sounds/dead.json", R"({"tracks": [{"decay": "long", "notes": [[100, 0.1]]}]})",
     "sound dead, track 1: decay must be"},
    {"TemplateWithoutName", "effects/bomb.json", R"({"children": []})", "bomb.json: every node needs a \"name\""},
    {"NotJson", "models/bullet.json", "{", "bullet.json: is not valid JSON"},
    {"BadVersion", "versions.json", R"({"res/ui/tippanel.ui": "new"})", "version of res/ui/tippanel.ui"},
};
INSTANTIATE_TEST_SUITE_P(Loading, BadSources, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

// A sprite whose SVG file is there but unusable fails the build naming the sprite, the file and why.
struct BadSvg {
  const char* name;
  const char* svg;
  const char* message;  // part of the error, after the file name
};

class BadSvgs : public PackageStep, public ::testing::WithParamInterface<BadSvg> {};

TEST_P(BadSvgs, FailNamingTheSpriteTheFileAndTheReason) {
  WriteText(src / "spriteatlases/tower.json", R"({"sprites": [{"name": "t1"}]})");
  WriteText(src / "spriteatlases/tower/t1.svg", GetParam().svg);
  std::string err;
  EXPECT_EQ(Run(&err), 1);
  EXPECT_NE(err.find("atlas tower, sprite t1: "), std::string::npos) << err;
  EXPECT_NE(err.find((fs::path("tower") / "t1.svg").string() + ": " + GetParam().message), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(out / "res/spriteatlases/tower.spriteatlas"));
}

const BadSvg kBadSvg[] = {
    {"NotXml", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect", "not a usable SVG"},
    {"NotSvgAtAll", "just text", "not a usable SVG"},
    {"DrawsNothing", R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"></svg>)", "draws nothing"},
    {"NoSizeAnywhere", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"><rect width="8" height="8"/></svg>)",
     "has no width and height"},
};
INSTANTIATE_TEST_SUITE_P(Loading, BadSvgs, ::testing::ValuesIn(kBadSvg),
                         [](const auto& info) { return std::string(info.param.name); });

// The sample content the build wrote: every clip of the sound names, every model and the effect
// the battle names, all loadable through the content loader from the packaged copy.
TEST_F(LoadingTest, BuiltSampleContentPreloads) {
  const fs::path built = fs::path(RAMPARTS_BINARY_DIR) / "content/out";
  ASSERT_TRUE(fs::exists(built / "res/fileinfo.xml")) << "the build writes the sample content";
  // The components the client registers, which the templates name.
  engine::ui::RegisterComponents();
  engine::physics::RegisterComponents();
  RegisterFrameworkComponents();
  engine::platform::SetPackagedDataPath(built);
  AssetLoader::Init();
  e.StepFrames(1);  // the packaged list is read when the loader starts
  AssetLoader::RemoteResourceList = AssetLoader::BuiltinResourceList;
  ASSERT_GT(AssetLoader::BuiltinResourceList->GetCount(), 0);
  Run(AssetLoader::LoadEffects());
  Run(AssetLoader::LoadModels());
  std::vector<std::string> sounds;
  for (const auto& i : AssetLoader::RemoteResourceList->FindItem("sound")) sounds.push_back(i.Path);
  Run(AssetLoader::PreloadAssets(true, false, sounds));

  for (const char* m : {Define::Model::Tower1Row1Column, Define::Model::Tower1Row2Columns,
                        Define::Model::Tower1Row4Columns, Define::Model::Tower2Rows1Column,
                        Define::Model::Tower2Rows2Columns, Define::Model::Tower3Rows1Column, Define::Model::Monster,
                        Define::Model::Bullet, Define::Model::Guillotine, Define::Model::Musher}) {
    AssetPtr a = AssetLoader::GetBundle(AssetLoader::GetModelPath(m));
    ASSERT_NE(a, nullptr) << m;
    ASSERT_NE(a->As<engine::Node>(), nullptr) << m;
    EXPECT_EQ(a->As<engine::Node>()->Name(), m);
  }
  EXPECT_NE(AssetLoader::GetEffectAsset(AssetLoader::GetEffectPath(Define::Effect::Bomb)), nullptr);
  auto clips = AssetLoader::GetAudioClip();
  for (const char* s : {Define::Sound::BackMusic, Define::Sound::PVEBackMusic, Define::Sound::PVPBackMusic,
                        Define::Sound::Dead, Define::Sound::Victory, Define::Sound::EnterTower, Define::Sound::Button,
                        Define::Sound::Fail}) {
    ASSERT_NE(clips[s], nullptr) << s;
    EXPECT_GT(clips[s]->Length(), 0.0) << s;
  }
  AssetLoader::UIAssetList ui;
  for (const char* ext : {"ui", "spriteatlas"})
    for (const auto& item : AssetLoader::RemoteResourceList->FindItem(ext)) ui.emplace_back(item.Path, item);
  Run(AssetLoader::PreLoadUIAsset(ui));
  for (const char* atlas : {Define::SpriteAtlas::Common, Define::SpriteAtlas::Tower, Define::SpriteAtlas::Monster,
                            Define::SpriteAtlas::Item, Define::SpriteAtlas::Settlement, Define::SpriteAtlas::Custom,
                            Define::SpriteAtlas::Setup}) {
    AssetPtr a = AssetLoader::GetUIAsset(AssetLoader::GetSpriteAtlasPath(atlas));
    ASSERT_NE(a, nullptr) << atlas;
    auto sheet = a->As<engine::render::SpriteAtlas>();
    ASSERT_NE(sheet, nullptr) << atlas;
    // Every sprite its description names, at twice the size it asks for.
    std::ifstream in(fs::path(RAMPARTS_SOURCE_DIR) / "content/spriteatlases" / (std::string(atlas) + ".json"));
    const auto desc = nlohmann::json::parse(in);
    ASSERT_EQ(sheet->Count(), desc["sprites"].size()) << atlas;
    for (const auto& sp : desc["sprites"]) {
      auto sprite = sheet->Get(sp["name"].get<std::string>());
      ASSERT_NE(sprite, nullptr) << atlas << "/" << sp["name"];
      if (sp.contains("size")) {
        EXPECT_EQ(sprite->Width(), 2 * sp["size"][0].get<int>());
        EXPECT_EQ(sprite->Height(), 2 * sp["size"][1].get<int>());
      }
    }
  }
}

}  // namespace
