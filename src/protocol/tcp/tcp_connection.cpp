/*
 * Runs one connection attempt on a worker thread and reports what happens through the sink. The
 * constructor prepares a wake pipe and a non-blocking socket, then starts the thread; Run waits
 * for the connect, announces it and stays in the receive loop until the stream ends or a stop is
 * requested. Both waits poll the socket together with the pipe, so the destructor can end them at
 * once. Send works on the caller's thread and shares only the descriptor with the receive loop.
 */
#include "protocol/tcp/tcp_connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "protocol/tcp/frame_stream.h"

namespace tcpframe {
namespace {

// Thread-safe, unlike strerror.
std::string Errno(int e) { return std::system_category().message(e); }

}  // namespace

// Tries IPv4 first, then IPv6. The text form puts brackets around an IPv6 address so its colons
// stay apart from the port: "::1" with 9930 becomes "[::1]:9930". A refused port leaves `out`
// untouched, while a refused address leaves it cleared with length 0.
bool Endpoint::Parse(const std::string& ip, int port, Endpoint& out, std::string& why) {
  if (port <= 0 || port > 65535) {
    why = "port " + std::to_string(port) + " is not usable";
    return false;
  }
  out = Endpoint{};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&out.address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&out.address);
  if (::inet_pton(AF_INET, ip.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    out.length = sizeof(sockaddr_in);
    out.text = ip + ":" + std::to_string(port);
    return true;
  }
  if (::inet_pton(AF_INET6, ip.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    out.length = sizeof(sockaddr_in6);
    out.text = "[" + ip + "]:" + std::to_string(port);
    return true;
  }
  why = "\"" + ip + "\" is not an IP address";
  return false;
}

TcpConnection::TcpConnection(const Endpoint& endpoint, int timeout_ms, ConnectionSink& sink)
    : endpoint_(endpoint), timeout_ms_(timeout_ms), sink_(sink) {
  // Non-blocking, so a write to a full pipe cannot hang the destructor. If the pipe fails, no
  // socket is made and fd_ stays -1.
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    socket_error_ = errno;
    wake_[0] = wake_[1] = -1;
  } else {
    fd_ = ::socket(endpoint_.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd_ < 0) socket_error_ = errno;
  }
  // Started last, because the thread reads fd_, wake_ and socket_error_ without a lock.
  worker_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

// The stop is requested before the wake byte, so the woken thread sees it. The join comes before
// the closes; otherwise the thread could still be using a descriptor number that has been closed
// and given out again.
TcpConnection::~TcpConnection() {
  worker_.request_stop();
  Wake();
  if (worker_.joinable()) worker_.join();
  if (fd_ >= 0) ::close(fd_);
  for (int& w : wake_)
    if (w >= 0) ::close(w);
}

void TcpConnection::Wake() {
  if (wake_[1] < 0) return;
  const char byte = 1;
  // A full pipe already wakes the thread.
  [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
}

void TcpConnection::Run(std::stop_token stop) {
  if (socket_error_ != 0) {
    sink_.Failed(ConnectionSink::Failure::ConnectFailed, "no socket: " + Errno(socket_error_));
    return;
  }
  if (!WaitConnected(stop)) return;
  // Request frames are small; each should leave at once.
  const int on = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  sink_.Connected();
  Receive(stop);
}

bool TcpConnection::WaitConnected(const std::stop_token& stop) {
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&endpoint_.address), endpoint_.length) == 0) return true;
  // A non-blocking connect normally reports EINPROGRESS. After EINTR the connect also carries on
  // in the background, so both go on to the wait below.
  if (const int e = errno; e != EINPROGRESS && e != EINTR) {
    sink_.Failed(ConnectionSink::Failure::ConnectFailed, endpoint_.text + ": " + Errno(e));
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms_);
  for (;;) {
    if (stop.stop_requested()) return false;
    // Rounded up, so the wait is never cut short of the time-out.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      sink_.Failed(ConnectionSink::Failure::TimedOut, endpoint_.text + ": no connection after " + std::to_string(timeout_ms_) + " ms");
      return false;
    }
    // The socket turns writable when the connect ends, whether it succeeded or not; SO_ERROR then
    // tells which.
    pollfd fds[2] = {{fd_, POLLOUT, 0}, {wake_[0], POLLIN, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(left));
    if (const int e = errno; ready < 0 && e != EINTR) {
      sink_.Failed(ConnectionSink::Failure::ConnectFailed, endpoint_.text + ": " + Errno(e));
      return false;
    }
    if (stop.stop_requested()) return false;
    // A poll that ran out goes back to the top, where the remaining time is worked out again and
    // the time-out is reported.
    if (ready <= 0 || fds[0].revents == 0) continue;
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
    if (error != 0) {
      sink_.Failed(ConnectionSink::Failure::ConnectFailed, endpoint_.text + ": " + Errno(error));
      return false;
    }
    return true;
  }
}

void TcpConnection::Receive(const std::stop_token& stop) {
  FrameStream stream;
  uint8_t buf[kReadSize];
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int ready = ::poll(fds, 2, -1);
    // Checked before the poll result, so a wake-up from the destructor ends the loop without a
    // failure report.
    if (stop.stop_requested()) return;
    if (ready < 0) {
      const int e = errno;
      if (e == EINTR) continue;
      sink_.Failed(ConnectionSink::Failure::Lost, "receive failed: " + Errno(e));
      return;
    }
    // Hang-up and error flags count too; recv then returns the remaining data, the end of the
    // stream or the error.
    if (fds[0].revents == 0) continue;
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n < 0) {
      const int e = errno;
      if (e == EINTR || e == EAGAIN || e == EWOULDBLOCK) continue;
      sink_.Failed(ConnectionSink::Failure::Lost, "receive failed: " + Errno(e));
      return;
    }
    if (n == 0) {
      sink_.Failed(ConnectionSink::Failure::Lost,
                   stream.Pending() > 0 ? "the server closed the connection inside a frame; " +
                                              std::to_string(stream.Pending()) + " bytes dropped"
                                        : "the server closed the connection");
      return;
    }
    sink_.Received();
    std::vector<std::vector<uint8_t>> frames;
    std::string why;
    const bool ok = stream.Feed(std::span<const uint8_t>(buf, static_cast<size_t>(n)), frames, why);
    // Frames completed ahead of a broken part of the stream are still delivered, and before the
    // failure is reported.
    if (!frames.empty()) sink_.Frames(std::move(frames));
    if (!ok) {
      sink_.Failed(ConnectionSink::Failure::Lost, "bad stream from the server: " + why);
      return;
    }
  }
}

// `sent` is valid for every result, so the caller can go on from that offset. If the socket takes
// 60 of 100 bytes and is then full, the result is Busy with `sent` at 60. An empty span counts as
// Sent.
TcpConnection::SendResult TcpConnection::Send(std::span<const uint8_t> bytes, size_t& sent, std::string& why) {
  sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into EPIPE instead of a SIGPIPE that would
    // end the process.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    const int e = n < 0 ? errno : EPIPE;
    if (e == EINTR) continue;
    if (e == EAGAIN || e == EWOULDBLOCK) return SendResult::Busy;
    why = "send failed: " + Errno(e);
    return SendResult::Failed;
  }
  return SendResult::Sent;
}

}  // namespace tcpframe
