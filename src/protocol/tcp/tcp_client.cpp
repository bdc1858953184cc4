/*
 * Keeps a TCP connection to the game server alive from the engine's frame loop. The connection
 * reports through Connected, Frames, Received and Failed, which only store state, under `lock` or
 * in atomics; Update then acts on it, so handlers and timers run in the frame loop. Outgoing
 * messages are framed at once and wait in msgSendBufferList until SendOne passes them on. A
 * failure from either side sets ConnectFail, which Update turns into a delayed reconnect until the
 * allowed number is used up.
 */
#include "protocol/tcp/tcp_client.h"

#include <climits>
#include <cstdio>
#include <optional>
#include <utility>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "framework/core/runtime_setting.h"
#include "framework/popups/loading_panel.h"
#include "protocol/http/http_game_network.h"
#include "protocol/http/reply_reader.h"
#include "protocol/http/request_frame.h"
#include "protocol/proto_id.h"

namespace {

// The timer names: Invoke and CancelInvoke must use the same text to mean the same timer.
constexpr const char* kHeartbeat = "SendHeartbeat";
constexpr const char* kReconnect = "ReconnectNetWork";

// %g drops trailing zeros: 30.0 becomes "30 s" and 0.5 becomes "0.5 s".
std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", s);
  return text;
}

// The heartbeat's body: a message without fields.
class NoFields final : public ProtoMessage {
 public:
  bool Parse(std::span<const uint8_t>, int32_t, int32_t msg_size) override { return msg_size == 0; }
  bool Serialize(std::span<uint8_t>, int32_t) const override { return true; }
  int32_t ByteSize() const override { return 0; }
  void Clear() override {}
  bool IsInitialized() const override { return true; }
  void Print() const override {}
  std::string_view TypeName() const override { return "proto.C2SSystem"; }
};

// Passes the records of one received frame to their handlers.
class Dispatch : public httpframe::ReplySink {
 public:
  void Rejected(std::string_view line) override { engine::log::Error(line); }

  // Runs before the Record call of the same record, so the handler already receives the session id
  // that came with it.
  void Envelope(const proto::MessageHead& head, bool) override { TcpClient::sessionId = head.session_id(); }

  void Record(int32_t id, std::vector<uint8_t> body) override {
    PackHandle handler;
    // A handler registered for TCP wins. Without one, or with an empty one, the HTTP handler for
    // the same id is used.
    if (auto own = TcpClient::msgHandleDic.find(id); own != TcpClient::msgHandleDic.end() && own->second)
      handler = own->second;
    else if (auto http = HttpGameNetwork::mDispatcher.find(id); http != HttpGameNetwork::mDispatcher.end())
      handler = http->second;
    // A copy: the handler may register handlers while it runs.
    if (!handler) return;
    const int32_t size = static_cast<int32_t>(body.size());
    handler(id, TcpClient::sessionId, body, size);
  }
};

}  // namespace

// Ends the connection first, because its callbacks use this object's lock and queues.
TcpClient::~TcpClient() { CloseConnection(); }

void TcpClient::Awake() {
  Instance = this;
  if (engine::Engine* e = GetEngine()) e->Quitting.Subscribe(this, [this] { SocketQuit(); });
}

void TcpClient::Start() {
  InitSocket();
  connectTime = 0;
}

// The quit subscription captures `this`, so it must not outlive the object. Instance is cleared
// only if no other client has taken its place.
void TcpClient::OnDestroy() {
  SocketQuit();
  if (engine::Engine* e = GetEngine()) e->Quitting.UnsubscribeOwner(this);
  if (Instance == this) Instance = nullptr;
}

// Only queues the frame, connected or not. The session and user ids are those held by
// HttpGameNetwork at this moment; a later login does not change a frame already waiting.
void TcpClient::Send(int32_t id, const ProtoMessage& msg) {
  std::string why;
  const int32_t body = msg.ByteSize();
  if (body > maxProtoBuffSize) {
    engine::log::Error("request " + std::to_string(id) + " not sent: body of " + std::to_string(body) +
                       " bytes, at most " + std::to_string(maxProtoBuffSize));
    return;
  }
  std::optional<httpframe::RequestFrame> frame =
      httpframe::BuildRequestFrame(id, msg, HttpGameNetwork::sessionId, HttpGameNetwork::userId, why);
  if (!frame) {
    engine::log::Error("request " + std::to_string(id) + " not sent: " + why);
    return;
  }
  msgSendBufferList.push_back(std::move(frame->bytes));
}

