#include "game_fixture.h"

#include <httplib.h>

#include "account.pb.h"

namespace gametest {

struct Peer::Connection {
  explicit Connection(int port) : client("127.0.0.1", port) {
    client.set_read_timeout(60);
    client.set_tcp_nodelay(true);
  }
  httplib::Client client;
};

Peer::Peer(int port) : http_(std::make_unique<Connection>(port)) {}
Peer::~Peer() = default;
Peer::Peer(Peer&&) noexcept = default;

Answer Peer::PostFrame(const std::string& frame) {
  Answer a;
  auto res = http_->client.Post("/client", frame, "application/octet-stream");
  if (!res) return a;
  a.status = res->status;
  a.bytes = res->body;
  if (a.status != 200) return a;
  std::vector<devserver::InRecord> raw;
  std::string error;
  a.whole = devserver::SplitReply(res->body, &raw, &error);
  for (auto& r : raw) {
    Record rec;
    rec.head.ParseFromString(r.envelope);
    rec.body = std::move(r.body);
    if (rec.head.proto_id() == 2) {
      sessionId = rec.head.session_id();
      userId = rec.head.user_id();
    }
    a.records.push_back(std::move(rec));
  }
  return a;
}

HttpResult HttpCall(int port, const std::string& method, const std::string& path, const std::string& body) {
  httplib::Client c("127.0.0.1", port);
  httplib::Result res = method == "GET"  ? c.Get(path.c_str())
                        : method == "PUT" ? c.Put(path.c_str(), body, "text/plain")
                                          : c.Post(path.c_str(), body, "text/plain");
  if (!res) return {};
  return {res->status, res->body};
}

Answer GameServerTest::Register(Peer& p, const std::string& account, const std::string& password) {
  wire::C2SRegister m;
  m.set_account(account);
  m.set_password(password);
  return p.Send(3, m);
}

Answer GameServerTest::Login(Peer& p, const std::string& account, const std::string& password) {
  wire::C2SLogin m;
  m.set_account(account);
  m.set_password(password);
  return p.Send(1, m);
}

}  // namespace gametest
