#pragma once
// First step of the first start: asks the resource server for the newest client version. A newer
// one shows the update prompt and start-up stays there; otherwise the content update takes over.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/time/routine.h"

class DetectionVersion : public engine::Component {
 public:
  DetectionVersion() = default;
  DetectionVersion(const DetectionVersion&) = delete;

  bool isDownload = false;
  std::string downloadURL;
  std::string IOSdownloadURL;

  engine::Routine Detection();
  // Reads a version file (an optional UTF-8 byte-order mark first). False, with the reason in the
  // platform log, when it is no XML document, has no "Item" or names no usable version.
  bool Parse(const std::vector<std::uint8_t>& bytes);
  void TipsPanel_EventOkClick();

  // A dotted version of decimal integers ("1.0.3"); nothing for anything else.
  static std::optional<std::vector<std::uint64_t>> SplitVersion(std::string_view version);
  // True when `remote` is newer than `local`: parts compare left to right as integers, the first
  // differing part decides, a missing part counts as 0.
  static bool IsNewer(const std::vector<std::uint64_t>& remote, const std::vector<std::uint64_t>& local);

  // Fixed texts of the check.
  static constexpr const char* kUpdateMessage = "有版本更新,请下载!";

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};
