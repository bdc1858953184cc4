#include "framework/startup/asset_updater.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "engine/content/digest.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "engine/platform/paths.h"
#include "engine/platform/platform.h"
#include "engine/render/quality.h"
#include "engine/ui/ui_runtime.h"
#include "framework/core/global.h"
#include "framework/core/mdebug.h"
#include "framework/core/runtime_setting.h"
#include "framework/services/sound_manager.h"
#include "framework/content/content_path.h"
#include "framework/content/utility.h"
#include "player/player_system.h"
#include "protocol/http/http_game_network.h"

namespace {

constexpr const char* kDisconnected = "服务器连接已断开";
constexpr int kFrameRate = 30;
constexpr double kStartWait = 1.0;
constexpr double kListRetryWait = 2.0;
constexpr double kAfterSaveWait = 0.3;

// The bar, when it exists, at a fraction that is a number in 0..1.
void SetBar(float fraction, int type) {
  if (!AssetLoader::LoadingBar) return;
  if (!(fraction >= 0)) fraction = 0;  // also NaN
  AssetLoader::LoadingBar(std::min(fraction, 1.0f), type);
}

// An item newer than both copies the client has.
bool NeedsDownload(const XmlResourceList::Item& remote, const XmlResourceList* builtin, const XmlResourceList& local) {
  const XmlResourceList::Item* b = builtin ? builtin->GetItem(remote.Path) : nullptr;
  if (b && b->Version >= remote.Version) return false;
  const XmlResourceList::Item* l = local.GetItem(remote.Path);
  if (l && l->Version >= remote.Version) return false;
  return true;
}

// What the frames are drawn with; with no UI drawing them, the settings as asked (nothing waits
// for a display).
engine::render::Quality RendererQuality() {
  if (auto* ui = engine::ui::UiRuntime::Current()) return ui->Renderer().InForce();
  return engine::render::Quality::Resolve(engine::Settings().render).WithoutVsync();
}

}  // namespace

void AssetUpdater::Awake() { Instance = this; }

void AssetUpdater::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void AssetUpdater::ResetForTests() {
  LocalList.Clear();
  CreateHttpGameNetwork = nullptr;
  PlayerSystem::IsLoadAssetBundles = false;
}

void AssetUpdater::Start() { StartRoutine(StartUp()); }

engine::Routine AssetUpdater::StartUp() {
  localRLPath = (engine::platform::PersistentDataPath() / RuntimeSetting::FileInfoPath).string();
  AssetLoader::Init();
  engine::Time::SetKeepAwake(true);
  engine::Time::SetTargetFrameRate(kFrameRate);
  co_await engine::WaitSeconds{kStartWait};

  engine::log::Info(engine::platform::Name());
  MDebug::Log("packaged data: " + engine::platform::PackagedDataPath().string());
  MDebug::Log("persistent data: " + engine::platform::PersistentDataPath().string());
  MDebug::Log("temporary cache: " + engine::platform::TemporaryCachePath().string());
  MDebug::Log("frame rate: " + std::to_string(engine::Time::TargetFrameRate()));
  const engine::render::Quality quality = RendererQuality();
  MDebug::Log("quality level: " + quality.LevelText());
  MDebug::Log("anti-aliasing: " + quality.AntiAliasingText());
  MDebug::Log("vertical sync: " + quality.VsyncText());

  if (SelectUri()) co_await StartUpdateResource();
}

bool AssetUpdater::SelectUri() {
  const std::string& platform = engine::platform::Name();
  std::string folder;
  // Desktop builds play the phone content.
  if (platform == "Android" || platform == "WindowsPlayer" || platform == "LinuxPlayer") folder = "/android/";
  if (platform == "IPhonePlayer") folder = "/ios/";
  if (folder.empty()) {
    MDebug::LogError("Unsupport Platform:" + platform);
    return false;
  }
  if (!RuntimeSetting::UpdateRemoteResourceUri(RuntimeSetting::RemoteResourceServer, folder)) {
    engine::log::Error("no usable resource server: " + RuntimeSetting::RemoteResourceServer);
    return false;
  }
  return true;
}

