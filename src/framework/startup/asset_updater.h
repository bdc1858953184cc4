#pragma once
// The content update of the first start: brings the content files up to date against the
// resource server, then drives the rest of start-up (reference data, preloads, sprite atlases,
// the HTTP transport and the sound service).
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/time/routine.h"
#include "framework/content/asset_loader.h"
#include "framework/content/xml_resource_list.h"

class AssetUpdater : public engine::Component {
 public:
  AssetUpdater() = default;
  AssetUpdater(const AssetUpdater&) = delete;

  static inline AssetUpdater* Instance = nullptr;
  // The list saved by the last update, read from localRLPath; process-wide.
  static inline XmlResourceList LocalList;

  std::string localRLPath;
  float currentNeedSize = 0;  // sizes downloaded so far
  float allNeedSize = 0;      // sizes to download
  float needLoadSize = 0;     // every remote UI and sprite-atlas size: the UI preload's total

  // Where the state machine stands: 0..7 while it runs, 8 once the last step is done.
  int state = 0;
  // Start-up stopped on a failure of its own (the resource list could not be saved; logged).
  bool stopped = false;

  // Picks the content base for this platform; false (logged) on a platform without content.
  bool SelectUri();
  engine::Routine StartUpdateResource();
  engine::Routine DownLoadResource();
  void ClacResourceSize();
  // One file to `localPath` through a temporary file; sets lastDownloadOk. With an `md5`, bytes
  // that do not have that digest count as a failed download and are not written.
  engine::Routine DownloadToLocal(std::string remotePath, std::string localPath, float size, std::string md5 = {});
  engine::Routine ShowUpdateProgress(KwelPtr loader, float size);
  engine::Routine PreloadAllUI();
  void OnBinLoaded(bool ok);

  // Makes the persistent HTTP transport in the last step instead of HttpGameNetwork::Create
  // when filled (tests).
  static inline std::function<void()> CreateHttpGameNetwork;

  // Back to a fresh process (tests).
  static void ResetForTests();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine StartUp();
  void FinishStartUp();
  // Writes `list` to localRLPath; on failure logs, sets `stopped` and returns false.
  bool SaveLocalList(const XmlResourceList& list);

  bool lastDownloadOk = false;
  bool binLoaded = false;
};