// emplace keeps an existing entry, so the first handler registered for a pid stays.
void TcpClient::Register(int32_t pid, PackHandle hander) { msgHandleDic.emplace(pid, std::move(hander)); }

// A TCP frame has the layout of an HTTP reply, length word included, so the same reader serves
// both.
void TcpClient::OnReceiveMsg(const std::vector<uint8_t>& buf, int32_t totalsize) {
  Dispatch dispatch;
  httpframe::ReadReply(buf, totalsize, dispatch);
}

// The order matters: the old connection is closed before the state is reset, so it cannot
// overwrite None. The new one is created last, because it may report at once and a later store
// would wipe out that report.
void TcpClient::InitSocket() {
  CloseConnection();
  CancelInvoke(kReconnect);
  connectType.store(ConnectType::None);
  sentOfFirst_ = 0;
  ++attempts_;
  tcpframe::Endpoint endpoint;
  std::string why;
  if (!tcpframe::Endpoint::Parse(RuntimeSetting::TcpGameServerIp, RuntimeSetting::TcpGameServerPort, endpoint, why)) {
    engine::log::Error("OnConnectResult,connect result failed");
    engine::log::Error("TCP game server: " + why);
    connectType.store(ConnectType::ConnectFail);
    return;
  }
  tcpframe::ConnectionSink& sink = *this;
  connection_ = std::make_unique<tcpframe::TcpConnection>(endpoint, ConnectTimeoutMs, sink);
}

// The timers are cancelled before the early return, since a reconnect can be pending while there
// is no connection. A second call finds none and logs nothing.
void TcpClient::SocketQuit() {
  CancelInvoke(kHeartbeat);
  CancelInvoke(kReconnect);
  heartbeatWaiting_ = false;
  if (!connection_) return;
  CloseConnection();
  connectType.store(ConnectType::None);
  engine::log::Info("diconnect");
}

void TcpClient::ReconnectNetWork() {
  Invoke(kReconnect, ReconnectDelay, [this] { InitSocket(); });
}

void TcpClient::SendHeartbeat() {
  if (!IsConnected()) return;
  std::string why;
  std::optional<httpframe::RequestFrame> frame = httpframe::BuildRequestFrame(
      ProtoID::C2SSystem, NoFields(), HttpGameNetwork::sessionId, HttpGameNetwork::userId, why);
  if (!frame) {
    engine::log::Error("heartbeat not sent: " + why);
    return;
  }
  msgSendBufferList.push_back(std::move(frame->bytes));
  // An earlier heartbeat still unanswered keeps its deadline.
  if (heartbeatWaiting_) return;
  heartbeatWaiting_ = true;
  // Any read after this point counts as the answer, not just a reply to this id. The deadline runs
  // from the moment of queueing.
  heartbeatMark_ = receivedReads_.load();
  heartbeatAt_ = std::chrono::steady_clock::now();
}

void TcpClient::CheckHeartbeat() {
  if (!heartbeatWaiting_) return;
  if (!IsConnected() || receivedReads_.load() != heartbeatMark_) {
    heartbeatWaiting_ = false;
    return;
  }
  // With a timeout of 30 seconds, a heartbeat queued at 240 s fails at the first check from 270 s
  // on if nothing has been read.
  if (std::chrono::steady_clock::now() - heartbeatAt_ < std::chrono::duration<double>(HeartbeatTimeout)) return;
  heartbeatWaiting_ = false;
  Fail("heartbeat not answered within " + Seconds(HeartbeatTimeout));
}

// The failure check comes last, so a failure set by SendOne or CheckHeartbeat is handled in the
// same frame.
void TcpClient::Update() {
  SendOne();
  if (connectType.load() == ConnectType::ConnectSuccess) OnConnectSuccess();
  DrainReceived();
  CheckHeartbeat();
  if (connectType.load() == ConnectType::ConnectFail) OnConnectFail();
}

// Sends at most one queued message per frame. After a partial send the message stays in front and
// sentOfFirst_ marks where to continue: 40 of 100 bytes sent means the next call starts at byte
// 40.
void TcpClient::SendOne() {
  if (msgSendBufferList.empty() || !IsConnected()) return;
  const std::vector<uint8_t>& first = msgSendBufferList.front();
  if (sentOfFirst_ >= first.size()) sentOfFirst_ = 0;
  size_t sent = 0;
  std::string why;
  const auto result = connection_->Send(std::span<const uint8_t>(first).subspan(sentOfFirst_), sent, why);
  sentOfFirst_ += sent;
  if (result == tcpframe::TcpConnection::SendResult::Sent) {
    msgSendBufferList.pop_front();
    sentOfFirst_ = 0;
  } else if (result == tcpframe::TcpConnection::SendResult::Failed) {
    Fail(why);
  }
}

