#pragma once
// The game server over a TCP stream, on 127.0.0.1: each request frame the client writes is
// answered with a reply body written back on the same stream, and reply frames can be pushed to
// every connected client at any time. A heartbeat (request C2SSystem, id 9) is answered with an
// empty reply body. Switches shape the writes the way a real network can: a frame split over
// several writes, several frames in one write, a connection closed inside a frame, heartbeats
// left unanswered.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace devserver {

class GameServer;

constexpr int kDefaultTcpPort = 9930;
constexpr int kHeartbeatId = 9;

struct TcpShaping {
  int splitBytes = 0;      // write each batch in pieces of this many bytes, a pause between; 0: whole
  int joinFrames = 1;      // put up to this many waiting frames into one write
  int closeMidFrame = -1;  // after this many whole frames on a connection, half the next, then close; -1: never
  bool noHeartbeat = false;
};

struct TcpSwitches {
  int port = kDefaultTcpPort;
  bool portGiven = false;
  TcpShaping shaping;
};

// Takes `arg` when it is a TCP switch, reading its value through `value`; false when it is not
// one. Sets `error` for a TCP switch with a bad value.
bool TakeTcpSwitch(const std::string& arg, const std::function<std::string()>& value, TcpSwitches* out,
                   std::string* error);
// The --help lines of the TCP switches.
std::string TcpUsage();

class TcpListener {
 public:
  // The reply body for one whole request frame, or nothing to close the connection.
  using Answer = std::function<std::optional<std::string>(const std::string& frame)>;

  // Listens on 127.0.0.1:`port` (0 picks a free one) and accepts at once; throws
  // std::runtime_error when it cannot.
  TcpListener(int port, Answer answer, TcpShaping shaping = {});
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // Requests answered by the game server's rules; a refused frame closes the connection.
  static Answer AnswerWith(GameServer& game);

  int Port() const { return port_; }
  // Closes every connection and stops the threads; also done by the destructor.
  void Stop();

  // Applies to every write from now on.
  void SetShaping(const TcpShaping& shaping);
  TcpShaping Shaping() const;

  // Queues `frames` (whole reply bodies) for every open connection, in order; the number of
  // connections they went to.
  std::size_t Push(const std::vector<std::string>& frames);

  int OpenConnections() const;
  int Accepted() const { return accepted_.load(); }
  int Heartbeats() const { return heartbeats_.load(); }

 private:
  struct Connection;
  void Accept(std::stop_token stop);
  void Read(Connection& c);
  void Write(Connection& c);
  void Close(Connection& c);
  void Reap();

  int port_ = 0;
  int listenFd_ = -1;
  int wake_[2] = {-1, -1};
  Answer answer_;
  mutable std::mutex shapingMutex_;
  TcpShaping shaping_;
  mutable std::mutex connectionsMutex_;
  std::list<std::unique_ptr<Connection>> connections_;
  std::atomic<int> accepted_{0};
  std::atomic<int> heartbeats_{0};
  std::atomic<bool> stopped_{false};
  std::jthread acceptor_;
};

}  // namespace devserver
