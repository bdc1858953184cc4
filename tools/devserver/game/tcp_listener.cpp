/*
 * Serves framed requests over loopback TCP with one accepting thread and two threads per
 * connection. The reader cuts the byte stream into frames, gets a reply from answer_ and queues it
 * in the connection's out; the writer takes frames from there and sends them in the shape the
 * settings ask for. Push adds to the same queues. Where locks nest, the order is
 * connectionsMutex_, then a connection's m, then shapingMutex_. Close only marks and shuts down a
 * connection; its descriptor is closed by Reap or Stop after both threads are joined.
 */
#include "game/tcp_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "game/frames.h"
#include "game/game_server.h"

namespace devserver {

namespace {

// Far above the largest request the client makes; a larger length word is a broken stream.
constexpr std::size_t kMaxRequestFrame = 1 << 20;
// Between the pieces of a split write, so that the client sees them in separate reads.
constexpr auto kPiecePause = std::chrono::milliseconds(2);

std::string Errno(int e) { return std::system_category().message(e); }

// Little-endian; b must hold at least four bytes. The casts through unsigned char keep bytes of
// 0x80 and above from being sign-extended. Bytes 10 01 00 00 in hex give 272.
std::uint32_t ReadU32(const std::string& b) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[3])) << 24;
}

// The whole text must be a number: 12x stops at the x and is refused. A value too large for long
// is clamped by strtol and then fails the range check; *out is left alone on failure.
bool ParseCount(const std::string& text, long lo, long hi, int* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

bool TakeTcpSwitch(const std::string& arg, const std::function<std::string()>& value, TcpSwitches* out,
                   std::string* error) {
  auto number = [&](long lo, long hi, int* target) {
    const std::string v = value();
    if (!ParseCount(v, lo, hi, target)) *error = "bad value for " + arg + ": " + v;
  };
  if (arg == "--tcp-port") {
    number(0, 65535, &out->port);
    out->portGiven = true;
  } else if (arg == "--tcp-split") {
    number(1, 1 << 20, &out->shaping.splitBytes);
  } else if (arg == "--tcp-join") {
    number(1, 1 << 20, &out->shaping.joinFrames);
  } else if (arg == "--tcp-close-mid-frame") {
    number(0, 1 << 30, &out->shaping.closeMidFrame);
  } else if (arg == "--tcp-no-heartbeat") {
    out->shaping.noHeartbeat = true;
  } else {
    return false;
  }
  return true;
}

std::string TcpUsage() {
  return "game server over TCP (request frames in, reply bodies out, on 127.0.0.1):\n"
         "  --tcp-port N         its port (default 9930; 0 picks a free one); when the default is\n"
         "                       taken the server runs without it\n"
         "  --tcp-split N        write every frame in pieces of N bytes, a short pause between\n"
         "  --tcp-join N         put up to N waiting frames into one write\n"
         "  --tcp-close-mid-frame N\n"
         "                       after N whole frames on a connection write half of the next one,\n"
         "                       then close the connection\n"
         "  --tcp-no-heartbeat   leave the client's heartbeats (request 9) unanswered\n";
}

// Held by unique_ptr so that its address stays fixed while both threads use a reference to it. m
// guards out and closing; finished counts the threads that have ended.
struct TcpListener::Connection {
  int fd = -1;
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::string> out;  // whole frames waiting to be written
  bool closing = false;
  int framesWritten = 0;  // the writer's
  std::atomic<int> finished{0};
  std::jthread reader, writer;
};

TcpListener::TcpListener(int port, Answer answer, TcpShaping shaping)
    : answer_(std::move(answer)), shaping_(shaping) {
  auto fail = [&](const std::string& what) {
    // errno is read first, since the close calls below may change it. The destructor does not run
    // when a constructor throws, so the descriptors are closed here.
    const std::string why = what + ": " + Errno(errno);
    if (listenFd_ >= 0) ::close(listenFd_);
    for (int w : wake_)
      if (w >= 0) ::close(w);
    throw std::runtime_error("TCP listener on 127.0.0.1:" + std::to_string(port) + ": " + why);
  };
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) fail("pipe");
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) fail("socket");
  const int on = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) fail("bind");
  if (::listen(listenFd_, 64) != 0) fail("listen");
  socklen_t len = sizeof a;
  if (::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) fail("getsockname");
  port_ = ntohs(a.sin_port);
  acceptor_ = std::jthread([this](std::stop_token stop) { Accept(stop); });
}

