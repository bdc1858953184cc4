/*
 * Decides for each content path whether the packaged or the downloaded copy is read, loads
 * packages through routines and keeps the results in static caches that the lookups search. The
 * two resource lists come first: the packaged one is read when the component starts, the remote
 * one by its own routine, and fetches are refused until the remote one has entries. A preload then
 * goes from path to loader to package to cache entry. Cache keys are lower-cased on storing and on
 * lookup, so callers may use any case. Lookups never load: a path that was not preloaded gives
 * null.
 */
#include "framework/content/asset_loader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/net/url.h"
#include "engine/platform/paths.h"
#include "framework/content/content_path.h"
#include "framework/content/coroutine_join.h"
#include "framework/core/mdebug.h"
#include "framework/core/runtime_setting.h"
#include "framework/content/utility.h"
#include "framework/startup/asset_updater.h"

namespace {

// Logged when fetching the remote resource list ends in an error.
constexpr const char* kDisconnected = "服务器连接已断开";

// The folder is added unless the name starts with it, the extension unless the name has it.
std::string ContentName(std::string_view name, std::string_view folder, std::string_view extension) {
  // Lower-casing comes first because the folder test below is case-sensitive and the folders are
  // written in lower case. With folder "res/ui/" and extension ".ui", "LoginPanel" becomes
  // "res/ui/loginpanel.ui", and "Res/UI/LoginPanel.ui" ends as the same name. A different
  // extension is kept and added to: "a.model" gives "res/ui/a.model.ui".
  std::string path = XmlResourceList::Lower(name);
  if (path.rfind(folder, 0) != 0) path = std::string(folder) + path;
  if (!ContentPath::HasExtension(path, extension)) path += extension;
  return path;
}

// The package a finished loader fetched, or null with its error logged.
std::shared_ptr<engine::content::Package> OpenPackage(const KwelPtr& loader) {
  if (!loader) return nullptr;
  if (loader->Ok()) loader->GetPackage();  // a bad archive shows as the loader's error
  if (!Utility::CheckKwel(loader.get())) return nullptr;
  return loader->GetPackage();
}

// The list is keyed by lower-cased path, so no path comes twice.
std::vector<std::string> ListPaths(std::string_view ext) {
  // Without a remote list the result is empty, so the preloads built on it finish with nothing to
  // do.
  std::vector<std::string> paths;
  if (!AssetLoader::RemoteResourceList) return paths;
  for (const auto& item : AssetLoader::RemoteResourceList->FindItem(ext)) paths.push_back(item.Path);
  return paths;
}

void SetBar(float fraction, int type) {
  if (!AssetLoader::LoadingBar) return;
  if (!(fraction >= 0)) fraction = 0;  // also NaN
  // Progress can add up to more than the total, so 1.3 is shown as 1.
  AssetLoader::LoadingBar(std::min(fraction, 1.0f), type);
}

}  // namespace

void AssetLoader::Init() {
  // Instance is set by Awake of the component added below, which is what makes a second call do
  // nothing.
  if (Instance) return;
  engine::Node* node = engine::Node::Create("AssetLoader");
  engine::DontDestroyOnLoad(node);
  node->AddComponent<AssetLoader>();
}

void AssetLoader::Awake() { Instance = this; }

void AssetLoader::Start() { StartRoutine(ReadBuiltinResourceList()); }

void AssetLoader::OnDestroy() {
  // A loader that is no longer the current one must not clear the pointer to its successor.
  if (Instance == this) Instance = nullptr;
}

std::string AssetLoader::GetUIPath(std::string_view name) { return ContentName(name, "res/ui/", ContentPath::kUI); }
std::string AssetLoader::GetModelPath(std::string_view name) {
  return ContentName(name, "res/models/", ContentPath::kModel);
}
std::string AssetLoader::GetEffectPath(std::string_view name) {
  return ContentName(name, "res/effects/", ContentPath::kEffect);
}
std::string AssetLoader::GetSpriteAtlasPath(std::string_view name) {
  return ContentName(name, "res/spriteatlases/", ContentPath::kSpriteAtlas);
}
std::string AssetLoader::GetMaterialAtlasPath(std::string_view name) {
  return ContentName(name, "res/materials/", ContentPath::kMaterial);
}

