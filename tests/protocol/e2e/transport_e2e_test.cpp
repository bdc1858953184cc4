// The transport from the engine's frame loop against the local game server on a free loopback
// port: register, log in, the pushes in order, the queue of three, every fault switch, and a
// whole run's log without a password or a session id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/tables/global_config.h"
#include "engine/net/http.h"
#include "framework/core/runtime_setting.h"
#include "game/game_server.h"
#include "player/player_system.h"
#include "protocol/http/http_game_network.h"
#include "protocol/messages.h"
#include "support/loopback_server.h"
#include "support/self_signed.h"
#include "support/server_world.h"
#include "support/table_test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What one handled record looked like from the client's side.
struct Seen {
  int32_t id = 0;
  std::string session;        // the transport's session id when the handler ran
  int64_t serverTime = -1;    // the last server time handed on before it
  Bytes body;
};

class TransportE2E : public servertest::ServerWorld {
 protected:
  static constexpr const char* kPassword = "pw-Very-Secret-42";

  TransportE2E() : ServerWorld("ramparts-transport-e2e") {}

  void SetUp() override {
    ServerWorld::SetUp();
    if (HasFatalFailure()) return;
    PlayerSystem::EventRefreshServerTime.Subscribe(this, [this](int64_t t) { lastTime = t; });
    for (int id = 2; id <= 64; id += 2) {
      HttpGameNetwork::Register(id, [this](int32_t pid, const std::string& session, const Bytes& data, int32_t) {
        seen.push_back({pid, session, lastTime, data});
      });
    }
    ASSERT_NE(HttpGameNetwork::Create(), nullptr);
    Frames(1);
  }

  void TearDown() override {
    engine::net::Settings().timeout_seconds = 15.0;
    PlayerSystem::EventRefreshServerTime.UnsubscribeOwner(this);
    ServerWorld::TearDown();
  }

  void Faults(const std::vector<std::string>& lines) {
    std::vector<devserver::Fault> list;
    for (const auto& l : lines) {
      devserver::Fault f;
      std::string error;
      ASSERT_TRUE(devserver::Fault::Parse(l, &f, &error)) << l << ": " << error;
      list.push_back(f);
    }
    game->Faults().Replace(list);
  }

  void Register(const std::string& account) {
    proto::C2SRegister r;
    r.set_account(account);
    r.set_password(kPassword);
    HttpGameNetwork::SendMessage(ProtoID::C2SRegister, r);
  }
  void Login(const std::string& account) {
    proto::C2SLogin l;
    l.set_account(account);
    l.set_password(kPassword);
    HttpGameNetwork::SendMessage(ProtoID::C2SLogin, l);
  }
  // A new account, logged in; `seen` emptied afterwards.
  void LoggedIn(const std::string& account = "alice") {
    Register(account);
    Login(account);
    ASSERT_TRUE(Settle());
    ASSERT_FALSE(seen.empty());
    ASSERT_EQ(seen.back().id, ProtoID::S2CPlayerInfo);
    seen.clear();
  }
  void SendStep(int step) {
    proto::C2SGuideStep m;
    m.set_guide_step(step);
    HttpGameNetwork::SendMessage(ProtoID::C2SGuideStep, m);
  }
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> ids;
    for (const auto& s : seen) ids.push_back(s.id);
    return ids;
  }
  template <class M>
  static M Parse(const Seen& s) {
    M m;
    EXPECT_TRUE(m.Parse(s.body, 0, static_cast<int32_t>(s.body.size())));
    return m;
  }
  bool Panel(const char* name) {
    engine::Node* n = manager->Top ? manager->Top->FindChild(name) : nullptr;
    return n && n->ActiveSelf();
  }
  size_t ServerRequests() { return game->Log().Entries().size(); }

  int64_t lastTime = -1;
  std::vector<Seen> seen;
};

const std::vector<int32_t> kLoginOrder{2, 14, 16, 26, 44, 52, 12};