TcpListener::~TcpListener() { Stop(); }

TcpListener::Answer TcpListener::AnswerWith(GameServer& game) {
  // game is captured by reference and must outlive the listener that uses this.
  return [&game](const std::string& frame) -> std::optional<std::string> {
    GameServer::Answer a = game.Handle(frame);
    if (a.close || a.status != 200) return std::nullopt;
    return std::move(a.body);
  };
}

void TcpListener::Stop() {
  if (stopped_.exchange(true)) return;
  // The stop request comes before the byte: Accept sits in a poll without a timeout, and once
  // woken it must find the stop already set.
  acceptor_.request_stop();
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
  if (acceptor_.joinable()) acceptor_.join();
  std::list<std::unique_ptr<Connection>> all;
  {
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    all.swap(connections_);
  }
  for (auto& c : all) {
    Close(*c);
    // Assigning an empty jthread joins the old one, so the descriptor is closed only when neither
    // thread can still use it.
    c->reader = {};
    c->writer = {};
    ::close(c->fd);
  }
  ::close(listenFd_);
  for (int w : wake_) ::close(w);
  listenFd_ = -1;
}

void TcpListener::SetShaping(const TcpShaping& shaping) {
  std::lock_guard<std::mutex> lock(shapingMutex_);
  shaping_ = shaping;
}

TcpShaping TcpListener::Shaping() const {
  std::lock_guard<std::mutex> lock(shapingMutex_);
  return shaping_;
}

std::size_t TcpListener::Push(const std::vector<std::string>& frames) {
  std::lock_guard<std::mutex> lock(connectionsMutex_);
  std::size_t reached = 0;
  for (auto& c : connections_) {
    std::lock_guard<std::mutex> l(c->m);
    if (c->closing) continue;
    // Inserted under one hold of the lock, so a reply from the reader cannot land between the
    // pushed frames.
    c->out.insert(c->out.end(), frames.begin(), frames.end());
    c->cv.notify_all();
    ++reached;
  }
  return reached;
}

int TcpListener::OpenConnections() const {
  std::lock_guard<std::mutex> lock(connectionsMutex_);
  int open = 0;
  for (auto& c : connections_) {
    std::lock_guard<std::mutex> l(c->m);
    open += c->closing ? 0 : 1;
  }
  return open;
}

void TcpListener::Accept(std::stop_token stop) {
  while (!stop.stop_requested()) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (stop.stop_requested()) return;
    // Runs only when poll returns, so an ended connection keeps its descriptor until the next
    // client connects or Stop is called.
    Reap();
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors, say: the queued connection stays readable, so wait a little.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    Connection& ref = *c;
    {
      std::lock_guard<std::mutex> lock(connectionsMutex_);
      connections_.push_back(std::move(c));
    }
    ++accepted_;
    ref.reader = std::jthread([this, &ref] { Read(ref); ++ref.finished; });
    ref.writer = std::jthread([this, &ref] { Write(ref); ++ref.finished; });
  }
}

