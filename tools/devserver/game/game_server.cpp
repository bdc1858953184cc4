/*
 * Answers game requests over HTTP and offers routes to read or change the log and the faults.
 * Serve passes the posted bytes to Handle, which parses the frame, takes the faults for its id,
 * finds the session, runs the rule for that id and encodes the resulting records. Faults act at
 * several points: before the rule (delay, close, status), in place of it (forced failures) and on
 * the encoded reply. Stop wakes requests held by a delay, so shutdown need not wait them out.
 */
#include "game/game_server.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "account.pb.h"
#include "envelope.pb.h"
#include "game/frames.h"
#include "game/messages.h"
#include "game/rules.h"
#include "game/seed.h"

namespace devserver {

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// Gives the port in host byte order, to compare with the plain integers in httplib's request. The
// -1 for other address families equals no real port.
int PortOf(const sockaddr_storage& a) {
  if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
  if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
  return -1;
}

// Drops the connection a request came in on, before anything was written to it: the client sees
// the connection end without a status line. httplib does not hand out its socket, so find it by
// its two ports.
void CloseConnection(const httplib::Request& req) {
  // Each entry is the number of an open descriptor of this process. If the directory can't be
  // opened, the connection stays up and the caller's status is sent.
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    // Skips "." and "..", which are not numbers.
    if (*end != '\0' || fd < 0) continue;
    sockaddr_storage local{}, peer{};
    socklen_t ll = sizeof local, pl = sizeof peer;
    if (::getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &ll) != 0) continue;
    // Fails for a listening socket, which has no peer, so the listener is never shut down here.
    if (::getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &pl) != 0) continue;
    // Should the client end live in this process too, its two ports are the other way round and it
    // does not match. The socket is shut down, not closed, because httplib still owns the
    // descriptor and will close it itself.
    if (PortOf(local) == req.local_port && PortOf(peer) == req.remote_port) {
      ::shutdown(static_cast<int>(fd), SHUT_RDWR);
      break;
    }
  }
  ::closedir(dir);
}

// Puts a forced failure into a reply message: the error code where it has one, else success
// false. False when the message has neither field the fault needs.
bool ForceFailure(Message& m, bool errorCode, int code) {
  const auto* d = m.GetDescriptor();
  const auto* r = m.GetReflection();
  if (errorCode) {
    if (const FieldDescriptor* f = d->FindFieldByName("error_code")) {
      if (f->type() == FieldDescriptor::TYPE_ENUM)
        r->SetEnumValue(&m, f, code);
      else if (f->cpp_type() == FieldDescriptor::CPPTYPE_INT32)
        r->SetInt32(&m, f, code);
      return true;
    }
  }
  if (const FieldDescriptor* f = d->FindFieldByName("success"); f && f->type() == FieldDescriptor::TYPE_BOOL) {
    r->SetBool(&m, f, false);
    return true;
  }
  return false;
}

// Joins ids with commas, such as "2,12,14"; an empty list gives an empty string.
std::string IdsText(const std::vector<int>& ids) {
  std::string s;
  for (int id : ids) s += (s.empty() ? "" : ",") + std::to_string(id);
  return s;
}

}  // namespace

// The tables load before the store is opened, so a bad reference file fails first. Accounts is
// built from both, and seeding needs all three.
GameServer::GameServer(GameOptions options) : options_(std::move(options)) {
  std::string error;
  if (!tables_.Load(options_.referenceFile, &error)) throw std::runtime_error(error);
  store_ = std::make_unique<Store>(options_.dataDir);
  accounts_ = std::make_unique<Accounts>(*store_, tables_, options_.newAccount);
  faults_.Replace(options_.faults);
  // A nonzero seed setting makes runs repeatable; 0 mixes the random device with the clock for a
  // different sequence each start.
  random_.seed(options_.rules.randomSeed ? options_.rules.randomSeed
                                         : static_cast<std::uint64_t>(std::random_device{}()) ^ static_cast<std::uint64_t>(Now()));
  if (options_.seedAccounts) SeedAccounts(*store_, tables_, *accounts_, Now());
}

GameServer::~GameServer() { Stop(); }

// The flag is set under the mutex so that a Sleep between testing it and starting to wait cannot
// miss the wakeup. It is not reset: later delays end at once.
void GameServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(stopMutex_);
    stopped_ = true;
  }
  stopCv_.notify_all();
}

bool GameServer::Sleep(int ms) {
  std::unique_lock<std::mutex> lock(stopMutex_);
  // wait_for returns the predicate's value, true once stopped, hence the negation. The predicate
  // also absorbs spurious wakeups.
  return !stopCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopped_; });
}