engine::Routine AssetLoader::ReadBuiltinResourceList() {
  auto list = std::make_shared<XmlResourceList>();
  // Published before the file is read, so lookups meanwhile find an empty list and not null. The
  // local pointer keeps this list alive across the wait even if the static one is replaced.
  BuiltinResourceList = list;
  const std::string path = (engine::platform::PackagedDataPath() / RuntimeSetting::FileInfoPath).string();
  MDebug::Log(path);
  std::string text;
  if (path.find("://") != std::string::npos) {
    // A packed application folder is only reachable through a loader.
    KwelPtr loader = engine::content::Loader::Fetch(path);
    co_await *loader;
    // The outcome is saved, and the text copied, before Dispose, so nothing below has to ask the
    // loader again.
    const bool ok = loader->Error().empty();
    if (ok) {
      text = loader->Text();
    } else {
      MDebug::Log(loader->Error());
    }
    loader->Dispose();
    if (!ok) co_return;
  } else {
    std::error_code ec;
    // The error_code overload reports a failing file system as "no regular file" where the other
    // overload would throw out of the routine.
    if (!std::filesystem::is_regular_file(path, ec)) {
      MDebug::Log(path + " NOT FOUND");
      co_return;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    text = read.str();
  }
  if (!list->ReadFromXml(text)) engine::log::Error("damaged resource list " + path);
}

std::filesystem::path AssetLoader::CopyFolder(const std::string& path) {
  const XmlResourceList::Item* remote = RemoteResourceList ? RemoteResourceList->GetItem(path) : nullptr;
  const XmlResourceList::Item* builtin = BuiltinResourceList ? BuiltinResourceList->GetItem(path) : nullptr;
  // Also packaged when only the packaged list knows the path: the UI preload merges those in.
  if (builtin && (!remote || builtin->Version >= remote->Version)) return engine::platform::PackagedDataPath();
  // Downloads land here; a path neither list holds is looked for here too.
  return engine::platform::PersistentDataPath();
}

std::string AssetLoader::CheckResourcesPath(const std::string& path) {
  const XmlResourceList::Item* remote = RemoteResourceList ? RemoteResourceList->GetItem(path) : nullptr;
  const XmlResourceList::Item* builtin = BuiltinResourceList ? BuiltinResourceList->GetItem(path) : nullptr;
  // The remote entry decides whether the item is deleted, even where CopyFolder would pick the
  // packaged copy. The packaged entry counts only when the remote list lacks the path.
  const XmlResourceList::Item* listed = remote ? remote : builtin;
  if (!listed || listed->Deleted || !XmlResourceList::IsSafePath(path)) {
    MDebug::LogError("Resource not in ResourceList: " + path);
    return {};
  }
  return (CopyFolder(path) / path).string();
}

KwelPtr AssetLoader::SmartCreateKwel(const std::string& path) {
  // An empty remote list counts as none, so even packaged files are not fetched before a list with
  // entries is in place.
  if (!RemoteResourceList || RemoteResourceList->GetCount() == 0) {
    engine::log::Error("no resource list to load " + path);
    return nullptr;
  }
  // This must come before the join below: appending an absolute path with the / operator of
  // std::filesystem discards the folder in front of it.
  if (!XmlResourceList::IsSafePath(path)) {
    engine::log::Error("Resource path refused: " + path);
    return nullptr;
  }
  std::string address = (CopyFolder(path) / path).string();
  // The packaged folder may already be an address, which is used as it stands; a plain file path
  // is turned into a file URL for the loader.
  if (address.find("://") == std::string::npos) address = engine::net::PathToFileUrl(address);
  return engine::content::Loader::Fetch(address);
}

std::string AssetLoader::GetResourceRemoteUrl(const std::string& path) {
  return engine::net::ResolveUrl(RuntimeSetting::RemoteResourceUri, path).value_or(std::string());
}

engine::Routine AssetLoader::DownLoadRemoteResourceList() {
  const std::string url = GetResourceRemoteUrl(RuntimeSetting::FileInfoPath);
  KwelPtr loader = engine::content::Loader::Fetch(url);
  co_await *loader;
  if (loader->Error().empty()) {
    auto list = std::make_shared<XmlResourceList>();
    const std::string text = loader->Text();
    if (!list->ReadFromXml(text)) engine::log::Error("resource list is no XML: " + url);
    // The new list is filled before it replaces the old one, so no reader sees it half read. A
    // failed fetch does not get here and leaves the earlier list in use.
    RemoteResourceList = std::move(list);
    MDebug::Log(text);
  } else {
    engine::log::Info(kDisconnected);
  }
  loader->Dispose();
}

// Starts one subtask for each path not yet cached and ends when all have ended, whether they
// succeeded or not. Callers find out what loaded by looking in CacheAssets, as LoadEffects does.
engine::Routine AssetLoader::PreloadAssets(bool dontDestoryOnLoad, bool needBundle, std::vector<std::string> paths) {
  if (!Instance) {
    engine::log::Error("content preload without an AssetLoader");
    co_return;
  }
  CoroutineJoin join(Instance);
  for (const auto& path : paths) {
    // Only finished loads are seen here. Paths from ListPaths are distinct, so those callers do
    // not start the same load twice.
    if (CacheAssets.count(XmlResourceList::Lower(path))) continue;
    join.StartSubtask(DoPreloadAsset(path, dontDestoryOnLoad, needBundle));
  }
  co_await join.WaitForAll();
}

// The path is taken by value because the routine still needs it after waiting, when a caller's
// string may be gone.
engine::Routine AssetLoader::DoPreloadAsset(std::string path, bool dontDestoryOnLoad, bool needBundle) {
  KwelPtr loader = SmartCreateKwel(path);
  if (!loader) co_return;
  co_await *loader;
  auto package = OpenPackage(loader);
  if (package) {
    Cache cache;
    // Taken before the package may be unloaded below. Without needBundle the entry holds just this
    // asset, and GetBundle returns null for the path.
    cache.MainAsset = package->MainAsset();
    if (needBundle) {
      cache.AssetBundle = package;
    } else {
      package->Unload();
    }
    cache.DontDestoryOnLoad = dontDestoryOnLoad;
    // Stored only when a package was opened, so a failed path stays absent and a later preload
    // tries it again.
    CacheAssets[XmlResourceList::Lower(path)] = std::move(cache);
  }
  loader->Dispose();
}

engine::Routine AssetLoader::PreLoadUIAsset(UIAssetList allAsset) {
  for (const auto& [name, item] : allAsset) {
    if (UICacheAssets.count(XmlResourceList::Lower(name))) continue;
    // Packages load one after another, because the bar adds the progress of a single running
    // loader to the finished sizes in currentLoadSize.
    co_await LoadUI(name, static_cast<float>(item.Size));
  }
  // Completion type 1 is sent once at the end, also when some packages failed or everything was
  // cached already; progress steps send type 0.
  SetBar(1.0f, 1);
}

engine::Routine AssetLoader::LoadUI(std::string path, float size) {
  KwelPtr loader = SmartCreateKwel(path);
  // Polls until the loader is done, so the later wait on it only picks up the result. A null
  // loader returns from here at once and is caught by the next line.
  co_await ShowProgress(loader, size);
  if (!loader) co_return;
  co_await *loader;
  if (auto package = OpenPackage(loader)) {
    const auto& assets = package->LoadAllAssets();
    if (assets.empty()) {
      engine::log::Error("empty content package " + path);
    } else {
      MDebug::Log(assets.front()->Name() + " " + path);
      UICacheAssets[XmlResourceList::Lower(path)] = assets.front();
      // Added after the load, when ShowProgress no longer counts this loader, so its size is not
      // counted twice. A package that gave no asset adds nothing.
      currentLoadSize += size;
    }
  }
  loader->Dispose();
}

engine::Routine AssetLoader::ShowProgress(KwelPtr loader, float size) {
  if (!loader) co_return;
  while (!loader->IsDone()) {
    // The total is the content updater's; without one (or with nothing to load) the bar stays.
    const float needLoadSize = AssetUpdater::Instance ? AssetUpdater::Instance->needLoadSize : 0.0f;
    // For a loader of size 40 at progress 0.5, with 60 already loaded and 200 needed, the bar
    // shows (0.5 * 40 + 60) / 200 = 0.4.
    if (needLoadSize > 0) SetBar((loader->Progress() * size + currentLoadSize) / needLoadSize, 0);
    co_await engine::NextFrame{};
  }
}

engine::Routine AssetLoader::LoadEffects() {
  std::vector<std::string> paths = ListPaths(ContentPath::kEffect);
  co_await PreloadAssets(true, true, paths);
  for (const auto& path : paths) {
    // Paths whose load failed have no entry and are skipped. UnloadCaches does not touch the
    // effects map, so an effect dropped there can still be found by GetEffectAsset.
    auto it = CacheAssets.find(XmlResourceList::Lower(path));
    if (it != CacheAssets.end()) EffectsCacheAssets[it->first] = it->second.MainAsset;
  }
}

// The packages must be kept (second argument), because GetBundle, which the model pools use,
// answers only for kept ones.
engine::Routine AssetLoader::LoadModels() { co_await PreloadAssets(true, true, ListPaths(ContentPath::kModel)); }

AssetPtr AssetLoader::GetUIAsset(const std::string& path) {
  auto it = UICacheAssets.find(XmlResourceList::Lower(path));
  return it == UICacheAssets.end() ? nullptr : it->second;
}

AssetPtr AssetLoader::GetEffectAsset(const std::string& path) {
  auto it = EffectsCacheAssets.find(XmlResourceList::Lower(path));
  return it == EffectsCacheAssets.end() ? nullptr : it->second;
}

AssetPtr AssetLoader::GetBundle(const std::string& path) {
  auto it = CacheAssets.find(XmlResourceList::Lower(path));
  if (it == CacheAssets.end() || !it->second.AssetBundle) return nullptr;
  const auto& assets = it->second.AssetBundle->LoadAllAssets();
  return assets.empty() ? nullptr : assets.front();
}

std::map<std::string, std::shared_ptr<engine::audio::AudioClip>> AssetLoader::GetAudioClip() {
  std::map<std::string, std::shared_ptr<engine::audio::AudioClip>> clips;
  for (const auto& path : ListPaths(ContentPath::kSound)) {
    auto it = CacheAssets.find(XmlResourceList::Lower(path));
    if (it == CacheAssets.end()) continue;
    // A path such as "res/sounds/.sound" has an empty stem and is left out. Sounds with the same
    // file name in different folders share one key, and the one listed last wins.
    const std::string name(ContentPath::Stem(path));
    if (name.empty()) {
      engine::log::Error("sound package without a name: " + path);
      continue;
    }
    const AssetPtr& main = it->second.MainAsset;
    clips[name] = main ? main->As<engine::audio::AudioClip>() : nullptr;
  }
  return clips;
}

void AssetLoader::UnloadCaches(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    const std::string key = XmlResourceList::Lower(path);
    auto it = CacheAssets.find(key);
    if (it != CacheAssets.end()) {
      // Unloading has to precede the erase, which drops the entry's pointer to the package.
      if (it->second.AssetBundle) it->second.AssetBundle->Unload();
      CacheAssets.erase(it);
    }
    // UI packages are cached apart; dropping one is what Global::UnloadUI asks for.
    UICacheAssets.erase(key);
  }
  // Releasing unused assets needs no call: an asset is freed when its last holder lets go, so
  // what these entries alone held is gone now and what a copy or a caller still holds stays.
}