void TcpListener::Reap() {
  std::list<std::unique_ptr<Connection>> done;
  {
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      // 2 means the reader and the writer have both left their functions, so the joins below are
      // short.
      if ((*it)->finished.load() == 2) {
        done.push_back(std::move(*it));
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& c : done) {
    c->reader = {};
    c->writer = {};
    ::close(c->fd);
  }
}

// Either thread or Stop may call this, in any order; the first call does the work and later ones
// return. The notify wakes a writer waiting for frames.
void TcpListener::Close(Connection& c) {
  std::lock_guard<std::mutex> lock(c.m);
  if (c.closing) return;
  c.closing = true;
  c.cv.notify_all();
  // Wakes the reader's blocking read and any write under way.
  ::shutdown(c.fd, SHUT_RDWR);
}

void TcpListener::Read(Connection& c) {
  std::string pending;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buf, static_cast<std::size_t>(n));
    // One recv may hold part of a frame or several. The length word counts its own four bytes: a
    // length of 1000 with 1300 bytes pending takes 1000 and leaves 300 for the next round.
    while (pending.size() >= 4) {
      const std::uint32_t length = ReadU32(pending);
      if (length < kRequestHeadSize || length > kMaxRequestFrame) {
        std::fprintf(stderr, "devserver: TCP frame length word %u, connection closed\n", length);
        Close(c);
        return;
      }
      if (pending.size() < length) break;
      const std::string frame = pending.substr(0, length);
      pending.erase(0, length);
      RequestFrame request;
      std::string error;
      std::optional<std::string> reply;
      if (ParseRequestFrame(frame, &request, &error) && request.protoId == kHeartbeatId) {
        ++heartbeats_;
        if (Shaping().noHeartbeat) continue;
        // An empty body is just its length word, 4 in little-endian.
        reply = std::string(4, '\0');
        (*reply)[0] = 4;
      } else {
        if (answer_) reply = answer_(frame);
        if (!reply) {
          Close(c);
          return;
        }
      }
      std::lock_guard<std::mutex> lock(c.m);
      if (c.closing) return;
      c.out.push_back(std::move(*reply));
      c.cv.notify_all();
    }
  }
  Close(c);
}

void TcpListener::Write(Connection& c) {
  auto sendAll = [&](const char* data, std::size_t size) {
    std::size_t sent = 0;
    while (sent < size) {
      // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE, whose
      // default action ends the process. send may take only part of the data, hence the loop.
      const ssize_t n = ::send(c.fd, data + sent, size - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  };
  for (;;) {
    std::vector<std::string> batch;
    TcpShaping shaping;
    {
      std::unique_lock<std::mutex> lock(c.m);
      c.cv.wait(lock, [&] { return c.closing || !c.out.empty(); });
      if (c.closing) return;
      // A copy taken per batch, so a change of shaping applies from the next batch and never
      // halfway through one.
      shaping = Shaping();
      // With joinFrames 3 and five frames waiting, this takes three now and two next time if no
      // more arrive. A setting below 1 counts as 1.
      const std::size_t take = std::min<std::size_t>(c.out.size(), static_cast<std::size_t>(std::max(1, shaping.joinFrames)));
      for (std::size_t i = 0; i < take; ++i) {
        batch.push_back(std::move(c.out.front()));
        c.out.pop_front();
      }
    }
    std::string bytes;
    bool cut = false;
    for (const std::string& frame : batch) {
      // With closeMidFrame 2 the first two frames go out whole, then a third of 101 bytes
      // contributes its first 50 and the rest of the batch is dropped.
      if (shaping.closeMidFrame >= 0 && c.framesWritten >= shaping.closeMidFrame) {
        bytes.append(frame, 0, frame.size() / 2);
        cut = true;
        break;
      }
      bytes += frame;
      ++c.framesWritten;
    }
    const std::size_t piece = shaping.splitBytes > 0 ? static_cast<std::size_t>(shaping.splitBytes) : bytes.size();
    bool ok = true;
    for (std::size_t at = 0; ok && at < bytes.size(); at += piece) {
      if (at > 0) {
        // The pause waits on cv rather than sleeping, so a Close ends it at once.
        std::unique_lock<std::mutex> lock(c.m);
        if (c.cv.wait_for(lock, kPiecePause, [&] { return c.closing; })) return;
      }
      ok = sendAll(bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    if (cut || !ok) {
      Close(c);
      return;
    }
  }
}

}  // namespace devserver
