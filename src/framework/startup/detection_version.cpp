/*
 * Fetches version.xml from the resource server and decides how start-up goes on. Start launches
 * the Detection routine, which hands the response body to Parse; Parse stores the download
 * addresses and sets isDownload by comparing the remote version with RuntimeSetting::Version. A
 * newer version shows the UpdatePanel, whose button event opens the address; otherwise
 * AssetUpdater goes onto the same node and this component destroys itself. A failed transfer or an
 * unusable file ends the routine before either path.
 */
#include "framework/startup/detection_version.h"

#include <charconv>

#include <pugixml.hpp>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "engine/platform/platform.h"
#include "framework/startup/asset_updater.h"
#include "framework/core/mdebug.h"
#include "framework/core/runtime_setting.h"
#include "framework/ui/ui_manager.h"
#include "framework/startup/update_tips_panel.h"

void DetectionVersion::Awake() {
  // EventOkClick is static and outlives this component, so the subscription carries the owner and
  // OnDestroy can drop the lambda that captures `this`.
  UpdateTipsPanel::EventOkClick.Subscribe(this, [this] { TipsPanel_EventOkClick(); });
}

void DetectionVersion::OnDestroy() { UpdateTipsPanel::EventOkClick.UnsubscribeOwner(this); }

void DetectionVersion::Start() {
  AddComponent<UIManager>();
  StartRoutine(Detection());
}

engine::Routine DetectionVersion::Detection() {
  auto request = engine::net::HttpRequest::Get(RuntimeSetting::RemoteResourceServer + "/version.xml");
  co_await *request;
  // An error status still carries a body; only a failed transfer ends the check here.
  if (request->Failed()) {
    MDebug::LogError(request->Error());
    co_return;
  }
  MDebug::Log("开始版本检测!");
  if (!Parse(request->Body())) {
    MDebug::Log("解析错误!");
    co_return;
  }
  if (isDownload) {
    if (engine::Node* panelNode = node().FindChild("UpdatePanel")) {
      panelNode->SetActive(true);
      auto* panel = panelNode->GetComponent<UpdateTipsPanel>();
      if (!panel) panel = panelNode->AddComponent<UpdateTipsPanel>();
      panel->SetMessage(kUpdateMessage);
    } else {
      engine::log::Error("start scene has no UpdatePanel");
    }
    MDebug::Log(kUpdateMessage);
  } else {
    MDebug::Log("版本无更新!");
    AddComponent<AssetUpdater>();
    if (engine::Node* panelNode = node().FindChild("UpdatePanel")) engine::Destroy(panelNode);
    // Removes this component only; the UIManager and AssetUpdater it added stay on the node.
    engine::Destroy(this);
  }
  co_await engine::NextFrame{};
}

std::optional<std::vector<std::uint64_t>> DetectionVersion::SplitVersion(std::string_view version) {
  std::vector<std::uint64_t> parts;
  std::size_t begin = 0;
  while (true) {
    const std::size_t dot = version.find('.', begin);
    const std::string_view part = version.substr(begin, dot == std::string_view::npos ? std::string_view::npos : dot - begin);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The number must fill the whole part: "1..3" and "1." fail on an empty part, "1a" on the
    // leftover letter, and a value beyond 64 bits on the error code.
    if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
    parts.push_back(value);
    if (dot == std::string_view::npos) return parts;
    begin = dot + 1;
  }
}

bool DetectionVersion::IsNewer(const std::vector<std::uint64_t>& remote, const std::vector<std::uint64_t>& local) {
  const std::size_t n = std::max(remote.size(), local.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t r = i < remote.size() ? remote[i] : 0;
    const std::uint64_t l = i < local.size() ? local[i] : 0;
    // Comparing integers puts 1.10 above 1.9, since 10 > 9 decides at the second part; 1.0 against
    // 1.0.0 never differs and falls through to false.
    if (r != l) return r > l;
  }
  return false;
}

bool DetectionVersion::Parse(const std::vector<std::uint8_t>& bytes) {
  std::size_t skip = 0;
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) skip = 3;
  pugi::xml_document doc;
  const auto result = doc.load_buffer(bytes.data() + skip, bytes.size() - skip, pugi::parse_default,
                                      pugi::encoding_utf8);
  // Written whatever the log switch says.
  if (!result) {
    engine::log::Error(std::string("version file: ") + result.description());
    return false;
  }
  const pugi::xml_node root = doc.document_element();
  // Searches the descendants of the root at any depth and takes the first match; the root element
  // itself is not tested.
  const pugi::xml_node item = root.find_node([](const pugi::xml_node& n) {
    return n.type() == pugi::node_element && std::string_view(n.name()) == "Item";
  });
  if (!item) {
    engine::log::Error("version file: no Item element");
    return false;
  }
  // A missing attribute reads as an empty string, so a missing version is refused by SplitVersion
  // below, while a missing url is simply stored.
  const std::string version = item.attribute("version").as_string();
  downloadURL = item.attribute("url").as_string();
  IOSdownloadURL = item.attribute("iosurl").as_string();
  const auto remote = SplitVersion(version);
  const auto local = SplitVersion(RuntimeSetting::Version);
  if (!remote || !local) {
    engine::log::Error("version file: no usable version \"" + version + "\"");
    return false;
  }
  isDownload = IsNewer(*remote, *local);
  return true;
}

void DetectionVersion::TipsPanel_EventOkClick() {
  // Only web addresses open, and never through a shell.
  if (!engine::platform::OpenUrl(downloadURL)) engine::log::Error("cannot open download address " + downloadURL);
}
