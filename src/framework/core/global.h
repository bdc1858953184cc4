#pragma once
// Process-wide state of the game and small shared operations. Survives every scene change.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/time/routine.h"
#include "framework/core/define.h"

namespace engine {
class Node;
class SpriteRenderer;
namespace render {
class SpriteAtlas;
class Material;
}  // namespace render
namespace ui {
class Graphic;
class Image;
class Text;
}  // namespace ui
}  // namespace engine

class Global {
 public:
  // Cleared when a download fails or the connection resets; start-up then stops.
  static inline bool IsConnect = true;
  static inline Define::LoginType LoginType = Define::LoginType::None;
  // Platform language code; 6 is Chinese and nothing changes it.
  static inline std::int32_t Language = 6;
  static inline bool IsShowLog = false;
  static inline std::map<std::string, std::shared_ptr<engine::render::SpriteAtlas>> SpriteAtlases;
  // Cache of SetMaterial; a name that could not be loaded is kept as null.
  static inline std::map<std::string, std::shared_ptr<engine::render::Material>> Materials;

  // A copy of the UI template `name` under `parent`, or null when the template is missing.
  static engine::Node* CreateUI(const std::string& name, engine::Node* parent);
  static std::shared_ptr<engine::Node> GetUITemplate(const std::string& name);
  // A copy, at the root of the scene, of the preloaded effect `name`; null when it is not cached.
  static engine::Node* CreateEffect(const std::string& name);
  // Drops the cached UI package of `name`: later CreateUI calls give nothing; panels already made
  // keep what they took.
  static void UnloadUI(const std::string& name);

  // Registers the seven atlases every screen names.
  static void InitSpriteAtlases();
  // False (logged) when the atlas is missing or already registered.
  static bool AddSpriteAtlas(const std::string& name);
  // The sprite `name` of the registered atlas `atlas`; with `nativeSize` the image takes the
  // sprite's size. An atlas that was never registered is logged and leaves the image as it was.
  static void SetSprite(engine::ui::Image* image, const std::string& atlas, const std::string& name,
                        bool nativeSize = false);
  // The sprite, then its native size times `size` in both directions.
  static void SetSprite(engine::ui::Image* image, const std::string& atlas, const std::string& name, float size);
  // The sprite, then exactly `size` as width and height.
  static void SetSprite(engine::ui::Image* image, const std::string& atlas, const std::string& name,
                        engine::Vec2 size);
  // As the first form, from an atlas object instead of a registered name (null: logged, the image
  // stays as it was).
  static void SetSprite(engine::ui::Image* image, const std::shared_ptr<engine::render::SpriteAtlas>& atlas,
                        const std::string& name, bool nativeSize = false);
  // The sprite `name` of the registered atlas `atlas` on a world-space sprite renderer. An atlas
  // that was never registered is logged and leaves the renderer as it was; a name the atlas lacks
  // leaves it without a sprite, as on an image.
  static void SetSprite(engine::SpriteRenderer* renderer, const std::string& atlas, const std::string& name);
  // Empty name: no material. Else the material of that name, loaded once and cached.
  static void SetMaterial(engine::ui::Image* image, const std::string& name);
  static void SetMaterial(engine::ui::Text* text, const std::string& name);

  // True when the pointer is over a game button (one with a ButtonEffect) whose tag is not
  // in `ignoreTags`.
  static bool IsClickPlaxButton(const std::vector<std::string>& ignoreTags = {});

  // Shortens a digit text: seven digits and more keep 3 to 5 leading digits, rounded on the first
  // dropped one, with a thousands suffix ("1234567" -> "1235K"). Other texts come back unchanged.
  static std::string NumDispose(std::string_view num);
  // "hh:mm:ss" with hours, else "mm:ss" with the hours dropped (not folded into the minutes).
  static std::string ConvertToTimeString(int sec, bool isShowHour);

  // The display-text rule: the language row's Chinese text for the Chinese language codes, the
  // English one otherwise. A missing row gives an empty text and a log line.
  static std::string LanguageText(int id);
  static bool IsChineseLanguage(std::int32_t language) { return language == 6 || language == 40 || language == 41; }

 private:
  static void ApplyMaterial(engine::ui::Graphic* graphic, const std::string& name);

 public:

  // Content loading (asset_loader, global_pools.h). LoadBin reads the reference data into the
  // table store and reports whether it decoded; start-up stops on false.
  using OnDelegateBinLoaded = std::function<void(bool)>;
  static engine::Routine LoadBin(OnDelegateBinLoaded callBack);
  // A pool of copies of a model, effect or UI template on a new scene object named after T,
  // with a new T attached beside it; defined in framework/global_pools.h.
  template <class T>
  static T* AddModelObjectPool(const std::string& bundleName, int maxCount, int initCount);
  template <class T>
  static T* AddEffectObjectPool(const std::string& bundleName, int maxCount, int initCount);
  template <class T>
  static T* AddUIObjectPool(const std::string& bundleName, int maxCount, int initCount);
};