TEST_F(TransportE2E, RegisterAndLogInReceiveThePushedStateInOrder) {
  Register("alice");
  ASSERT_TRUE(Settle());
  ASSERT_EQ(Ids(), std::vector<int32_t>{ProtoID::S2CRegister});
  EXPECT_EQ(static_cast<int>(Parse<proto::S2CRegister>(seen[0]).error_code()), 1);
  EXPECT_FALSE(Panel("WaitingPanel"));

  seen.clear();
  Login("alice");
  ASSERT_TRUE(Settle());
  ASSERT_EQ(Ids(), kLoginOrder);
  EXPECT_EQ(static_cast<int>(Parse<proto::S2CLogin>(seen[0]).error_code()), 1);
  // The ids are stored before the login's own handler runs, and every later handler sees them.
  ASSERT_TRUE(HttpGameNetwork::sessionId.has_value());
  const std::string session = *HttpGameNetwork::sessionId;
  EXPECT_FALSE(session.empty());
  EXPECT_LE(session.size(), 64u);
  EXPECT_FALSE(HttpGameNetwork::userId.value_or("").empty());
  for (const auto& s : seen) {
    EXPECT_EQ(s.session, session) << s.id;
    EXPECT_GT(s.serverTime, 1'600'000'000'000) << s.id;  // ms since 1970, handed on before the handler
  }
  const auto info = Parse<proto::S2CPlayerInfo>(seen.back());
  EXPECT_EQ(info.guide_step(), 0);
  EXPECT_FALSE(Panel("WaitingPanel"));

  // A later request carries the session: the server knows it (its own reply, not InvalidSession).
  seen.clear();
  SendStep(1);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(Ids(), std::vector<int32_t>{60});
  EXPECT_TRUE(Parse<proto::S2CGuideStep>(seen[0]).success());
}

TEST_F(TransportE2E, ThreeQueuedRequestsAreAnsweredInOrderAndAFourthIsDropped) {
  LoggedIn();
  const size_t before = ServerRequests();
  for (int i = 1; i <= 4; ++i) SendStep(i);
  EXPECT_TRUE(Logged("消息队列缓冲已满"));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(ServerRequests() - before, 3u);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{60, 60, 60}));
  EXPECT_FALSE(Panel("WaitingPanel"));
  seen.clear();
  SendStep(5);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Ids(), std::vector<int32_t>{60});
}

TEST_F(TransportE2E, TheLoginPushesInTheOtherOrder) {
  Register("bob");
  ASSERT_TRUE(Settle());
  seen.clear();
  Faults({"player-first"});
  Login("bob");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 12, 14, 16, 26, 44, 52}));
}

// Each switch on the login, then a plain request afterwards: the blocker is closed and the
// queue takes requests again.
TEST_F(TransportE2E, EveryFaultSwitchEndsWithTheBlockerClosedAndTheQueueUsable) {
  struct Case {
    const char* name;
    std::vector<std::string> faults;
    std::vector<int32_t> ids;  // handled records of the faulted login
    const char* logged;        // a line that must be in the log ("" for none)
    bool tip = false;          // the failed-post tip
    double timeout = 15.0;
  };
  const Case cases[] = {
      {"delay within the time-out", {"delay=300"}, kLoginOrder, ""},
      {"delay past the time-out", {"delay=3000"}, {}, "网络已断！！！！", true, 0.5},
      {"HTTP 5xx", {"status=503"}, {}, "HTTP status 503", true},
      {"connection closed", {"close"}, {}, "网络已断！！！！", true},
      {"wrong length word", {"bad-length"}, {}, "size != correctsize,"},
      {"last record cut in its envelope", {"cut-envelope"}, {2, 14, 16, 26, 44, 52}, "error : mSession.mProHeadSize : "},
      {"last record cut in its body", {"cut-body"}, {2, 14, 16, 26, 44, 52}, "error : mSession.mDataSize : "},
      {"an extra record of an unknown id", {"extra-record"}, kLoginOrder, ""},
      {"a record with an empty envelope", {"empty-envelope"}, kLoginOrder, ""},
      {"no server time", {"no-server-time"}, kLoginOrder, ""},
      {"a forced error code", {"error-code=2@1"}, {2}, ""},
      {"a forced invalid session", {"invalid-session@1"}, {10}, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string account = "p" + std::to_string(n++);
    Register(account);
    ASSERT_TRUE(Settle());
    Faults(c.faults);
    engine::net::Settings().timeout_seconds = c.timeout;
    seen.clear();
    logs.clear();
    lastTime = -1;
    Login(account);
    ASSERT_TRUE(Settle());
    Faults({});
    engine::net::Settings().timeout_seconds = 15.0;
    EXPECT_EQ(Ids(), c.ids);
    if (*c.logged) {
      EXPECT_TRUE(Logged(c.logged));
    }
    EXPECT_EQ(Panel("TipPanel"), c.tip);
    EXPECT_FALSE(Panel("WaitingPanel"));
    if (std::string(c.name) == "no server time") {
      for (const auto& s : seen) EXPECT_EQ(s.serverTime, 0);
    }
    if (std::string(c.name) == "a forced error code") {
      EXPECT_EQ(static_cast<int>(Parse<proto::S2CLogin>(seen[0]).error_code()), 2);
    }
    if (std::string(c.name) == "a forced invalid session") {
      EXPECT_EQ(static_cast<int>(Parse<proto::S2CSystem>(seen[0]).msg_type()), 1);
    }
    // The transport goes on: a plain login is answered whole.
    seen.clear();
    Login(account);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Ids(), kLoginOrder);
    EXPECT_FALSE(Panel("WaitingPanel"));
    // Let the tip of a failure fade before the next case.
    RunUntil([&] { return !Panel("TipPanel"); }, 10);
  }
}

