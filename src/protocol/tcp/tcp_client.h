#pragma once
// A second transport to the game server, over one TCP stream: the request frames and reply
// bodies of the HTTP transport. It connects with a time-out, reconnects a few times after a
// failure, receives on a thread of its own and hands whole frames to the frame loop through a
// locked list; they are taken apart there, outside the lock, and go to the reply handlers. A
// heartbeat keeps an idle connection honest: one the server stops answering is dropped and
// made again.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/codec/proto_message.h"
#include "engine/core/component.h"
#include "protocol/pack_handle.h"
#include "protocol/tcp/tcp_connection.h"

enum class ConnectType : int32_t { None = 0, ConnectSuccess = 1, ConnectFail = 2, ReceivePack = 3 };

class TcpClient : public engine::Component, private tcpframe::ConnectionSink {
 public:
  TcpClient() = default;
  TcpClient(const TcpClient&) = delete;
  ~TcpClient() override;

  // The body encoding buffer: the largest request body, and the most bytes one read takes.
  static constexpr int32_t maxProtoBuffSize = 2048;

  // Timings; tests shorten them. The time-outs are real time, the delay and period game time.
  static inline int ConnectTimeoutMs = 5000;
  static inline double ReconnectDelay = 1.0;
  static inline int MaxReconnects = 5;
  static inline double HeartbeatPeriod = 240.0;
  // A heartbeat with no byte from the server this long after it drops the connection.
  static inline double HeartbeatTimeout = 30.0;

  static inline TcpClient* Instance = nullptr;
  // The session id of the last record received.
  static inline std::string sessionId;
  // Handlers registered here come first; an id without one goes to the HTTP transport's handler.
  static inline std::map<int32_t, PackHandle> msgHandleDic;
  // Request frames waiting to be sent, oldest first; one leaves per frame while connected.
  static inline std::deque<std::vector<uint8_t>> msgSendBufferList;

  // Frames `msg` under `id` as the HTTP transport does (its session and user ids) and queues
  // it. A body over maxProtoBuffSize bytes, or one that cannot be framed, is refused with a
  // log line.
  static void Send(int32_t id, const ProtoMessage& msg);
  // Adds the handler for `pid` unless the id has one.
  static void Register(int32_t pid, PackHandle hander);
  // Takes one received frame apart and dispatches its records.
  static void OnReceiveMsg(const std::vector<uint8_t>& buf, int32_t totalsize);

  // Connects to RuntimeSetting::TcpGameServerIp and TcpGameServerPort (closing any earlier
  // attempt first).
  void InitSocket();
  // Closes the connection and stops its thread.
  void SocketQuit();
  // Connects again after ReconnectDelay.
  void ReconnectNetWork();
  // Sends the heartbeat frame (C2SSystem without a body; the server answers with an empty reply
  // body) and watches for an answer.
  void SendHeartbeat();

  ConnectType State() const { return connectType.load(); }
  int32_t ConnectTime() const { return connectTime; }
  // Connection attempts made since the component started (tests).
  int32_t Attempts() const { return attempts_; }
  bool IsConnected() const { return connection_ != nullptr && State() == ConnectType::ReceivePack; }

  // Back to a fresh process (tests): no ids, no queue, no handlers, the timings reset.
  static void ResetForTests();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // ConnectionSink, on the connection's thread.
  void Connected() override;
  void Frames(std::vector<std::vector<uint8_t>> frames) override;
  void Received() override;
  void Failed(Failure failure, const std::string& why) override;

  void SendOne();
  void OnConnectSuccess();
  void OnConnectFail();
  void DrainReceived();
  void CloseConnection();
  void Fail(const std::string& why);
  void HideLoadingBar();
  void CheckHeartbeat();

  std::atomic<ConnectType> connectType{ConnectType::None};
  int32_t connectTime = 0;
  int32_t attempts_ = 0;
  // Guards msgBufferList and notes_: the connection's thread appends, the frame loop drains.
  std::mutex lock;
  std::deque<std::vector<uint8_t>> msgBufferList;
  std::vector<std::string> notes_;  // lines for the log from the connection's thread
  // Bytes received so far (any); a heartbeat is answered once this moves.
  std::atomic<uint64_t> receivedReads_{0};
  // The heartbeat waiting for an answer: the reads counted when it was queued, and when.
  bool heartbeatWaiting_ = false;
  uint64_t heartbeatMark_ = 0;
  std::chrono::steady_clock::time_point heartbeatAt_;
  size_t sentOfFirst_ = 0;  // bytes of the first send-list frame already on the socket
  std::unique_ptr<tcpframe::TcpConnection> connection_;
};
