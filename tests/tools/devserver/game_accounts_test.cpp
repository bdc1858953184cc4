// Registration, login, the pushed state of a new account, sessions.
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "account.pb.h"
#include "game/store.h"
#include "game_fixture.h"
#include "player.pb.h"

namespace gametest {
namespace {

TEST_F(GameServerTest, RegisterAnswersEveryOutcome) {
  Peer p = NewPeer();
  // The cases run in order against one server: the second gets code 4 only because the first has
  // already taken the name "alice".
  struct Case {
    std::string account, password;
    int code;
  } cases[] = {
      {"alice", "pw-1", 1},                    // OK
      {"alice", "other", 4},                   // AccountExistence
      {"", "pw", 3},                           // RegisterServerException: empty account
      {"bob", "", 3},                          // empty password
      {std::string(65, 'b'), "pw", 3},         // too long
      {"bad\x01name", "pw", 3},                // control character
      {"\xff\xfe", "pw", 3},                   // not UTF-8
      {"城堡守卫", "pw", 1},                   // any UTF-8 name
  };
  for (const auto& c : cases) {
    const Answer a = Register(p, c.account, c.password);
    // A refusal is still HTTP status 200 with a single record of id 4; the outcome is in the
    // record's error_code alone.
    ASSERT_EQ(a.status, 200) << c.account;
    ASSERT_EQ(a.Ids(), std::vector<int>{4}) << c.account;
    EXPECT_EQ(a.records[0].As<wire::S2CRegister>().error_code(), c.code) << c.account;
  }
}

TEST_F(GameServerTest, LoginPushesTheNewAccountInOrderWithItsDefaults) {
  Peer p = NewPeer();
  ASSERT_EQ(Register(p, "alice", "secret-pw").records[0].As<wire::S2CRegister>().error_code(), 1);
  const Answer a = Login(p, "alice", "secret-pw");
  ASSERT_EQ(a.status, 200);
  ASSERT_TRUE(a.whole);
  // The login result comes first and the player info, 12, last. The checks below pick records by
  // position, so a changed push order has to be carried through all of them.
  EXPECT_EQ(a.Ids(), (std::vector<int>{2, 14, 16, 26, 44, 52, 12}));
  for (const auto& r : a.records) {
    EXPECT_TRUE(r.head.has_server_time()) << r.head.proto_id();
    // An exact match is possible because the expected time is the fixture's own value and not a
    // reading of the system clock.
    EXPECT_EQ(r.head.server_time(), nowMs);
  }
  EXPECT_EQ(a.records[0].As<wire::S2CLogin>().error_code(), wire::S2CLogin::OK);
  EXPECT_EQ(p.sessionId.size(), 64u);
  EXPECT_FALSE(p.userId.empty());

  const auto& tables = game->GetTables();
  const auto towers = a.records[1].As<wire::S2CTowerInfo>();
  ASSERT_EQ(towers.tower_size(), static_cast<int>(tables.TowerKinds().size()));
  // Without this an empty tower table would let the loop below pass with nothing checked.
  ASSERT_GT(towers.tower_size(), 0);
  for (int i = 0; i < towers.tower_size(); ++i) {
    // Towers are pushed in the order of the table, each kind once and at level 1.
    EXPECT_EQ(towers.tower(i).tower_id(), tables.TowerKinds()[i]);
    EXPECT_EQ(towers.tower(i).tower_level(), 1);
    EXPECT_FALSE(towers.tower(i).tower_level_markup());
  }
  EXPECT_EQ(a.records[2].As<wire::S2CCustomInfo>().custom_size(), 0);
  const auto monsters = a.records[3].As<wire::S2CMonsterInfo>();
  ASSERT_EQ(monsters.monster_size(), static_cast<int>(tables.PvpMonsterKinds().size()));
  // Every monster kind is listed even though the player owns none, so the client gets a count of 0
  // instead of a missing entry.
  for (const auto& m : monsters.monster()) EXPECT_EQ(m.monster_count(), 0);
  EXPECT_EQ(a.records[4].As<wire::S2CChallengedInfo>().challenged_size(), 0);
  EXPECT_EQ(a.records[5].As<wire::S2CChapterRewardInfo>().chapter_reward_size(),
            static_cast<int>(tables.Chapters().size()));

  const auto player = a.records[6].As<wire::S2CPlayerInfo>();
  EXPECT_EQ(player.name(), "alice");
  EXPECT_EQ(player.guide_step(), 0);
  EXPECT_EQ(player.custom(), 1);
  for (int level : {player.main_base_level(), player.gold_base_level(), player.food_base_level(),
                    player.wood_base_level(), player.monster_tower_level()})
    EXPECT_EQ(level, 1);
  // Every building level the account starts with has its row, or the client's timers break.
  for (int type = 1; type <= 5; ++type) EXPECT_TRUE(tables.HasBuildingLevel(type, 1)) << type;
  // Totals are sent in full: an absent one would read as 0.
  EXPECT_TRUE(player.has_gold() && player.has_diamond() && player.has_food() && player.has_wood());
}

TEST_F(GameServerTest, FailedLoginIsOneRecordWithEmptyIds) {
  Peer p = NewPeer();
  Register(p, "alice", "right");
  // The first pair fixes the element type for the braced ones after it. A wrong password, an
  // unknown name and empty fields get the same code, so the reply does not tell whether an account
  // exists.
  for (auto [account, password] : {std::pair{"alice", "wrong"}, {"nobody", "right"}, {"", ""}}) {
    const Answer a = Login(p, account, password);
    ASSERT_EQ(a.Ids(), std::vector<int>{2}) << account;
    EXPECT_EQ(a.records[0].As<wire::S2CLogin>().error_code(), wire::S2CLogin::InvalidAccountOrPassword);
    // The id must be present and empty, which in protobuf differs from a field that was not sent.
    EXPECT_TRUE(a.records[0].head.has_session_id());
    EXPECT_EQ(a.records[0].head.session_id(), "");
    EXPECT_EQ(a.records[0].head.user_id(), "");
  }
}

TEST_F(GameServerTest, UnknownSessionGetsTheSingleInvalidSessionNotice) {
  Peer p = NewPeer();
  Register(p, "alice", "pw");
  Login(p, "alice", "pw");
  const std::string good = p.sessionId;
  wire::C2SChallengedInfo ask;
  // Shows that the real session is accepted, so the refusals below come from the altered ids and
  // not from the request.
  ASSERT_EQ(p.Send(43, ask).Ids(), std::vector<int>{44});
  struct Case {
    // No ids at all, an unknown session with a real user, a real session with another user, and a
    // real session with one character too many. The last two show that session and user must
    // belong together and that the whole id is compared.
    std::string session, user;
  } cases[] = {{"", ""}, {"0123", p.userId}, {good, "999999"}, {good + "x", p.userId}};
  for (const auto& c : cases) {
    Peer other = NewPeer();
    other.sessionId = c.session;
    other.userId = c.user;
    const Answer a = other.Send(43, ask);
    // The notice, id 10, takes the place of the answer 44 and does not come in addition to it.
    ASSERT_EQ(a.Ids(), std::vector<int>{10}) << c.session;
    EXPECT_EQ(a.records[0].As<wire::S2CSystem>().msg_type(), wire::S2CSystem::InvalidSession);
    EXPECT_TRUE(a.records[0].head.has_server_time());
  }
}

TEST_F(GameServerTest, SecondLoginElsewhereEndsTheOldSession) {
  Peer phone = NewPeer(), tablet = NewPeer();
  Register(phone, "alice", "pw");
  Login(phone, "alice", "pw");
  // The later login wins: the phone is not asked, and learns of it on its next request.
  Login(tablet, "alice", "pw");
  EXPECT_NE(phone.sessionId, tablet.sessionId);
  wire::C2SChallengedInfo ask;
  const Answer old = phone.Send(43, ask);
  ASSERT_EQ(old.Ids(), std::vector<int>{10});
  EXPECT_EQ(old.records[0].As<wire::S2CSystem>().msg_type(), wire::S2CSystem::InvalidSession);
  // The refused request of the old session must not harm the new one.
  EXPECT_EQ(tablet.Send(43, ask).Ids(), std::vector<int>{44});
}

TEST_F(GameServerTest, PasswordsAreStoredOnlyAsHashesAndSessionsAreRandom) {
  Peer p = NewPeer();
  Register(p, "alice", "correct horse battery");
  std::set<std::string> sessions;
  for (int i = 0; i < 3; ++i) {
    Login(p, "alice", "correct horse battery");
    // Together with the length of 64 checked at login, this makes a session id 32 bytes written in
    // lower-case hex.
    EXPECT_EQ(p.sessionId.find_first_not_of("0123456789abcdef"), std::string::npos);
    sessions.insert(p.sessionId);
  }
  // A set drops duplicates, so 3 entries mean that each login of the same account made a new id.
  EXPECT_EQ(sessions.size(), 3u);
  const std::string hash = game->GetStore().Read([](sqlite3* db) {
    devserver::Statement s(db, "SELECT password_hash FROM accounts WHERE name = 'alice'");
    return s.Step() ? s.Text(0) : std::string();
  });
  // The stored text names its algorithm at the front; the check is for that prefix, since salt and
  // hash differ from run to run.
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  // The files are read once the server has let go of them. SQLite normally folds the -wal file
  // into the database and removes it when the last connection closes; a missing file reads as
  // empty below and passes.
  StopServer();
  // Nowhere in the database files, nor in the request log.
  for (const char* name : {"game.sqlite3", "game.sqlite3-wal"}) {
    std::ifstream in(dir / name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("correct horse battery"), std::string::npos) << name;
  }
}

TEST_F(GameServerTest, RequestLogHoldsNoPasswordOrSession) {
  Peer p = NewPeer();
  Register(p, "alice", "hunter2-secret");
  Login(p, "alice", "hunter2-secret");
  wire::C2SChallengedInfo ask;
  p.Send(43, ask);
  const HttpResult log = HttpCall(http->port(), "GET", "/devserver/log");
  EXPECT_EQ(log.status, 200);
  EXPECT_EQ(log.body.find("hunter2-secret"), std::string::npos);
  EXPECT_EQ(log.body.find(p.sessionId), std::string::npos);
  const auto entries = game->Log().Entries();
  // Register, login and the request with id 43. Fetching the log itself is not entered, although
  // it happened before this count.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].protoId, 1);
  EXPECT_EQ(entries[1].replyIds, (std::vector<int>{2, 14, 16, 26, 44, 52, 12}));
  // The third request carried no account name, only its session, so the log has to look the name
  // up from that.
  EXPECT_EQ(entries[2].account, "alice");
  EXPECT_NE(log.body.find("\"account\":\"alice\""), std::string::npos) << log.body;
}

TEST_F(GameServerTest, TwoPlayersAtOnceKeepTheirOwnState) {
  Peer a = NewPeer(), b = NewPeer();
  Register(a, "alice", "pw-a");
  Register(b, "bob", "pw-b");
  // Bob's account differs: more gold and a finished tutorial.
  game->GetStore().Write([](sqlite3* db) {
    // Done before either login, so that a reply built from the wrong account shows at once: alice
    // starts with 1000 gold, bob now has 4321.
    devserver::ExecScript(db, "UPDATE accounts SET gold = 4321, guide_step = 16 WHERE name = 'bob'");
  });
  Answer la, lb;
  // Each thread writes only its own answer and its own peer, so no lock is needed; the results are
  // read after both joins.
  std::thread ta([&] { la = Login(a, "alice", "pw-a"); });
  std::thread tb([&] { lb = Login(b, "bob", "pw-b"); });
  ta.join();
  tb.join();
  ASSERT_EQ(la.Ids().back(), 12);
  ASSERT_EQ(lb.Ids().back(), 12);
  EXPECT_NE(a.sessionId, b.sessionId);
  EXPECT_NE(a.userId, b.userId);
  EXPECT_EQ(la.records.back().As<wire::S2CPlayerInfo>().name(), "alice");
  EXPECT_EQ(la.records.back().As<wire::S2CPlayerInfo>().gold(), 1000);
  EXPECT_EQ(lb.records.back().As<wire::S2CPlayerInfo>().name(), "bob");
  EXPECT_EQ(lb.records.back().As<wire::S2CPlayerInfo>().gold(), 4321);
  EXPECT_EQ(lb.records.back().As<wire::S2CPlayerInfo>().guide_step(), 16);

  // Requests of both, interleaved from two threads, each answered in its own session.
  std::atomic<int> wrong{0};
  auto hammer = [&](Peer& p) {
    wire::C2SChallengedInfo ask;
    for (int i = 0; i < 20; ++i) {
      const Answer r = p.Send(43, ask);
      // The ids are compared first, so records[0] is touched only when there is exactly one
      // record. Threads count failures in an atomic, and the main thread checks the total once,
      // after all 40 requests.
      if (r.Ids() != std::vector<int>{44} || r.records[0].head.session_id() != p.sessionId) ++wrong;
    }
  };
  std::thread ha([&] { hammer(a); });
  std::thread hb([&] { hammer(b); });
  ha.join();
  hb.join();
  EXPECT_EQ(wrong.load(), 0);
  for (const auto& e : game->Log().Entries()) {
    if (e.protoId == 43) {
      EXPECT_TRUE(e.account == "alice" || e.account == "bob");
    }
  }
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

TEST_F(GameServerTest, ServerErrorsAnswerTheServerExceptionCodesAndKeepNothing) {
  Peer p = NewPeer();
  Register(p, "alice", "pw");
  auto count = [&](const char* sql) {
    return game->GetStore().Read([&](sqlite3* db) {
      devserver::Statement s(db, sql);
      // The -1 for a query without a row cannot be mistaken for a real count, so a failed query
      // does not pass as 0.
      return s.Step() ? s.Int(0) : -1;
    });
  };
  // A registration that breaks halfway (no monster table to fill) leaves no half-made account.
  game->GetStore().Write([](sqlite3* db) { devserver::ExecScript(db, "ALTER TABLE monsters RENAME TO gone"); });
  // Filling the renamed monster table fails while bob is being created. The two counts below show
  // that what was written before that point is undone: no account row, and only alice's 5
  // buildings.
  const Answer reg = Register(p, "bob", "pw");
  ASSERT_EQ(reg.Ids(), std::vector<int>{4});
  EXPECT_EQ(reg.records[0].As<wire::S2CRegister>().error_code(), wire::S2CRegister::RegisterServerException);
  EXPECT_EQ(count("SELECT COUNT(*) FROM accounts WHERE name = 'bob'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM buildings"), 5);  // alice's only
  // A login that cannot open its session: one record, no ids, no pushes.
  game->GetStore().Write([](sqlite3* db) { devserver::ExecScript(db, "ALTER TABLE sessions RENAME TO gone2"); });
  const Answer login = Login(p, "alice", "pw");
  ASSERT_EQ(login.Ids(), std::vector<int>{2});
  EXPECT_EQ(login.records[0].As<wire::S2CLogin>().error_code(), wire::S2CLogin::LoginServerException);
  EXPECT_EQ(p.sessionId, "");
  // Only the beginning is compared, which leaves the text after it free to carry the details of
  // the error.
  EXPECT_EQ(game->Log().Entries().back().outcome.rfind("server error", 0), 0u);
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

TEST_F(GameServerTest, TheDatabaseKeepsItsSchemaVersionAndRefusesANewerOne) {
  Peer p = NewPeer();
  Register(p, "alice", "pw");
  StopServer();
  Start();  // the same folder again: the account is still there
  Peer again = NewPeer();
  // Seven records are the full set of a successful login, so the account and its state survived
  // the restart.
  EXPECT_EQ(Login(again, "alice", "pw").Ids().size(), 7u);
  game->GetStore().Write([](sqlite3* db) { devserver::ExecScript(db, "UPDATE schema_version SET version = 99"); });
  // The running server had already checked the version when 99 was written, so the refusal can
  // only show when the database is opened anew.
  StopServer();
  // The constructor itself opens the store, so it throws before anything is served. The braces
  // matter: with parentheses the statement would declare a function named Options and construct
  // nothing.
  EXPECT_THROW(devserver::GameServer{Options()}, devserver::StoreError);
}

}  // namespace
}  // namespace gametest
