#pragma once
// Loopback peers for tests that need a real one: an HTTP or HTTPS server on a free port, a plain
// GET against it, and a raw socket that resets every connection after the request. The HTTP
// library is compiled once, in loopback_server.cpp (library testsupport), not in every test.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
class Client;
}  // namespace httplib

namespace testsupport {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method;
  std::string path;
  std::string body;
  Headers headers;
  Headers params;                    // query parameters
  std::vector<std::string> matches;  // the route pattern's groups, the whole path first
  // The first header of that name (any case), or "".
  std::string Header(const std::string& name) const;
};

struct Reply {
  int status = 200;
  std::string body;
  std::string content_type = "text/plain";
  Headers headers;
  // When set, the body is sent chunked, without a length: called with the bytes sent so far
  // until it returns nothing.
  std::function<std::optional<std::string>(std::size_t offset)> chunks;

  void Set(std::string bytes, std::string type) {
    body = std::move(bytes);
    content_type = std::move(type);
  }
  // The first header of that name (any case), or "".
  std::string Header(const std::string& name) const;
};

using Handler = std::function<void(const Request&, Reply&)>;

class HttpServer {
 public:
  HttpServer();
  // HTTPS with that certificate and key (PEM files).
  HttpServer(const std::string& cert_file, const std::string& key_file);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // `pattern` is a regular expression over the whole path; its groups land in Request::matches.
  // Routes are set before Start.
  void Get(const std::string& pattern, Handler handler);
  void Post(const std::string& pattern, Handler handler);
  // The library's server, for code that mounts its own routes (the local resource server).
  httplib::Server& server();

  void Start();
  // Idempotent; the destructor calls it.
  void Stop();
  int port() const { return port_; }
  std::string Url(const std::string& path) const;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  bool tls_ = false;
};

// A connection to 127.0.0.1:port kept open between requests, as a game client keeps it.
class HttpClient {
 public:
  explicit HttpClient(int port, int read_timeout_seconds = 60);
  ~HttpClient();
  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;
  // GET, POST or PUT (`body` and `content_type` for the last two); nothing when no whole reply
  // came back (refused, reset, cut short).
  std::optional<Reply> Send(const std::string& method, const std::string& path, const std::string& body = "",
                            const std::string& content_type = "text/plain", const Headers& headers = {});

 private:
  std::unique_ptr<httplib::Client> client_;
};

// One GET on a connection of its own.
std::optional<Reply> HttpGet(int port, const std::string& path, const Headers& headers = {});

// Accepts connections, reads up to the end of the request head, sends the start of a longer
// reply, then closes: with SO_LINGER 0 so the peer sees a reset, or plainly so the reply just
// ends short.
class ResettingServer {
 public:
  explicit ResettingServer(bool reset = true);
  ~ResettingServer();
  ResettingServer(const ResettingServer&) = delete;
  ResettingServer& operator=(const ResettingServer&) = delete;
  std::string Url(const std::string& path) const;

 private:
  void Run();
  bool reset_ = true;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace testsupport