engine::Routine AssetUpdater::StartUpdateResource() {
  // States 0 to 2: the resource list, fetched again every 2 s until it arrives.
  while (true) {
    state = 0;
    co_await AssetLoader::DownLoadRemoteResourceList();
    state = 1;
    if (AssetLoader::RemoteResourceList && AssetLoader::RemoteResourceList->GetCount() > 0) break;
    MDebug::Log(kDisconnected);
    co_await engine::WaitSeconds{kListRetryWait};
    state = 2;
  }
  co_await DownLoadResource();

  state = 3;
  if (!Global::IsConnect || stopped) co_return;
  binLoaded = false;
  co_await Global::LoadBin([this](bool ok) { OnBinLoaded(ok); });
  // Nothing can run on empty tables: start-up stops here (logged by the loader).
  if (!binLoaded) co_return;

  state = 4;
  co_await PreloadAllUI();
  state = 5;
  co_await AssetLoader::LoadEffects();
  state = 6;
  co_await AssetLoader::LoadModels();
  state = 7;
  FinishStartUp();
  state = 8;
}

void AssetUpdater::FinishStartUp() {
  // All in one frame: whatever waits for the content (the game scene) sees everything or nothing.
  Global::InitSpriteAtlases();
  if (CreateHttpGameNetwork) {
    CreateHttpGameNetwork();
  } else {
    HttpGameNetwork::Create();
  }
  SoundManager::Create();
  PlayerSystem::IsLoadAssetBundles = true;
  // Unused content is released by reference counting as soon as nothing holds it.
}

void AssetUpdater::OnBinLoaded(bool ok) { binLoaded = ok; }

void AssetUpdater::ClacResourceSize() {
  LocalList.Clear();
  std::error_code ec;
  if (std::filesystem::is_regular_file(localRLPath, ec)) {
    std::ifstream in(localRLPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!LocalList.ReadFromXml(text.str())) {
      // A damaged list only costs downloads: everything is fetched again.
      engine::log::Error("damaged resource list " + localRLPath);
      LocalList.Clear();
    }
    MDebug::Log(localRLPath + " EXIST");
    MDebug::Log("Total:" + std::to_string(LocalList.GetCount()));
  } else {
    MDebug::Log(localRLPath + " NOT EXIST");
  }
  needLoadSize = 0;
  allNeedSize = 0;
  if (!AssetLoader::RemoteResourceList) return;
  for (const auto& item : AssetLoader::RemoteResourceList->GetAllItems()) {
    if (ContentPath::HasExtension(item.Path, ContentPath::kUI) ||
        ContentPath::HasExtension(item.Path, ContentPath::kSpriteAtlas))
      needLoadSize += item.Size;
    if (item.Deleted || ContentPath::IsResourceList(item.Path) || !XmlResourceList::IsSafePath(item.Path)) continue;
    if (NeedsDownload(item, AssetLoader::BuiltinResourceList.get(), LocalList)) allNeedSize += item.Size;
  }
}

bool AssetUpdater::SaveLocalList(const XmlResourceList& list) {
  if (list.Save(localRLPath)) return true;
  // Going on would leave the list on disk behind what start-up believes it holds.
  engine::log::Error("content update stopped: the resource list could not be saved");
  stopped = true;
  return false;
}

engine::Routine AssetUpdater::DownLoadResource() {
  ClacResourceSize();
  auto remote = AssetLoader::RemoteResourceList;
  if (!remote || remote->GetCount() == 0) co_return;

  // What the saved list will hold: every remote entry that is safe to name.
  XmlResourceList saved;
  for (const auto& item : remote->GetAllItems()) {
    if (item.Deleted) {
      saved.AddToItems(item);
      continue;
    }
    if (!XmlResourceList::IsSafePath(item.Path)) {
      engine::log::Error("Resource path refused: " + item.Path);
      continue;
    }
    saved.AddToItems(item);
    if (!NeedsDownload(item, AssetLoader::BuiltinResourceList.get(), LocalList)) continue;
    if (ContentPath::IsResourceList(item.Path)) continue;

    const std::string source = AssetLoader::GetResourceRemoteUrl(item.Path);
    const std::string target = (engine::platform::PersistentDataPath() / item.Path).string();
    MDebug::Log("ReadPath " + source);
    MDebug::Log("WritePath " + target);
    co_await DownloadToLocal(source, target, static_cast<float>(item.Size), item.Md5);
    if (!Global::IsConnect) co_return;
    if (!lastDownloadOk) {
      MDebug::Log("Download file failed:" + source);
      MDebug::Log(kDisconnected);
      Global::IsConnect = false;
      co_return;
    }
    // Recorded at once, so an update cut short keeps what already arrived.
    LocalList.AddToItems(item);
    if (!SaveLocalList(LocalList)) co_return;
  }

  if (allNeedSize > 0 && AssetLoader::LoadingBar) {
    SetBar(1.0f, 0);
    engine::log::Info("更新资源  100%");
  }
  if (!SaveLocalList(saved)) co_return;
  // What the file now holds.
  if (LocalList.GetCount() == 0) LocalList = saved;
  MDebug::Log("Write new resource list: " + localRLPath);
  co_await engine::WaitSeconds{kAfterSaveWait};
}

