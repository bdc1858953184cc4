/*
 * Checks Global's shared UI helpers against a running engine: materials, sprite atlases, sprites
 * on images and world renderers, effects and panels. A helper finds its asset by name in a static
 * cache and applies it to the given component or makes a new node from it. Atlases take two steps:
 * SpriteAtlases::Register makes one known to the engine, then Global::AddSpriteAtlas enters it in
 * Global's own map, where SetSprite looks up atlas names. The caches outlive a test, so entries
 * made here are taken out again.
 */
#include <gtest/gtest.h>

#include "engine/content/asset.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/sprite_renderer.h"
#include "engine/ui/assets.h"
#include "support/framework_harness.h"

namespace {

using fwtest::World;

class GlobalUi : public World {
 protected:
  // The maps are emptied before World takes the engine down. An atlas left in Global's map would
  // make the next AddSpriteAtlas of that name return false, and a leftover material would upset
  // the counts that expect exactly one.
  void TearDown() override {
    Global::SpriteAtlases.clear();
    Global::Materials.clear();
    engine::ui::SpriteAtlases::Clear();
    World::TearDown();
  }
  // MakeManager has to run before canvasNode is used as a parent. The rect starts at 10 by 10, so
  // any other size later comes from the call under test.
  engine::ui::Image* MakeImage() {
    MakeManager();
    engine::Node* n = engine::Node::Create("Icon", canvasNode);
    n->AddComponent<engine::ui::RectTransform>()->SetSizeDelta({10, 10});
    return n->AddComponent<engine::ui::Image>();
  }
};

// Materials are cached by name, so the second request for Gray gets the first one's instance and
// the count stays 1. An empty name and an unknown name both leave the image without a material,
// but the unknown one also adds an entry to the map.
TEST_F(GlobalUi, SetMaterialLoadsEachNameOnceAndClearsOnAnEmptyName) {
  auto* a = MakeImage();
  auto* b = engine::Node::Create("Other", canvasNode)->AddComponent<engine::ui::Image>();
  Global::SetMaterial(a, Define::Material::Gray);
  Global::SetMaterial(b, Define::Material::Gray);
  ASSERT_NE(a->GetMaterial(), nullptr);
  EXPECT_EQ(a->GetMaterial(), b->GetMaterial());  // one cached instance
  EXPECT_EQ(Global::Materials.size(), 1u);
  Global::SetMaterial(a, "");
  EXPECT_EQ(a->GetMaterial(), nullptr);
  Global::SetMaterial(a, "NoSuchMaterial");
  EXPECT_EQ(a->GetMaterial(), nullptr);
  EXPECT_EQ(Global::Materials.count("NoSuchMaterial"), 1u);  // a miss is remembered too
  // The material's name differs from its shader's: GuideMask uses the HoleMask shader.
  Global::SetMaterial(b, Define::Material::GuideMask);
  EXPECT_EQ(b->GetMaterial()->GetShader(), engine::render::Shader::HoleMask);
  // The game's hole parameters, as the tutorial mask sets them.
  EXPECT_TRUE(b->GetMaterial()->HasVector("_Center"));
  EXPECT_TRUE(b->GetMaterial()->HasFloat("_Silder"));
}

TEST_F(GlobalUi, SpriteAtlasesRegisterOnceAndSetSpriteSizesTheImage) {
  auto atlas = std::make_shared<engine::render::SpriteAtlas>("common");
  auto sheet = engine::render::Texture::Solid(16, 16, 0xFFFFFFFFu);
  atlas->AddWhole("gold", sheet);
  atlas->Add("gem", sheet, {0, 0, 0, 0});
  engine::ui::SpriteAtlases::Register("common", atlas);
  // The result is true only for a name that the engine knows and Global's map doesn't hold yet, so
  // both the repeat and the unknown name give false.
  EXPECT_TRUE(Global::AddSpriteAtlas("common"));
  EXPECT_FALSE(Global::AddSpriteAtlas("common"));  // twice: refused, the first stays
  EXPECT_FALSE(Global::AddSpriteAtlas("nosuchatlas"));
  Global::InitSpriteAtlases();  // the others are missing here: logged, nothing breaks
  EXPECT_EQ(Global::SpriteAtlases.size(), 1u);

  auto* img = MakeImage();
  // A Vec2 sets the size outright: 64 by 32, neither the sheet's 16 by 16 nor the image's earlier
  // 10 by 10.
  Global::SetSprite(img, "common", "gold", engine::Vec2{64, 32});
  EXPECT_EQ(img->GetSprite(), atlas->Get("gold"));
  EXPECT_EQ(img->GetRectTransform()->Size(), (engine::Vec2{64, 32}));
  Global::SetSprite(img, "tower", "gold", false);  // never registered: the image keeps its sprite
  EXPECT_EQ(img->GetSprite(), atlas->Get("gold"));
  // Here the atlas is found but the sprite isn't, so the image ends up with none. That differs
  // from the missing atlas above, which changes nothing.
  Global::SetSprite(img, "common", "missing", false);
  EXPECT_EQ(img->GetSprite(), nullptr);
}

// The kind of the fourth argument picks the sizing: true gives the sprite's native size, and a
// float multiplies that native size.
TEST_F(GlobalUi, SetSpriteScaledByAFactorOrFromAnAtlasObject) {
  auto atlas = std::make_shared<engine::render::SpriteAtlas>("item");
  auto sheet = engine::render::Texture::Solid(16, 8, 0xFFFFFFFFu);
  atlas->AddWhole("gold", sheet);
  engine::ui::SpriteAtlases::Register("item", atlas);
  ASSERT_TRUE(Global::AddSpriteAtlas("item"));

  auto* img = MakeImage();
  Global::SetSprite(img, "item", "gold", true);
  // The native size is read back from the image, so the checks below hold whatever scale the
  // engine applies to the 16 by 8 texture.
  const engine::Vec2 native = img->GetRectTransform()->Size();
  ASSERT_GT(native.x, 0);
  Global::SetSprite(img, "item", "gold", 1.5f);
  EXPECT_EQ(img->GetRectTransform()->Size(), (engine::Vec2{native.x * 1.5f, native.y * 1.5f}));
  // Scaling is from the sprite's own size, not from the size the image had.
  Global::SetSprite(img, "item", "gold", 0.5f);
  // After 1.5 and then 0.5 the size is half the native one; factors that built on each other would
  // give 0.75.
  EXPECT_EQ(img->GetRectTransform()->Size(), (engine::Vec2{native.x * 0.5f, native.y * 0.5f}));
  // An atlas never registered: sprite and size stay.
  Global::SetSprite(img, "setup", "gold", 3.0f);
  EXPECT_EQ(img->GetRectTransform()->Size(), (engine::Vec2{native.x * 0.5f, native.y * 0.5f}));

  // An atlas object that was never registered works as a registered one.
  auto loose = std::make_shared<engine::render::SpriteAtlas>("loose");
  loose->AddWhole("gem", engine::render::Texture::Solid(4, 4, 0xFF0000FFu));
  auto* other = engine::Node::Create("Other", canvasNode);
  other->AddComponent<engine::ui::RectTransform>()->SetSizeDelta({50, 50});
  auto* img2 = other->AddComponent<engine::ui::Image>();
  Global::SetSprite(img2, loose, "gem");
  EXPECT_EQ(img2->GetSprite(), loose->Get("gem"));
  // Without the last argument the rect keeps its 50 by 50. Passing true below switches it to the
  // image's preferred size.
  EXPECT_EQ(img2->GetRectTransform()->Size(), (engine::Vec2{50, 50}));
  Global::SetSprite(img2, loose, "gem", true);
  EXPECT_EQ(img2->GetRectTransform()->Size(), img2->PreferredSize());
  Global::SetSprite(img2, std::shared_ptr<engine::render::SpriteAtlas>(), "gem", true);
  EXPECT_EQ(img2->GetSprite(), loose->Get("gem")) << "no atlas: logged, nothing changes";
}

TEST_F(GlobalUi, SetSpriteOnAWorldSpriteRendererTakesTheRegisteredAtlasSprite) {
  auto atlas = std::make_shared<engine::render::SpriteAtlas>("monster");
  atlas->AddWhole("slime", engine::render::Texture::Solid(8, 8, 0x00FF00FFu));
  atlas->AddWhole("bat", engine::render::Texture::Solid(4, 4, 0xFF0000FFu));
  engine::ui::SpriteAtlases::Register("monster", atlas);
  ASSERT_TRUE(Global::AddSpriteAtlas(Define::SpriteAtlas::Monster));
  std::vector<std::string> errors;
  // Only Error lines are kept, so lines of other levels can't disturb the count of one expected
  // below.
  engine::log::SetSink([&](engine::log::Level level, std::string_view line) {
    if (level == engine::log::Level::Error) errors.emplace_back(line);
  });

  // A scene node outside any canvas, flipped and tinted beforehand: the sprite is all that changes.
  auto* renderer = engine::Node::Create("Slime")->AddComponent<engine::SpriteRenderer>();
  renderer->SetFlipX(true);
  renderer->SetColor({1, 0, 0, 1});
  Global::SetSprite(renderer, Define::SpriteAtlas::Monster, "slime");
  EXPECT_EQ(renderer->GetSprite(), atlas->Get("slime"));
  // A world renderer takes its size from its sprite: 8 by 8 for slime, and 0 by 0 further down
  // once the sprite is null.
  EXPECT_EQ(renderer->Size(), (engine::Vec2{8, 8}));
  EXPECT_TRUE(renderer->FlipX());
  EXPECT_EQ(renderer->GetColor(), (engine::Color{1, 0, 0, 1}));
  Global::SetSprite(renderer, Define::SpriteAtlas::Monster, "bat");
  EXPECT_EQ(renderer->GetSprite(), atlas->Get("bat"));
  EXPECT_TRUE(errors.empty());

  // An atlas never registered: logged, the renderer keeps its sprite.
  Global::SetSprite(renderer, Define::SpriteAtlas::Tower, "bat");
  EXPECT_EQ(renderer->GetSprite(), atlas->Get("bat"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("atlas not registered: tower"), std::string::npos) << errors[0];
  // A sprite the atlas lacks: no sprite, as on an image.
  Global::SetSprite(renderer, Define::SpriteAtlas::Monster, "missing");
  EXPECT_EQ(renderer->GetSprite(), nullptr);
  EXPECT_EQ(renderer->Size(), (engine::Vec2{0, 0}));
  // The typed null selects the renderer overload, and the call only has to return. The sink refers
  // to the local errors, so it is removed before the test ends.
  Global::SetSprite(static_cast<engine::SpriteRenderer*>(nullptr), Define::SpriteAtlas::Monster, "slime");
  engine::log::SetSink(nullptr);
}

// Both kinds of component go through one material map: the image receives the very instance that
// the text loaded, and the map still has one entry.
TEST_F(GlobalUi, SetMaterialOnATextSharesTheCache) {
  auto* img = MakeImage();
  auto* text = engine::Node::Create("Label", canvasNode)->AddComponent<engine::ui::Text>();
  Global::SetMaterial(text, Define::Material::Gray);
  ASSERT_NE(text->GetMaterial(), nullptr);
  EXPECT_EQ(text->GetMaterial()->GetShader(), engine::render::Shader::Grayscale);
  Global::SetMaterial(img, Define::Material::Gray);
  EXPECT_EQ(img->GetMaterial(), text->GetMaterial());
  EXPECT_EQ(Global::Materials.size(), 1u);
  Global::SetMaterial(text, "");
  EXPECT_EQ(text->GetMaterial(), nullptr);
  Global::SetMaterial(text, "NoSuchMaterial");
  EXPECT_EQ(text->GetMaterial(), nullptr);
  Global::SetMaterial(static_cast<engine::ui::Text*>(nullptr), Define::Material::Gray);  // nothing to set
}

TEST_F(GlobalUi, CreateEffectCopiesTheCachedEffectAtTheSceneRoot) {
  auto tpl = engine::Node::CreateDetached("Bomb");
  // The cache key is a lower-case path, while callers pass the plain name: CreateEffect turns Bomb
  // into res/effects/bomb.effect to find this entry.
  AssetLoader::EffectsCacheAssets["res/effects/bomb.effect"] =
      engine::content::Asset::Make("Bomb", engine::content::AssetKind::Template, tpl);
  // Each call copies the detached template, so two calls give two nodes, both named Bomb and both
  // without a parent.
  engine::Node* a = Global::CreateEffect("Bomb");
  engine::Node* b = Global::CreateEffect(Define::Effect::Bomb);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->Name(), "Bomb");
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_TRUE(a->InScene());
  EXPECT_EQ(Global::CreateEffect("NoSuchEffect"), nullptr);
  // A cached effect that is no template makes nothing.
  AssetLoader::EffectsCacheAssets["res/effects/text.effect"] =
      engine::content::Asset::Make("Text", engine::content::AssetKind::Text, std::make_shared<std::string>("x"));
  EXPECT_EQ(Global::CreateEffect("Text"), nullptr);
  // The cache is static, so entries left here would still be found by later tests.
  AssetLoader::EffectsCacheAssets.clear();
}

TEST_F(GlobalUi, UnloadUIDropsThePackageSoNoNewPanelIsMade) {
  // A scratch template of our own in the UI cache, beside the preloaded ones.
  auto tpl = engine::Node::CreateDetached("ScratchPanel");
  // Panels follow the same key scheme as effects: ScratchPanel is looked up as
  // res/ui/scratchpanel.ui.
  AssetLoader::UICacheAssets["res/ui/scratchpanel.ui"] =
      engine::content::Asset::Make("ScratchPanel", engine::content::AssetKind::Template, tpl);
  MakeManager();
  engine::Node* made = Global::CreateUI("ScratchPanel", canvasNode);
  ASSERT_NE(made, nullptr);
  // This counts the preloaded templates without the scratch one, so the later checks needn't know
  // how many there are.
  const std::size_t others = AssetLoader::UICacheAssets.size() - 1;

  // Unloading removes the cached template that CreateUI copies from, so both lookups below give
  // null. The panel made earlier is a node of its own and doesn't depend on the cache entry.
  Global::UnloadUI("ScratchPanel");
  EXPECT_EQ(Global::GetUITemplate("ScratchPanel"), nullptr);
  EXPECT_EQ(Global::CreateUI("ScratchPanel", canvasNode), nullptr);
  EXPECT_EQ(AssetLoader::UICacheAssets.size(), others) << "only that package goes";
  EXPECT_TRUE(made->IsAlive()) << "a panel already made stays";
  Global::UnloadUI("NeverLoaded");  // nothing cached: nothing happens
  EXPECT_EQ(AssetLoader::UICacheAssets.size(), others);
}

}  // namespace