TEST_F(TransportE2E, AForcedSuccessFalseReachesItsHandler) {
  LoggedIn("dave");
  Faults({"success-false@59"});
  SendStep(3);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(Ids(), std::vector<int32_t>{ProtoID::S2CGuideStep});
  const auto reply = Parse<proto::S2CGuideStep>(seen[0]);
  EXPECT_TRUE(reply.has_success());
  EXPECT_FALSE(reply.success());
  EXPECT_FALSE(Panel("WaitingPanel"));
}

TEST_F(TransportE2E, AWholeRunLogsNoPasswordAndNoSessionOrUserId) {
  LoggedIn("carol");
  const std::string session = HttpGameNetwork::sessionId.value_or("");
  const std::string user = HttpGameNetwork::userId.value_or("");
  ASSERT_FALSE(session.empty());
  ASSERT_FALSE(user.empty());
  for (int i = 1; i <= 3; ++i) SendStep(i);
  Faults({"status=500@59*1"});
  SendStep(9);
  ASSERT_TRUE(Settle());
  // A second login replaces the session; the old one is never logged either.
  Login("carol");
  ASSERT_TRUE(Settle());
  const std::string second = HttpGameNetwork::sessionId.value_or("");
  ASSERT_NE(second, session);
  // The session as a dump would write its bytes.
  std::string sessionDump;
  for (unsigned char ch : session.substr(0, 8)) sessionDump += std::to_string(ch) + " ";
  bool dumps = false;
  for (const auto& l : logs) {
    EXPECT_EQ(l.find(kPassword), std::string::npos) << l;
    EXPECT_EQ(l.find(session), std::string::npos) << l;
    EXPECT_EQ(l.find(second), std::string::npos) << l;
    // A short user id (the account's number) can appear in any text; its dump bytes cannot.
    if (user.size() >= 4) {
      EXPECT_EQ(l.find(user), std::string::npos) << l;
    }
    EXPECT_EQ(l.find(sessionDump), std::string::npos) << l;
    dumps = dumps || l.find(" 8 59 18 64 * * * ") != std::string::npos;
  }
  EXPECT_TRUE(dumps);  // the requests after the login were dumped, ids hidden
  // Nor does the server's side of the run.
  const std::string server = ServerLog();
  EXPECT_NE(server.find("account carol"), std::string::npos) << server;
  EXPECT_EQ(server.find(kPassword), std::string::npos) << server;
  EXPECT_EQ(server.find(session), std::string::npos) << server;
  EXPECT_EQ(server.find(second), std::string::npos) << server;
  const std::string userDump = " 26 " + std::to_string(user.size()) + " " + std::to_string(static_cast<unsigned char>(user[0])) + " ";
  for (const auto& l : logs) EXPECT_EQ(l.find(userDump), std::string::npos) << l;
}

TEST_F(TransportE2E, AnHttpsGameServerIsReachedOnlyWithATrustedCertificate) {
  testsupport::SelfSigned cert("IP:127.0.0.1");
  devserver::GameOptions o;
  o.dataDir = dir / "tls";
  o.referenceFile = tabletest::BuiltReferenceData();
  o.logTo = nullptr;
  devserver::GameServer tlsGame(o);
  testsupport::HttpServer tls(cert.cert.string(), cert.key.string());
  tlsGame.Mount(tls.server());
  tls.Start();
  RuntimeSetting::HttpGameServer = "https://127.0.0.1:" + std::to_string(tls.port());
  const auto saved = engine::net::Settings();

  // Not trusted: the failed-post path, nothing handled.
  Register("erin");
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(Logged("certificate"));
  EXPECT_TRUE(Panel("TipPanel"));
  EXPECT_FALSE(Panel("WaitingPanel"));
  EXPECT_TRUE(tlsGame.Log().Entries().empty());

  engine::net::Settings().ca_file = cert.cert.string();
  Register("erin");
  Login("erin");
  ASSERT_TRUE(Settle());
  std::vector<int32_t> expected{ProtoID::S2CRegister};
  expected.insert(expected.end(), kLoginOrder.begin(), kLoginOrder.end());
  EXPECT_EQ(Ids(), expected);
  engine::net::Settings() = saved;
  tlsGame.Stop();
  tls.Stop();
}

}  // namespace