engine::Node* Cache::GetGameObject() {
  auto tpl = MainAsset ? MainAsset->As<engine::Node>() : nullptr;
  if (!tpl) return nullptr;
  // The first call hands out the kept copy, the second and third make new copies that goInUsed
  // records. The flag is never reset, so after DestroyGameObjects the next call makes a recorded
  // copy again.
  if (!keptHandedOut) {
    keptHandedOut = true;
    if (!keptObject) keptObject = engine::Instantiate(*tpl, nullptr);
    return keptObject.Get();
  }
  engine::Node* copy = engine::Instantiate(*tpl, nullptr);
  goInUsed.emplace_back(copy);
  return copy;
}

void Cache::DestroyGameObjects() {
  // The references are weak in effect: a copy destroyed elsewhere yields null and is passed over.
  for (auto& ref : goInUsed)
    if (engine::Node* n = ref.Get()) engine::Destroy(n);
  goInUsed.clear();
}

std::map<std::string, AssetPtr> AssetLoader::PreloadResources(const std::vector<std::string>& paths) {
  std::map<std::string, AssetPtr> loaded;
  for (const auto& path : paths) {
    // Keys are the paths as given, not lower-cased as in the caches, so two spellings count as two
    // paths. A path that failed is not remembered and is tried again if repeated.
    if (loaded.count(path)) continue;
    if (!XmlResourceList::IsSafePath(path)) {
      engine::log::Error("Resource path refused: " + path);
      continue;
    }
    std::string error;
    auto package = engine::content::Package::FromFile(engine::platform::PackagedDataPath() / path, &error);
    if (!package || !package->MainAsset()) {
      engine::log::Error("packaged resource " + path + " not loaded: " + (error.empty() ? "empty" : error));
      continue;
    }
    loaded.emplace(path, package->MainAsset());
  }
  return loaded;
}

int AssetLoader::GetXmlResourceFrontAssetItem(const std::string& path) {
  // Compares against the updater's saved list, not the remote one, so the size is that of a copy
  // already listed locally. With both entries at version 3 the packaged size is returned.
  const XmlResourceList::Item* local = AssetUpdater::LocalList.GetItem(path);
  const XmlResourceList::Item* builtin = BuiltinResourceList ? BuiltinResourceList->GetItem(path) : nullptr;
  // As when choosing a copy, the packaged one wins a tie.
  if (builtin && (!local || builtin->Version >= local->Version)) return builtin->Size;
  if (local) return local->Size;
  return -1;
}

void AssetLoader::ResetForTests() {
  CacheAssets.clear();
  UICacheAssets.clear();
  EffectsCacheAssets.clear();
  RemoteResourceList.reset();
  BuiltinResourceList.reset();
  // Goes back to zero along with the UI cache, since it sums the sizes of what that cache loaded.
  // Instance is left alone, so Init still does nothing while a loader lives.
  currentLoadSize = 0;
  LoadingBar = nullptr;
}
