#pragma once
// Content loading: which copy of a content file to read (packaged or downloaded), the process-wide
// caches filled during start-up, and lookups by content name.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/asset.h"
#include "engine/content/loader.h"
#include "engine/content/package.h"
#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/time/routine.h"
#include "framework/content/xml_resource_list.h"

namespace engine::audio {
class AudioClip;
}

using AssetPtr = std::shared_ptr<engine::content::Asset>;
using KwelPtr = std::shared_ptr<engine::content::Loader>;

// One cached content package.
class Cache {
 public:
  std::shared_ptr<engine::content::Package> AssetBundle;  // kept only when the preload asked
  AssetPtr MainAsset;                                     // the package's first asset
  bool DontDestoryOnLoad = false;

  // A copy of the main asset (a template) at the root of the scene: the kept copy the first
  // time, after that a new copy that goInUsed remembers. Null when the main asset is no template.
  engine::Node* GetGameObject();
  // Destroys every copy goInUsed remembers (the kept copy belongs to whoever took it).
  void DestroyGameObjects();

  engine::Ref<engine::Node> keptObject;
  std::vector<engine::Ref<engine::Node>> goInUsed;

 private:
  bool keptHandedOut = false;
};

class AssetLoader : public engine::Component {
 public:
  AssetLoader() = default;
  AssetLoader(const AssetLoader&) = default;

  static inline AssetLoader* Instance = nullptr;

  // Keyed by lower-case content name.
  static inline std::map<std::string, Cache> CacheAssets;           // effects, models, sounds
  static inline std::map<std::string, AssetPtr> UICacheAssets;      // UI templates, sprite atlases
  static inline std::map<std::string, AssetPtr> EffectsCacheAssets;  // after the effect preload
  static inline std::shared_ptr<XmlResourceList> RemoteResourceList;
  static inline std::shared_ptr<XmlResourceList> BuiltinResourceList;
  // Summed list sizes of the UI packages loaded so far; against the content updater's
  // needLoadSize it drives the loading bar.
  static inline float currentLoadSize = 0;
  // The loading bar, when one exists: fraction and completion type.
  static inline std::function<void(float, int)> LoadingBar;

  // Makes the persistent object "AssetLoader" once per process. The packaged list is read when
  // the component starts (the frame after).
  static void Init();

  // Content names: the folder and extension are added when missing, then lower-cased.
  static std::string GetUIPath(std::string_view name);
  static std::string GetModelPath(std::string_view name);
  static std::string GetEffectPath(std::string_view name);
  static std::string GetSpriteAtlasPath(std::string_view name);
  static std::string GetMaterialAtlasPath(std::string_view name);

  // A loader for `path` from the newer copy, or null (logged) without a remote list or for a path
  // that would leave the content folder. A path neither list holds is read from the
  // persistent-data folder.
  static KwelPtr SmartCreateKwel(const std::string& path);
  // The file of a listed, not deleted item, in the folder SmartCreateKwel would read; else ""
  // and "Resource not in ResourceList: " + path.
  static std::string CheckResourcesPath(const std::string& path);
  // `path` resolved against RuntimeSetting::RemoteResourceUri; empty when that is no address.
  static std::string GetResourceRemoteUrl(const std::string& path);

  static engine::Routine DownLoadRemoteResourceList();
  static engine::Routine PreloadAssets(bool dontDestoryOnLoad, bool needBundle, std::vector<std::string> paths);
  static engine::Routine DoPreloadAsset(std::string path, bool dontDestoryOnLoad, bool needBundle);
  using UIAssetList = std::vector<std::pair<std::string, XmlResourceList::Item>>;
  static engine::Routine PreLoadUIAsset(UIAssetList allAsset);
  static engine::Routine LoadUI(std::string path, float size);
  static engine::Routine ShowProgress(KwelPtr loader, float size);
  static engine::Routine LoadEffects();
  static engine::Routine LoadModels();

  // Cached first or main asset, or null.
  static AssetPtr GetUIAsset(const std::string& path);
  static AssetPtr GetEffectAsset(const std::string& path);
  // The first asset of a cached package that was kept, or null.
  static AssetPtr GetBundle(const std::string& path);
  // Sound name (file name without its extension) to clip, for every cached sound.
  static std::map<std::string, std::shared_ptr<engine::audio::AudioClip>> GetAudioClip();
  // Drops the cached packages of `paths` (kept packages unloaded; UI packages too); assets and
  // copies already taken from them stay usable.
  static void UnloadCaches(const std::vector<std::string>& paths);
  // Each distinct path read from the packaged-data folder as a content package, by path to its
  // main asset; a path that is unsafe, missing or no package is logged and left out.
  static std::map<std::string, AssetPtr> PreloadResources(const std::vector<std::string>& paths);
  // The list size of the newer of the saved local list's and the packaged list's entries for
  // `path` (the packaged one on a tie), or -1 when neither has it.
  static int GetXmlResourceFrontAssetItem(const std::string& path);

  // Reads the packaged list from the packaged-data folder (done when the loader starts): a fresh
  // empty list at once, filled from the file, or, when the folder is an address ("://"), once a
  // loader has fetched it. Nothing waits for it.
  engine::Routine ReadBuiltinResourceList();
  // Empties every cache and list (a fresh process, for tests).
  static void ResetForTests();

 protected:
  // The packaged folder when the packaged list has `path` at the remote version or newer, else
  // the persistent-data folder.
  static std::filesystem::path CopyFolder(const std::string& path);
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};
