// Bad request frames: each answered 400 with the database unchanged, and the server goes on.
#include "account.pb.h"
#include "game/store.h"
#include "game_fixture.h"

namespace gametest {
namespace {

std::string U32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  return s;
}

// A frame built by hand: length word, envelope length byte, envelope, body.
std::string Frame(const std::string& envelope, const std::string& body, long lengthDelta = 0) {
  return U32(static_cast<std::uint32_t>(5 + envelope.size() + body.size() + lengthDelta)) +
         static_cast<char>(envelope.size()) + envelope + body;
}

std::string Envelope(int protoId, const std::string& session = "", const std::string& user = "") {
  wire::MessageHead h;
  h.set_proto_id(protoId);
  h.set_session_id(session);
  h.set_user_id(user);
  return h.SerializeAsString();
}

// Every row of every table, as text.
std::string Dump(devserver::Store& store) {
  return store.Read([](sqlite3* db) {
    std::string out;
    devserver::Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (tables.Step()) {
      const std::string name = tables.Text(0);
      out += "[" + name + "]\n";
      devserver::Statement rows(db, "SELECT * FROM " + name + " ORDER BY 1");
      while (rows.Step()) {
        for (int c = 0; c < rows.Columns(); ++c) out += rows.Text(c) + "|";
        out += "\n";
      }
    }
    return out;
  });
}

TEST(GameFrames, TheClientsWorkedExampleParses) {
  // A tutorial step (id 59) with guide_step 3 before any login.
  const std::string frame("\x0D\x00\x00\x00\x06\x08\x3B\x12\x00\x1A\x00\x08\x03", 13);
  devserver::RequestFrame f;
  std::string error;
  ASSERT_TRUE(devserver::ParseRequestFrame(frame, &f, &error)) << error;
  EXPECT_EQ(f.protoId, 59);
  EXPECT_EQ(f.sessionId, "");
  EXPECT_EQ(f.body, std::string("\x08\x03", 2));
  EXPECT_EQ(devserver::EncodeRequestFrame(59, "", "", std::string("\x08\x03", 2)), frame);
}

TEST_F(GameServerTest, BadRequestsGet400AndChangeNothing) {
  Peer p = NewPeer();
  Register(p, "alice", "pw");
  Login(p, "alice", "pw");
  const std::string s = p.sessionId, u = p.userId;
  wire::C2SLogin login;
  login.set_account("alice");
  login.set_password("pw");
  wire::C2SLogin noPassword;
  noPassword.set_account("mallory");
  wire::C2SRegister reg;
  reg.set_account("mallory");
  reg.set_password("pw");

  struct Case {
    const char* what;
    std::string frame;
  } cases[] = {
      {"empty frame", ""},
      {"shorter than its header", std::string("\x04\x00\x00\x00", 4)},
      {"length word too large", Frame(Envelope(3), reg.SerializeAsString(), +1)},
      {"length word too small", Frame(Envelope(3), reg.SerializeAsString(), -1)},
      {"length word of a huge frame", Frame(Envelope(3), reg.SerializeAsString(), 1 << 24)},
      {"envelope past the frame", U32(7) + std::string("\x09\x08", 2)},
      {"envelope does not parse", Frame(std::string("\x08\xff\xff\xff", 4), "")},
      {"envelope without proto_id", Frame(std::string("\x12\x00", 2), reg.SerializeAsString())},
      {"unknown id 9", Frame(Envelope(9, s, u), "")},
      {"reply id 2", Frame(Envelope(2, s, u), "")},
      {"id 0", Frame(Envelope(0, s, u), "")},
      {"id 65", Frame(Envelope(65, s, u), "")},
      {"negative id", Frame(Envelope(-1, s, u), "")},
      {"body too large", Frame(Envelope(3), reg.SerializeAsString() + std::string(32767, '\0'))},
      {"body does not parse", Frame(Envelope(3), std::string("\x0a\x7f", 2))},
      {"login without its password", Frame(Envelope(1), noPassword.SerializePartialAsString())},
  };
  const std::string before = Dump(game->GetStore());
  ASSERT_NE(before.find("alice"), std::string::npos);
  for (const auto& c : cases) {
    const Answer a = p.PostFrame(c.frame);
    EXPECT_EQ(a.status, 400) << c.what;
    EXPECT_EQ(Dump(game->GetStore()), before) << c.what;
    EXPECT_EQ(game->Log().Entries().back().status, 400) << c.what;
  }
  // Still serving, the session untouched.
  EXPECT_EQ(p.PostFrame(Frame(Envelope(43, s, u), "")).Ids(), std::vector<int>{44});
  EXPECT_EQ(p.PostFrame(Frame(Envelope(1), login.SerializeAsString())).Ids().size(), 7u);
}

TEST_F(GameServerTest, EveryRequestIsAnsweredByItsOwnReplyAndAnEmptyOneChangesNothing) {
  Peer p = NewPeer();
  Register(p, "alice", "pw");
  Login(p, "alice", "pw");
  const std::string before = Dump(game->GetStore());
  // Empty bodies: no tower, building, monster, item, offer, level or chapter 0; no training, no
  // opponent; step 0 and the flags unset as they are; an empty layout on none.
  for (int id : {17, 19, 21, 23, 27, 29, 31, 33, 35, 37, 39, 41, 45, 47, 49, 53, 57, 59, 61, 63}) {
    const Answer a = p.PostFrame(Frame(Envelope(id, p.sessionId, p.userId), ""));
    EXPECT_EQ(a.Ids(), std::vector<int>{id + 1}) << id;
  }
  EXPECT_EQ(Dump(game->GetStore()), before);
  // A video pays even with an empty body.
  EXPECT_EQ(p.PostFrame(Frame(Envelope(55, p.sessionId, p.userId), "")).Ids(), std::vector<int>{56});
  // The two account requests this client never sends get their own replies.
  EXPECT_EQ(p.PostFrame(Frame(Envelope(5), "")).Ids(), std::vector<int>{6});
  EXPECT_EQ(p.PostFrame(Frame(Envelope(7), "")).Ids(), std::vector<int>{8});
}

}  // namespace
}  // namespace gametest
