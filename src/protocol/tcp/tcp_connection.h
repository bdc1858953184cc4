#pragma once
// One attempt at a connection to the game server: its socket and the one thread that connects
// it (with a time-out) and then receives on it. One thread decides both the time-out and the
// connect's result, so a connect that completes late cannot race the time-out. The socket and
// the thread belong to this object and are released when it is destroyed, on every path.
#include <cstdint>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>

namespace tcpframe {

// A numeric address and port (no name lookups).
struct Endpoint {
  sockaddr_storage address{};
  socklen_t length = 0;
  std::string text;  // "127.0.0.1:9930" for the log

  // Parses an IPv4 or IPv6 address; false with the reason.
  static bool Parse(const std::string& ip, int port, Endpoint& out, std::string& why);
};

// What the connection's thread reports. Called on that thread; the receiver keeps its own locks.
class ConnectionSink {
 public:
  virtual ~ConnectionSink() = default;
  virtual void Connected() = 0;
  // Whole frames of one read, in stream order.
  virtual void Frames(std::vector<std::vector<uint8_t>> frames) = 0;
  // Some bytes arrived (also those of a frame not yet whole).
  virtual void Received() = 0;
  enum class Failure {
    TimedOut,       // the connect was not done in time
    ConnectFailed,  // the connect ended with an error (or no socket could be made)
    Lost,           // a connected socket closed, failed or carried a broken stream
  };
  // The attempt or the connection ended. Reported once, and never after the connection was
  // closed from our side.
  virtual void Failed(Failure failure, const std::string& why) = 0;
};

class TcpConnection {
 public:
  // Most bytes one read takes.
  static constexpr size_t kReadSize = 2048;

  // Makes the socket and starts the thread; a socket that cannot be made is reported to `sink`
  // as a failure from the thread. `sink` must outlive this object.
  TcpConnection(const Endpoint& endpoint, int timeout_ms, ConnectionSink& sink);
  // Stops and joins the thread, then closes the socket.
  ~TcpConnection();
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  enum class SendResult { Sent, Busy, Failed };
  // Writes as much of `bytes` as the socket takes now, without waiting; `sent` gets the count.
  // Only for a connected socket (after `Connected`).
  SendResult Send(std::span<const uint8_t> bytes, size_t& sent, std::string& why);

 private:
  void Run(std::stop_token stop);
  bool WaitConnected(const std::stop_token& stop);
  void Receive(const std::stop_token& stop);
  void Wake();

  Endpoint endpoint_;
  int timeout_ms_;
  ConnectionSink& sink_;
  int fd_ = -1;
  int socket_error_ = 0;   // errno of a socket that could not be made
  int wake_[2] = {-1, -1};  // a byte here ends the thread's wait
  std::jthread worker_;
};

}  // namespace tcpframe