void TcpClient::OnConnectSuccess() {
  engine::log::Info("connect result success");
  CancelInvoke(kHeartbeat);
  heartbeatWaiting_ = false;
  InvokeRepeating(kHeartbeat, HeartbeatPeriod, HeartbeatPeriod, [this] { SendHeartbeat(); });
  // A failure reported since stays for the check below.
  ConnectType expected = ConnectType::ConnectSuccess;
  connectType.compare_exchange_strong(expected, ConnectType::ReceivePack);
  HideLoadingBar();
  // A successful connection restores the full number of reconnects.
  connectTime = 0;
}

void TcpClient::OnConnectFail() {
  CancelInvoke(kHeartbeat);
  heartbeatWaiting_ = false;
  // The thread is gone after this, so nothing can report on this attempt any more; what it
  // received before it ended is still handled.
  CloseConnection();
  DrainReceived();
  // A message cut off midway stays queued and is sent from its first byte on the next connection,
  // which knows nothing of the earlier part.
  sentOfFirst_ = 0;
  connectType.store(ConnectType::None);
  // With MaxReconnects at 5, the first attempt and five reconnects may fail in a row before this
  // gives up.
  if (connectTime < MaxReconnects) {
    ++connectTime;
    ReconnectNetWork();
  } else {
    engine::log::Error("TCP game server: no connection after " + std::to_string(connectTime) + " reconnects");
    HideLoadingBar();
  }
}

// Swapping empties the shared lists in one short step. The frames then belong to this call, so
// they are all handled even if a handler closes the connection.
void TcpClient::DrainReceived() {
  std::deque<std::vector<uint8_t>> frames;
  std::vector<std::string> notes;
  {
    std::lock_guard<std::mutex> guard(lock);
    frames.swap(msgBufferList);
    notes.swap(notes_);
  }
  // Outside the lock: a handler may take its time, send, or close this connection.
  for (const std::vector<uint8_t>& f : frames)
    OnReceiveMsg(f, static_cast<int32_t>(std::min<size_t>(f.size(), INT32_MAX)));
  for (const std::string& n : notes) engine::log::Error(n);
}

void TcpClient::CloseConnection() { connection_.reset(); }

// For failures noticed in the frame loop, which can log directly; Failed leaves notes instead.
void TcpClient::Fail(const std::string& why) {
  engine::log::Error("TCP game server: " + why);
  connectType.store(ConnectType::ConnectFail);
}

void TcpClient::HideLoadingBar() {
  if (LoadingPanel::Instance && LoadingPanel::Instance->GetNode()) LoadingPanel::Instance->GetNode()->SetActive(false);
}

void TcpClient::Connected() { connectType.store(ConnectType::ConnectSuccess); }

void TcpClient::Frames(std::vector<std::vector<uint8_t>> frames) {
  std::lock_guard<std::mutex> guard(lock);
  for (std::vector<uint8_t>& f : frames) msgBufferList.push_back(std::move(f));
}

void TcpClient::Received() { receivedReads_.fetch_add(1); }

// The notes are stored before the state changes, so whoever sees this ConnectFail finds its reason
// already in the list.
void TcpClient::Failed(Failure failure, const std::string& why) {
  {
    std::lock_guard<std::mutex> guard(lock);
    if (failure == Failure::TimedOut) notes_.emplace_back("TimeOutCheck,connected time out");
    if (failure == Failure::ConnectFailed) notes_.emplace_back("OnConnectResult,connect result failed");
    notes_.push_back("TCP game server: " + why);
  }
  connectType.store(ConnectType::ConnectFail);
}

// Leaves the connection, its state and the received frames as they are.
void TcpClient::ResetForTests() {
  sessionId.clear();
  msgHandleDic.clear();
  msgSendBufferList.clear();
  ConnectTimeoutMs = 5000;
  ReconnectDelay = 1.0;
  MaxReconnects = 5;
  HeartbeatPeriod = 240.0;
  HeartbeatTimeout = 30.0;
}