engine::Routine AssetUpdater::DownloadToLocal(std::string remotePath, std::string localPath, float size,
                                              std::string md5) {
  lastDownloadOk = false;
  if (remotePath.empty()) co_return;
  KwelPtr loader = engine::content::Loader::Fetch(remotePath);
  co_await ShowUpdateProgress(loader, size);
  co_await *loader;
  // A reset seen only once the request has ended is a failed download like any other: the
  // caller finds no file and logs it.
  // Only a whole 2xx reply with the listed digest counts; it replaces the old copy in one rename.
  if (Utility::CheckKwel(loader.get())) {
    const auto& bytes = loader->GetBytes();
    std::string error;
    if (!md5.empty() && !engine::content::Md5Matches(bytes, md5)) {
      // A body cut short where no length was sent looks whole; only the digest tells.
      engine::log::Error("download does not match its Md5 " + md5 + ": " + remotePath);
    } else if (Utility::CreateDirByFilePath(localPath) &&
               engine::platform::WriteFileAtomically(
                   localPath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error,
                   0644)) {
      currentNeedSize += size;
      lastDownloadOk = true;
    } else {
      engine::log::Error("cannot write downloaded file " + (error.empty() ? localPath : error));
    }
  }
  loader->Dispose();
}

engine::Routine AssetUpdater::ShowUpdateProgress(KwelPtr loader, float size) {
  if (!loader) co_return;
  while (!loader->IsDone() && Global::IsConnect) {
    if (loader->Error() == engine::net::kConnectionResetError) {
      engine::log::Info(kDisconnected);
      Global::IsConnect = false;
      co_return;
    }
    const float total = needLoadSize + allNeedSize;
    if (AssetLoader::LoadingBar && total > 0) {
      float fraction = (loader->Progress() * size + currentNeedSize) / total;
      fraction = std::clamp(std::isfinite(fraction) ? fraction : 0.0f, 0.0f, 1.0f);
      SetBar(fraction, 0);
      engine::log::Info("更新资源  " + std::to_string(static_cast<int>(fraction * 100)) + "%");
    }
    co_await engine::NextFrame{};
  }
}

engine::Routine AssetUpdater::PreloadAllUI() {
  AssetLoader::UIAssetList assets;
  std::map<std::string, std::size_t> index;  // lower-cased path -> position in assets
  auto add = [&](const XmlResourceList::Item& item, bool packaged) {
    if (!XmlResourceList::IsSafePath(item.Path)) return;
    const std::string key = XmlResourceList::Lower(item.Path);
    auto it = index.find(key);
    if (it == index.end()) {
      index.emplace(key, assets.size());
      assets.emplace_back(item.Path, item);
    } else if (packaged && item.Version > assets[it->second].second.Version) {
      assets[it->second].second = item;
    }
  };
  for (const auto* list : {AssetLoader::RemoteResourceList.get(), AssetLoader::BuiltinResourceList.get()}) {
    if (!list) continue;
    const bool packaged = list == AssetLoader::BuiltinResourceList.get();
    for (const auto& item : list->FindItem("ui")) add(item, packaged);
    for (const auto& item : list->FindItem("spriteatlas")) add(item, packaged);
  }
  co_await AssetLoader::PreLoadUIAsset(std::move(assets));
}
