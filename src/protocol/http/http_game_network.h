#pragma once
// The client's connection to the game server: frames each request behind its envelope, posts
// the frames one at a time to "{HttpGameServer}/client", takes each reply apart into records,
// keeps the session and user ids of the login reply, hands every record's server time to the
// player hub and calls the handler registered for the record's id. It lives on the persistent
// object "HttpGameNetwork"; its state is process-wide, the component only runs the posts.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/codec/proto_message.h"
#include "engine/core/component.h"
#include "engine/time/routine.h"
#include "protocol/http/request_frame.h"
#include "protocol/pack_handle.h"

// A frame in the send queue, known by a serial so that the post in flight finds its own frame.
struct QueuedFrame {
  uint64_t serial = 0;
  httpframe::RequestFrame frame;
};

class HttpGameNetwork : public engine::Component {
 public:
  HttpGameNetwork() = default;
  HttpGameNetwork(const HttpGameNetwork&) = delete;

  // Frames waiting or being posted; a fourth request is dropped.
  static constexpr size_t kMaxQueuedFrames = 3;

  static inline HttpGameNetwork* Instance = nullptr;
  // Written into every request envelope; replaced from every login reply (id 2). No text
  // (a login reply without the field) leaves the field out of later envelopes.
  static inline std::optional<std::string> sessionId = std::string();
  static inline std::optional<std::string> userId = std::string();
  // Oldest first; while a post is under way its frame is the first.
  static inline std::deque<QueuedFrame> msgBufList;
  static inline std::map<int32_t, PackHandle> mDispatcher;

  // Adds the handler for reply id `MsgID`; the first one stays (logged, false).
  static bool Register(int32_t MsgID, PackHandle fn);
  // Shows the blocker, frames `msg` under `id` and queues it. A request made before the
  // component exists waits for it.
  static void SendMessage(int32_t id, const ProtoMessage& msg);
  // The post of the queue's first frame; runs on the component.
  engine::Routine OnPost(QueuedFrame frame);
  // Takes one reply body apart and dispatches its records.
  static void OnResponse(const std::vector<uint8_t>& buf, int32_t totalsize);
  static void ClearSendMsgBuffer();

  // Makes the persistent object "HttpGameNetwork" with the transport, once per process.
  static HttpGameNetwork* Create();
  // A post is under way.
  static bool IsPosting() { return postingSerial_ != 0; }
  // Back to a fresh process (tests): no ids, no queue, no handlers.
  static void ResetForTests();

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  static void PostNext();
  static void CloseBlockerWhenIdle();
  static void ShowFailureTip();

  static inline uint64_t nextSerial_ = 1;
  static inline uint64_t postingSerial_ = 0;
};
