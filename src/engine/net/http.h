#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/time/routine.h"

namespace engine {
class Engine;
}

namespace engine::net {

// Process-wide defaults; a request copies them when it is made.
struct HttpSettings {
  // A request fails when nothing was sent or received for this long.
  double timeout_seconds = 15.0;
  // Replies larger than this fail while they are being received.
  std::size_t max_body_bytes = 64u * 1024u * 1024u;
  // Extra certificate authority file for https (empty: the system store).
  std::string ca_file;
  int max_redirects = 5;
};
HttpSettings& Settings();

struct HttpOptions {
  double timeout_seconds = -1;    // < 0: the setting
  std::size_t max_body_bytes = 0;  // 0: the setting
  bool allow_file = false;        // file:// addresses (content loading)
  std::vector<std::string> headers;  // "Name: value"
};

// Error text of a connection the peer reset; the content updater tests for it.
inline constexpr const char* kConnectionResetError = "Recv failure: Connection was reset";

// One GET or POST on the shared non-blocking client. Advances only when
// Pump() runs: once per frame in the input phase of the engine that was
// current when the request was made. A routine can `co_await *request`.
// Dropping the last reference cancels it.
class HttpRequest : public Waitable {
 public:
  static std::shared_ptr<HttpRequest> Get(std::string url, HttpOptions options = {});
  static std::shared_ptr<HttpRequest> Post(std::string url, std::vector<std::uint8_t> body,
                                           std::string content_type = "application/octet-stream",
                                           HttpOptions options = {});
  ~HttpRequest() override;
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  bool IsDone() const override { return done_; }
  // Empty while running and after a transfer that completed, whatever its
  // status; otherwise why it failed. An HTTP error status is not an error here.
  const std::string& Error() const { return error_; }
  bool Failed() const { return done_ && !error_.empty(); }
  long Status() const { return status_; }
  bool StatusOk() const { return status_ >= 200 && status_ < 300; }
  const std::vector<std::uint8_t>& Body() const { return body_; }
  std::string Text() const { return std::string(body_.begin(), body_.end()); }
  // Fraction of the reply received, 0..1 (0 while the size is unknown, 1 when done).
  float Progress() const;
  std::uint64_t BytesReceived() const { return body_.size(); }
  const std::string& Url() const { return url_; }
  // Ends the transfer now with the error "cancelled".
  void Cancel();

  struct Impl;

 private:
  HttpRequest() = default;
  void Start(std::vector<std::uint8_t>* post_body, const std::string& content_type);
  void Finish(std::string error);

  std::string url_;
  HttpOptions options_;
  double timeout_ = 15.0;
  std::size_t max_body_ = 0;
  bool done_ = false;
  std::string error_;
  long status_ = 0;
  std::vector<std::uint8_t> body_;
  std::vector<std::uint8_t> post_body_;
  std::uint64_t expected_ = 0;
  double last_activity_ = 0;
  std::uint64_t last_seen_bytes_ = 0;
  bool over_limit_ = false;
  void* easy_ = nullptr;
  void* header_list_ = nullptr;
  char error_buffer_[256] = {};

  friend struct Impl;
};

// Advances every transfer without blocking; the frame loop calls it once per frame.
void Pump();
// Like Pump, but first waits up to max_wait_ms for socket activity (tools and tests).
void PumpWait(int max_wait_ms);
// Transfers still in flight.
std::size_t ActiveRequests();
// Pumps in the engine's input phase every frame (done by itself for the
// current engine when a request is made); once per engine.
void AttachTo(Engine& engine);

}  // namespace engine::net
