#include "protocol/http/http_game_network.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "framework/core/global.h"
#include "framework/core/mdebug.h"
#include "framework/core/runtime_setting.h"
#include "framework/popups/tip_panel.h"
#include "framework/popups/waiting_panel.h"
#include "framework/ui/ui_manager.h"
#include "player/player_system.h"
#include "protocol/http/reply_reader.h"
#include "protocol/proto_id.h"

namespace {

constexpr const char* kQueueFull = "消息队列缓冲已满";
constexpr const char* kDisconnected = "网络已断！！！！";
// "服务器异常，请稍后再试": what the player is told when a request is lost.
constexpr int kFailedPostText = 30;

// Requests that carry a password are never written to the log.
bool CarriesPassword(int32_t id) {
  return id == ProtoID::C2SLogin || id == ProtoID::C2SRegister || id == ProtoID::C2SChangePassword;
}

class Dispatch : public httpframe::ReplySink {
 public:
  void Rejected(std::string_view line) override { engine::log::Error(line); }

  void Envelope(const proto::MessageHead& head, bool parsed) override {
    if (head.proto_id() == ProtoID::S2CLogin) {
      // An id the envelope does not hold: the empty text when it parsed, no text when the
      // field was damaged.
      HttpGameNetwork::sessionId = head.has_session_id() ? std::optional<std::string>(head.session_id())
                                   : parsed                ? std::optional<std::string>(std::string())
                                                           : std::nullopt;
      HttpGameNetwork::userId = head.has_user_id() ? std::optional<std::string>(head.user_id())
                                : parsed             ? std::optional<std::string>(std::string())
                                                     : std::nullopt;
    }
    PlayerSystem::OnRefreshServerTime(head.server_time());
  }

  void Record(int32_t id, std::vector<uint8_t> body) override {
    auto it = HttpGameNetwork::mDispatcher.find(id);
    if (it == HttpGameNetwork::mDispatcher.end() || !it->second) return;
    // A copy: the handler may register or replace handlers while it runs.
    const PackHandle handler = it->second;
    const int32_t size = static_cast<int32_t>(body.size());
    handler(id, HttpGameNetwork::sessionId.value_or(std::string()), body, size);
    UIManager::ClosePanel<WaitingPanel>(Define::UILayer::Top);
  }
};

}  // namespace

HttpGameNetwork* HttpGameNetwork::Create() {
  if (Instance) return Instance;
  engine::Node* node = engine::Node::Create("HttpGameNetwork");
  engine::DontDestroyOnLoad(node);
  return node->AddComponent<HttpGameNetwork>();
}

void HttpGameNetwork::Awake() { Instance = this; }

void HttpGameNetwork::Start() {
  PlayerSystem::Init();
  // Requests made before the transport existed go out now.
  PostNext();
}

void HttpGameNetwork::OnEnable() {
  if (IsStarted()) PostNext();
}

// A post in flight ends with the component's routines; its frame stays first in the queue and
// goes out again once the transport runs.
void HttpGameNetwork::OnDisable() {
  if (Instance == this) postingSerial_ = 0;
}

void HttpGameNetwork::OnDestroy() {
  if (Instance != this) return;
  Instance = nullptr;
  postingSerial_ = 0;
}

bool HttpGameNetwork::Register(int32_t MsgID, PackHandle fn) {
  if (mDispatcher.count(MsgID) > 0) {
    engine::log::Error("msgid:" + std::to_string(MsgID) + " is registered");
    return false;
  }
  mDispatcher.emplace(MsgID, std::move(fn));
  return true;
}

void HttpGameNetwork::SendMessage(int32_t id, const ProtoMessage& msg) {
  UIManager::ShowPanel<WaitingPanel>(Define::UILayer::Top);
  if (msgBufList.size() >= kMaxQueuedFrames) {
    engine::log::Info(kQueueFull);
    return;
  }
  std::string why;
  std::optional<httpframe::RequestFrame> frame = httpframe::BuildRequestFrame(id, msg, sessionId, userId, why);
  if (!frame) {
    engine::log::Error("request " + std::to_string(id) + " not sent: " + why);
    CloseBlockerWhenIdle();
    return;
  }
  msgBufList.push_back(QueuedFrame{nextSerial_++, std::move(*frame)});
  PostNext();
}

void HttpGameNetwork::PostNext() {
  if (!Instance || IsPosting() || msgBufList.empty()) return;
  if (!Instance->IsStarted() || !Instance->IsActiveAndEnabled()) return;
  const uint64_t serial = msgBufList.front().serial;
  postingSerial_ = serial;
  const engine::RoutineHandle post = Instance->StartRoutine(Instance->OnPost(msgBufList.front()));
  // Refused by the engine: the frame waits for the next chance.
  if (!post && postingSerial_ == serial) postingSerial_ = 0;
}

engine::Routine HttpGameNetwork::OnPost(QueuedFrame queued) {
  const std::string url = RuntimeSetting::HttpGameServer + "/client";
  if (Global::IsShowLog && !CarriesPassword(queued.frame.id)) MDebug::Log(httpframe::DumpFrame(queued.frame));
  std::shared_ptr<engine::net::HttpRequest> request = engine::net::HttpRequest::Post(url, queued.frame.bytes);
  co_await *request;

  std::string error = request->Error();
  if (error.empty() && !request->StatusOk()) error = "HTTP status " + std::to_string(request->Status());
  if (error.empty()) {
    const std::vector<uint8_t> reply = request->Body();
    request.reset();
    OnResponse(reply, static_cast<int32_t>(std::min<size_t>(reply.size(), INT32_MAX)));
    if (!msgBufList.empty() && msgBufList.front().serial == queued.serial) msgBufList.pop_front();
    if (postingSerial_ == queued.serial) postingSerial_ = 0;
    PostNext();
    CloseBlockerWhenIdle();
    co_return;
  }
  request.reset();
  MDebug::LogError(error);
  MDebug::LogError(kDisconnected);
  // The failed request and every one behind it are lost; the server is not asked again.
  msgBufList.clear();
  if (postingSerial_ == queued.serial) postingSerial_ = 0;
  CloseBlockerWhenIdle();
  ShowFailureTip();
}

void HttpGameNetwork::OnResponse(const std::vector<uint8_t>& buf, int32_t totalsize) {
  Dispatch dispatch;
  httpframe::ReadReply(buf, totalsize, dispatch);
}

void HttpGameNetwork::ClearSendMsgBuffer() { msgBufList.clear(); }

void HttpGameNetwork::CloseBlockerWhenIdle() {
  if (msgBufList.empty() && !IsPosting()) UIManager::ClosePanel<WaitingPanel>(Define::UILayer::Top);
}

void HttpGameNetwork::ShowFailureTip() {
  UIManager::ShowPanel<TipPanel>(Define::UILayer::Top, {Global::LanguageText(kFailedPostText)});
}

void HttpGameNetwork::ResetForTests() {
  sessionId = std::string();
  userId = std::string();
  msgBufList.clear();
  mDispatcher.clear();
  postingSerial_ = 0;
}
