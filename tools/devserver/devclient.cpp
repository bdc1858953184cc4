// devclient: a small command-line peer of the local game server, for a person to look at the
// server without the game. It speaks the protocol through the server's own libprotobuf classes.
//
//   devclient [--server URL] register ACCOUNT PASSWORD
//   devclient [--server URL] login ACCOUNT PASSWORD [ID 'TEXT'] ...
//
// After a login, each ID 'TEXT' pair sends one more request in the same session, its body given
// in protobuf text form (e.g. 59 'guide_step: 3'). A PASSWORD of "-" is read from standard input.
// Every record received is printed as text; session ids are shown masked.
#include <google/protobuf/text_format.h>
#include <httplib.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "account.pb.h"
#include "envelope.pb.h"
#include "game/frames.h"
#include "game/messages.h"

namespace {

struct Peer {
  httplib::Client http;
  std::string sessionId;
  std::string userId;
};

std::string Mask(const std::string& id) {
  if (id.empty()) return "(none)";
  return id.substr(0, 4) + "... (" + std::to_string(id.size()) + " characters)";
}

// Posts one request and prints what came back; false when it did not reach a reply.
bool Send(Peer& peer, int protoId, const google::protobuf::Message& body) {
  const std::string frame =
      devserver::EncodeRequestFrame(protoId, peer.sessionId, peer.userId, body.SerializeAsString());
  std::printf("> request %d (%s), %zu bytes\n", protoId, body.GetTypeName().c_str(), frame.size());
  const auto res = peer.http.Post("/client", frame, "application/octet-stream");
  if (!res) {
    std::printf("  failed: %s\n", httplib::to_string(res.error()).c_str());
    return false;
  }
  if (res->status != 200) {
    std::printf("  HTTP %d: %s", res->status, res->body.c_str());
    return false;
  }
  std::vector<devserver::InRecord> records;
  std::string error;
  const bool whole = devserver::SplitReply(res->body, &records, &error);
  for (const auto& r : records) {
    wire::MessageHead head;
    const bool headOk = head.ParseFromString(r.envelope);
    std::printf("< record %d, server_time %lld%s\n", head.proto_id(), static_cast<long long>(head.server_time()),
                headOk ? "" : " (envelope does not parse)");
    if (head.proto_id() == devserver::id::kLoginReply) {
      peer.sessionId = head.session_id();
      peer.userId = head.user_id();
      std::printf("  session %s, user %s\n", Mask(peer.sessionId).c_str(), peer.userId.c_str());
    }
    auto message = devserver::NewReply(head.proto_id());
    if (!message) {
      std::printf("  (no reply class for this id, %zu body bytes)\n", r.body.size());
      continue;
    }
    const bool bodyOk = message->ParseFromString(r.body);
    std::string text;
    google::protobuf::TextFormat::PrintToString(*message, &text);
    std::printf("  %s%s\n", message->GetTypeName().c_str(), bodyOk ? "" : " (body does not parse)");
    std::size_t p = 0;
    while (p < text.size()) {
      const auto end = text.find('\n', p);
      std::printf("    %s\n", text.substr(p, end - p).c_str());
      if (end == std::string::npos) break;
      p = end + 1;
    }
  }
  if (!whole) std::printf("  bad reply: %s\n", error.c_str());
  return whole;
}

int Usage() {
  std::fputs(
      "usage: devclient [--server URL] register ACCOUNT PASSWORD\n"
      "       devclient [--server URL] login ACCOUNT PASSWORD [ID 'TEXT'] ...\n"
      "  --server URL   game server base address (default http://127.0.0.1:9402)\n"
      "  PASSWORD       \"-\" reads it from standard input\n"
      "  ID 'TEXT'      after the login, one more request: its id and its body in protobuf text form\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string server = "http://127.0.0.1:9402";
  if (args.size() >= 2 && args[0] == "--server") {
    server = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() < 3 || (args[0] != "register" && args[0] != "login") || (args.size() - 3) % 2 != 0) return Usage();
  if (args[0] == "register" && args.size() != 3) return Usage();
  std::string password = args[2];
  if (password == "-" && !std::getline(std::cin, password)) return Usage();

  Peer peer{httplib::Client(server), {}, {}};
  peer.http.set_connection_timeout(5);
  peer.http.set_read_timeout(30);
  if (args[0] == "register") {
    wire::C2SRegister m;
    m.set_account(args[1]);
    m.set_password(password);
    return Send(peer, devserver::id::kRegister, m) ? 0 : 1;
  }
  wire::C2SLogin login;
  login.set_account(args[1]);
  login.set_password(password);
  if (!Send(peer, devserver::id::kLogin, login)) return 1;
  for (std::size_t i = 3; i < args.size(); i += 2) {
    const int protoId = std::atoi(args[i].c_str());
    auto message = devserver::NewRequest(protoId);
    if (!message) {
      std::fprintf(stderr, "devclient: %s is not a request id\n", args[i].c_str());
      return 2;
    }
    if (!google::protobuf::TextFormat::ParseFromString(args[i + 1], message.get())) {
      std::fprintf(stderr, "devclient: cannot read '%s' as %s\n", args[i + 1].c_str(), message->GetTypeName().c_str());
      return 2;
    }
    if (!Send(peer, protoId, *message)) return 1;
  }
  return 0;
}
