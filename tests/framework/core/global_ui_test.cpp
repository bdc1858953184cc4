#include <gtest/gtest.h>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/assets.h"
#include "support/framework_harness.h"

namespace {

using fwtest::World;

class GlobalUi : public World {
 protected:
  void TearDown() override {
    Global::SpriteAtlases.clear();
    Global::Materials.clear();
    engine::ui::SpriteAtlases::Clear();
    World::TearDown();
  }
  engine::ui::Image* MakeImage() {
    MakeManager();
    engine::Node* n = engine::Node::Create("Icon", canvasNode);
    n->AddComponent<engine::ui::RectTransform>()->SetSizeDelta({10, 10});
    return n->AddComponent<engine::ui::Image>();
  }
};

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
  EXPECT_TRUE(Global::AddSpriteAtlas("common"));
  EXPECT_FALSE(Global::AddSpriteAtlas("common"));  // twice: refused, the first stays
  EXPECT_FALSE(Global::AddSpriteAtlas("nosuchatlas"));
  Global::InitSpriteAtlases();  // the others are missing here: logged, nothing breaks
  EXPECT_EQ(Global::SpriteAtlases.size(), 1u);

  auto* img = MakeImage();
  Global::SetSprite(img, "common", "gold", engine::Vec2{64, 32});
  EXPECT_EQ(img->GetSprite(), atlas->Get("gold"));
  EXPECT_EQ(img->GetRectTransform()->Size(), (engine::Vec2{64, 32}));
  Global::SetSprite(img, "tower", "gold", false);  // never registered: the image keeps its sprite
  EXPECT_EQ(img->GetSprite(), atlas->Get("gold"));
  Global::SetSprite(img, "common", "missing", false);
  EXPECT_EQ(img->GetSprite(), nullptr);
}

}  // namespace
