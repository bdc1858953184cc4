/*
 * Turns a call from a test into one HTTP exchange with the server and the reply into records a
 * test can read. Register and Login fill a message and go through Peer::Send to PostFrame, which
 * posts the frame, splits the reply and keeps a login's ids in the Peer, so that later sends carry
 * them. HttpCall needs no Peer and opens a client for its one call.
 */
#include "game_fixture.h"

#include "account.pb.h"
#include "support/loopback_server.h"

namespace gametest {

struct Peer::Connection {
  explicit Connection(int port) : client(port, 60) {}
  testsupport::HttpClient client;
};

Peer::Peer(int port) : http_(std::make_unique<Connection>(port)) {}
// Defaulted here and not in the header, where Connection is incomplete and unique_ptr could not
// delete it.
Peer::~Peer() = default;
Peer::Peer(Peer&&) noexcept = default;

Answer Peer::PostFrame(const std::string& frame) {
  Answer a;
  auto res = http_->client.Send("POST", "/client", frame, "application/octet-stream");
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
  auto res = testsupport::HttpClient(port).Send(method == "GET" || method == "PUT" ? method : "POST", path, body);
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