std::int64_t GameServer::Now() const {
  if (options_.clock) return options_.clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void GameServer::WriteLog(const LogEntry& e) {
  log_.Add(e);
  // The entry is already in log_ by now; a null logTo only turns off the text line.
  if (!options_.logTo) return;
  std::string line = "devserver: POST /client id " + std::to_string(e.protoId) + " -> " + std::to_string(e.status);
  if (!e.replyIds.empty()) line += " [" + IdsText(e.replyIds) + "]";
  if (!e.account.empty()) line += " account " + e.account;
  if (e.outcome != "ok") line += ": " + e.outcome;
  for (const auto& f : e.faults) line += " (fault " + f + ")";
  // One call for the finished line keeps lines of concurrent requests from mixing.
  std::fprintf(options_.logTo, "%s\n", line.c_str());
  std::fflush(options_.logTo);
}

// Each return path writes exactly one log entry, either directly or through refuse.
GameServer::Answer GameServer::Handle(const std::string& frame) {
  Answer answer;
  LogEntry entry;
  // Arrival time; the rules get a later reading, taken after any delay.
  entry.timeMs = Now();
  // Sets the answer and the log entry together so they agree. The body copies the reason before it
  // is moved into the entry.
  auto refuse = [&](int status, std::string why) {
    answer.status = status;
    answer.body = why + "\n";
    entry.status = status;
    entry.outcome = std::move(why);
    WriteLog(entry);
    return answer;
  };

  RequestFrame request;
  std::string error;
  if (!ParseRequestFrame(frame, &request, &error)) return refuse(400, "bad request: " + error);
  entry.protoId = request.protoId;
  std::unique_ptr<Message> message = NewRequest(request.protoId);
  if (!message) return refuse(400, "bad request: unknown request id " + std::to_string(request.protoId));
  if (!message->ParseFromString(request.body))
    return refuse(400, "bad request: body does not parse as " + message->GetTypeName());

  // Taken only once the request has parsed, so malformed or unknown requests use up no counted
  // faults. All matching faults are spent here, even those a close or forced status then
  // overrides.
  const FaultHits hits = faults_.Take(request.protoId);
  entry.faults = hits.names;
  // The delay comes first, so it combines with close and status: both then happen after the wait.
  if (hits.delayMs > 0 && !Sleep(hits.delayMs)) return refuse(503, "stopping");
  if (hits.close) {
    answer.close = true;
    // Status 0 marks in the log that no HTTP answer was sent.
    entry.status = 0;
    entry.outcome = "closed without a reply";
    WriteLog(entry);
    return answer;
  }
  if (hits.status != 0) return refuse(hits.status, "forced status");

  RequestContext ctx(*store_, tables_, *accounts_, options_.rules, random_);
  ctx.nowMs = Now();
  ctx.protoId = request.protoId;
  ctx.requestBytes = request.body;
  ctx.playerInfoFirst = hits.playerFirst;
  Reply reply;
  const Rule rule = FindRule(request.protoId);
  auto invalidSession = [&](const char* why) {
    reply.Add<wire::S2CSystem>(id::kSystem).set_msg_type(wire::S2CSystem::InvalidSession);
    ctx.outcome = why;
  };
  try {
    if (hits.invalidSession) {
      invalidSession("forced invalid session");
    } else if (rule.needsSession && !(ctx.session = accounts_->FindSession(request.sessionId, request.userId))) {
      invalidSession("unknown session");
    } else {
      if (ctx.session) ctx.account = ctx.session->account;
      // Error code 1 does not replace the rule: error-code=7 skips it, while error-code=1 lets it
      // run and then sets the code on its first record.
      const bool forced = hits.successFalse || (hits.forceError && hits.errorCode != 1);
      // A reply's id is its request's id plus one, as in 1 and 2. When there is no such class, or
      // it has no field to hold the failure, the request goes on to its rule.
      std::unique_ptr<Message> forcedBody = forced ? NewReply(request.protoId + 1) : nullptr;
      if (forcedBody && ForceFailure(*forcedBody, hits.forceError, hits.errorCode)) {
        ctx.outcome = "forced failure";
        reply.records.push_back(ReplyRecord{request.protoId + 1, std::move(forcedBody), {}, {}});
      } else if (!rule.run) {
        reply.Add<wire::S2CSystem>(id::kSystem).set_msg_type(wire::S2CSystem::NotInGame);
        ctx.outcome = "no rule for this request yet";
      } else {
        rule.run(ctx, *message, reply);
        if (hits.forceError && !reply.records.empty()) ForceFailure(*reply.records.front().body, true, hits.errorCode);
      }
    }
  } catch (const std::exception& e) {
    // Copied before refusing so that the log line of a failed request still names the account.
    // Records gathered so far are dropped.
    entry.account = ctx.account;
    return refuse(500, std::string("server error: ") + e.what());
  }
  entry.account = ctx.account;
  entry.outcome = ctx.outcome;

  std::vector<OutRecord> out;
  // Builds the encoded head for one record; all records of a reply share the same server time.
  auto envelope = [&](int protoId, const std::string& sessionId, const std::string& userId) {
    wire::MessageHead head;
    head.set_proto_id(protoId);
    head.set_session_id(sessionId);
    head.set_user_id(userId);
    if (!hits.noServerTime) head.set_server_time(ctx.nowMs);
    return head.SerializeAsString();
  };
  // Extra records go in front of the real ones and are left out of entry.replyIds, so the log
  // lists only what the request produced.
  if (hits.extraRecordId != 0) out.push_back({envelope(hits.extraRecordId, "", ""), std::string("\x08\x01", 2)});
  if (hits.emptyEnvelope) out.push_back({});
  const std::string sessionId = ctx.session ? ctx.session->sessionId : std::string();
  const std::string userId = ctx.session ? ctx.session->userId : std::string();
  for (const ReplyRecord& r : reply.records) {
    // A login reply carries the session and user id stored in its own record; other records use
    // those of the request's session.
    const bool login = r.protoId == id::kLoginReply;
    out.push_back({envelope(r.protoId, login ? r.sessionId : sessionId, login ? r.userId : userId),
                   r.body->SerializeAsString()});
    entry.replyIds.push_back(r.protoId);
  }
  // Must follow the last push_back, since it marks the final record. With both cuts active the
  // second assignment wins and the body is cut.
  if (!out.empty() && hits.cutEnvelope) out.back().cut = OutRecord::Cut::Envelope;
  if (!out.empty() && hits.cutBody) out.back().cut = OutRecord::Cut::Body;
  if (!EncodeReply(out, hits.lengthDelta, &answer.body, &error)) {
    // No record goes out after all, so the log must not list any.
    entry.replyIds.clear();
    return refuse(500, "server error: " + error);
  }
  answer.status = 200;
  entry.status = 200;
  WriteLog(entry);
  return answer;
}

void GameServer::Serve(const httplib::Request& req, httplib::Response& res) {
  Answer a = Handle(req.body);
  if (a.close) {
    // The status set next matters only if the socket was not found; after a shutdown nothing more
    // reaches the client.
    CloseConnection(req);
    res.status = 500;
    return;
  }
  res.status = a.status;
  // Binary records for 200, a line of plain text with the reason for anything else.
  res.set_content(a.body, a.status == 200 ? "application/octet-stream" : "text/plain");
}

// The handlers capture this, so the GameServer must outlive the server's use of them. The largest
// valid request frame is 5 + 255 + 32767 = 33027 bytes, well inside the payload limit.
void GameServer::Mount(httplib::Server& server) {
  // Room for frames a little over the largest the client makes, so that those get our 400.
  server.set_payload_max_length(1 << 20);
  // Small replies go out at once instead of waiting on the peer's delayed acknowledgement.
  server.set_tcp_nodelay(true);
  server.Post("/client", [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
  server.Get("/devserver/log", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(log_.Json(), "application/x-ndjson");
  });
  server.Delete("/devserver/log", [this](const httplib::Request&, httplib::Response& res) {
    log_.Clear();
    res.status = 204;
  });
  server.Get("/devserver/faults", [this](const httplib::Request&, httplib::Response& res) {
    std::string text;
    for (const Fault& f : faults_.List()) text += f.ToString() + "\n";
    res.set_content(text, "text/plain");
  });
  server.Put("/devserver/faults", [this](const httplib::Request& req, httplib::Response& res) {
    // All lines are parsed before Replace is called, so one bad line leaves the active faults as
    // they were. An empty body gives an empty list, which clears them.
    std::vector<Fault> list;
    std::size_t p = 0;
    while (p < req.body.size()) {
      std::size_t end = req.body.find('\n', p);
      if (end == std::string::npos) end = req.body.size();
      std::string line = req.body.substr(p, end - p);
      // For a last line without a newline this steps past the end of the body, which ends the
      // loop.
      p = end + 1;
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (line.empty()) continue;
      Fault f;
      std::string error;
      if (!Fault::Parse(line, &f, &error)) {
        res.status = 400;
        res.set_content(error + "\n", "text/plain");
        return;
      }
      list.push_back(f);
    }
    faults_.Replace(std::move(list));
    res.status = 204;
  });
}

}  // namespace devserver
