/*
 * Puts httplib behind plain request and reply types: Wrap copies each incoming request, runs the
 * test's handler and copies its reply back. Handlers run on the server's threads, not the test's,
 * so state they share with a test needs its own synchronisation. An HttpServer takes its routes
 * first, then Start, and only then has a port for Url. ResettingServer uses raw sockets instead,
 * because it has to break a reply off halfway, and its one thread serves connections one after
 * another.
 */
#include "support/loopback_server.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testsupport {
namespace {

std::string FirstOf(const Headers& headers, const std::string& name) {
  for (const auto& [k, v] : headers)
    if (::strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  return {};
}

// httplib keeps headers and query parameters in multimaps, so a repeated name gives one pair per
// value, in the map's order.
template <typename Map>
Headers ToHeaders(const Map& m) {
  return Headers(m.begin(), m.end());
}

httplib::Server::Handler Wrap(Handler handler) {
  return [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
    Request r;
    r.method = req.method;
    r.path = req.path;
    r.body = req.body;
    r.headers = ToHeaders(req.headers);
    r.params = ToHeaders(req.params);
    for (const auto& m : req.matches) r.matches.push_back(m.str());
    // Starts as an empty 200 text/plain reply, which is what a handler that sets nothing sends.
    Reply out;
    handler(r, out);
    res.status = out.status;
    for (const auto& [k, v] : out.headers) res.set_header(k, v);
    // httplib calls the provider after this handler has returned and out is gone, so the function
    // is moved into the lambda. For parts of 3 and 5 bytes it is asked at offsets 0, 3 and 8. A
    // body set beside chunks is not sent.
    if (out.chunks) {
      res.set_chunked_content_provider(
          out.content_type, [chunks = std::move(out.chunks)](std::size_t offset, httplib::DataSink& sink) {
            std::optional<std::string> part = chunks(offset);
            if (!part) {
              sink.done();
              return true;
            }
            return sink.write(part->data(), part->size());
          });
    } else {
      res.set_content(out.body, out.content_type);
    }
  };
}

}  // namespace

std::string Request::Header(const std::string& name) const { return FirstOf(headers, name); }
std::string Reply::Header(const std::string& name) const { return FirstOf(headers, name); }

HttpServer::HttpServer() : server_(std::make_unique<httplib::Server>()) {}

HttpServer::HttpServer(const std::string& cert_file, const std::string& key_file)
    : server_(std::make_unique<httplib::SSLServer>(cert_file.c_str(), key_file.c_str())), tls_(true) {
  // httplib only marks the server invalid when the certificate or key can't be loaded, so the
  // check turns that into an error here.
  if (!server_->is_valid()) throw std::runtime_error("loopback server: cannot use " + cert_file + " / " + key_file);
}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::Get(const std::string& pattern, Handler handler) { server_->Get(pattern, Wrap(std::move(handler))); }
void HttpServer::Post(const std::string& pattern, Handler handler) {
  server_->Post(pattern, Wrap(std::move(handler)));
}

httplib::Server& HttpServer::server() { return *server_; }

void HttpServer::Start() {
  server_->set_keep_alive_max_count(1);  // no idle connection holds up Stop()
  // Bound on the calling thread, so port_ is known before Start returns; listen_after_bind then
  // blocks its own thread until Stop.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("loopback server: cannot bind a port");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Waits until the accept loop runs, so that a Stop right after Start has a running server to
  // end; the wait lasts 30 s at most.
  while (!server_->is_running() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void HttpServer::Stop() {
  // joinable is false before Start and again after the join, so both cases do nothing.
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

std::string HttpServer::Url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

HttpClient::HttpClient(int port, int read_timeout_seconds) : client_(std::make_unique<httplib::Client>("127.0.0.1", port)) {
  client_->set_read_timeout(read_timeout_seconds);
  client_->set_tcp_nodelay(true);
}
// Defaulted here because unique_ptr needs the complete httplib::Client to delete it, and the
// header only declares that class.
HttpClient::~HttpClient() = default;
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;

std::optional<Reply> HttpClient::Send(const std::string& method, const std::string& path, const std::string& body,
                                      const std::string& content_type, const Headers& headers) {
  httplib::Headers h(headers.begin(), headers.end());
  // Method names are case-sensitive and others throw; GET ignores body and content_type.
  httplib::Result res = method == "GET"   ? client_->Get(path, h)
                        : method == "PUT" ? client_->Put(path, h, body, content_type)
                        : method == "POST"
                            ? client_->Post(path, h, body, content_type)
                            : throw std::invalid_argument("loopback client: no method " + method);
  // Empty only when the exchange itself failed; a 404 or 500 is still a Reply.
  if (!res) return std::nullopt;
  Reply out;
  out.status = res->status;
  out.body = res->body;
  out.headers = ToHeaders(res->headers);
  out.content_type = res->get_header_value("Content-Type");
  return out;
}

std::optional<Reply> HttpGet(int port, const std::string& path, const Headers& headers) {
  return HttpClient(port).Send("GET", path, "", "", headers);
}

ResettingServer::ResettingServer(bool reset) : reset_(reset) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free one, which getsockname reads back below.
  addr.sin_port = 0;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0)
    throw std::runtime_error("resetting server: cannot listen on loopback");
  socklen_t len = sizeof addr;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { Run(); });
}

ResettingServer::~ResettingServer() {
  // Set first, so Run sees it after its current connection. On Linux shutdown also wakes a blocked
  // accept with an error, which ends the loop and lets join return.
  stop_ = true;
  ::shutdown(fd_, SHUT_RDWR);
  ::close(fd_);
  thread_.join();
}

std::string ResettingServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void ResettingServer::Run() {
  while (!stop_) {
    const int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    std::string head;
    char buf[1024];
    // Reads to the blank line that ends the head. If the peer closes or fails earlier, the reply
    // is still tried, and MSG_NOSIGNAL keeps a dead connection from raising SIGPIPE.
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      head.append(buf, static_cast<size_t>(n));
    }
    // A partial reply first, so the reset lands while the client receives.
    const char partial[] = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nabc";
    ::send(c, partial, sizeof partial - 1, MSG_NOSIGNAL);
    ::usleep(20000);
    // Lingering for 0 s makes close send a reset. Otherwise the connection ends normally after 3
    // of the 100000 bytes promised. The 20 ms pause before this gives the client time to receive
    // the partial reply.
    if (reset_) {
      linger lg{1, 0};
      ::setsockopt(c, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    }
    ::close(c);
  }
}

}  // namespace testsupport
