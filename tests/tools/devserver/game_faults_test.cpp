// The fault switches of POST /client: what each does to the reply, and that a limited one ends.
#include <chrono>

#include "account.pb.h"
#include "game/faults.h"
#include "game_fixture.h"
#include "player.pb.h"

namespace gametest {
namespace {

// Reads the first four bytes as a little-endian number, so 2C 01 00 00 gives 300. The cast to
// unsigned char matters: where char is signed, a byte of 0x80 or more would spread ones over the
// upper bits. The caller must pass at least four bytes.
std::uint32_t LengthWord(const std::string& bytes) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
  return v;
}

class GameFaultsTest : public GameServerTest {
 protected:
  void SetUp() override {
    GameServerTest::SetUp();
    player = std::make_unique<Peer>(NewPeer());
    Register(*player, "alice", "pw");
    Login(*player, "alice", "pw");
  }
  // Parses every text before replacing the list, so one bad text leaves the old faults in place.
  // Each block of a test thus begins with its own switches alone, and an empty list turns them all
  // off. A failed ASSERT leaves Use but not the test that called it.
  void Use(const std::vector<std::string>& texts) {
    std::vector<devserver::Fault> list;
    for (const auto& s : texts) {
      devserver::Fault f;
      std::string error;
      ASSERT_TRUE(devserver::Fault::Parse(s, &f, &error)) << s << ": " << error;
      list.push_back(f);
    }
    game->Faults().Replace(list);
  }
  Answer Ask() { return player->Send(43, wire::C2SChallengedInfo()); }
  Answer LoginAgain() { return Login(*player, "alice", "pw"); }

  // A pointer, since a Peer needs the port, which is known once SetUp has started the server.
  std::unique_ptr<Peer> player;
};

// A text is a name, then optionally =value, @message ids and *uses. What parses must print back in
// full form, with defaults filled in: status becomes status=500 and extra-record becomes
// extra-record=9. The refused ones include a missing or unwanted value, ids 0 and 65, a trailing
// comma and zero uses, each with an error text.
TEST(GameFaultTexts, ParseAndRefuse) {
  struct Case {
    const char* text;
    bool ok;
    const char* back;  // ToString of the parsed fault
  } cases[] = {
      {"delay=250", true, "delay=250"},
      {"status", true, "status=500"},
      {"status=503@1,43*2", true, "status=503@1,43*2"},
      {"close@59*1", true, "close@59*1"},
      {"bad-length=-3", true, "bad-length=-3"},
      {"extra-record", true, "extra-record=9"},
      {"error-code=4@3", true, "error-code=4@3"},
      {"player-first", true, "player-first"},
      {"nope", false, ""},
      {"delay", false, ""},
      {"delay=soon", false, ""},
      {"status=200", false, ""},
      {"close=1", false, ""},
      {"error-code", false, ""},
      {"close@0", false, ""},
      {"close@65", false, ""},
      {"close@1,", false, ""},
      {"close*0", false, ""},
  };
  for (const auto& c : cases) {
    devserver::Fault f;
    std::string error;
    EXPECT_EQ(devserver::Fault::Parse(c.text, &f, &error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(f.ToString(), c.back);
    } else {
      EXPECT_FALSE(error.empty()) << c.text;
    }
  }
}

TEST_F(GameFaultsTest, ShapesOfTheReply) {
  {
    Use({"delay=300@43"});
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(Ask().Ids(), std::vector<int>{44});
    // Real time is measured, because the server's own clock stands still at nowMs; a lower bound
    // alone holds on a slow machine too.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(300));
  }
  {
    Use({"status=503@43"});
    const Answer a = Ask();
    EXPECT_EQ(a.status, 503);
  }
  {
    Use({"close@43"});
    EXPECT_EQ(Ask().status, 0);  // no HTTP reply at all
  }
  {
    Use({"bad-length"});
    const Answer a = Ask();
    ASSERT_EQ(a.status, 200);
    EXPECT_FALSE(a.whole);
    // An intact word equals the size of the whole reply, its own four bytes included; the fault
    // makes it one too large.
    EXPECT_EQ(LengthWord(a.bytes), a.bytes.size() + 1);
  }
  for (const char* cut : {"cut-envelope@1", "cut-body@1"}) {
    Use({cut});
    const Answer a = LoginAgain();
    ASSERT_EQ(a.status, 200) << cut;
    EXPECT_EQ(LengthWord(a.bytes), a.bytes.size()) << cut;  // the length word agrees; the record does not
    EXPECT_FALSE(a.whole) << cut;
    std::vector<devserver::InRecord> records;
    std::string error;
    // Split again here, because Answer keeps no error text. Records read before the bad one stay
    // in the list.
    EXPECT_FALSE(devserver::SplitReply(a.bytes, &records, &error));
    EXPECT_EQ(records.size(), 6u) << cut;  // the six records before the cut one are whole
    EXPECT_NE(error.find(std::string(cut).find("envelope") != std::string::npos ? "envelope" : "body"),
              std::string::npos)
        << error;
  }
  {
    Use({"extra-record@43"});
    EXPECT_EQ(Ask().Ids(), (std::vector<int>{9, 44}));
  }
  {
    Use({"empty-envelope@43"});
    const Answer a = Ask();
    ASSERT_TRUE(a.whole);
    ASSERT_EQ(a.records.size(), 2u);
    EXPECT_EQ(a.records[0].head.ByteSizeLong(), 0u);
    EXPECT_EQ(a.records[0].body, "");
    EXPECT_EQ(a.records[1].head.proto_id(), 44);
  }
  {
    Use({"no-server-time@1"});
    const Answer a = LoginAgain();
    ASSERT_EQ(a.records.size(), 7u);
    // Presence is checked, not the value: a time of 0 that was sent would still fail.
    for (const auto& r : a.records) EXPECT_FALSE(r.head.has_server_time()) << r.head.proto_id();
  }
  {
    Use({"success-false@43"});
    const Answer a = Ask();
    ASSERT_EQ(a.Ids(), std::vector<int>{44});
    // has_success tells a false that was sent from a field left out, which would read as false
    // too.
    EXPECT_TRUE(a.records[0].As<wire::S2CChallengedInfo>().has_success());
    EXPECT_FALSE(a.records[0].As<wire::S2CChallengedInfo>().success());
  }
  {
    Use({"invalid-session@43*1"});
    EXPECT_EQ(Ask().Ids(), std::vector<int>{10});
    EXPECT_EQ(Ask().Ids(), std::vector<int>{44});  // the session itself was not closed
  }
  {
    Use({"player-first@1"});
    EXPECT_EQ(LoginAgain().Ids(), (std::vector<int>{2, 12, 14, 16, 26, 44, 52}));
  }
}

TEST_F(GameFaultsTest, ForcedErrorCodesChangeNothing) {
  Use({"error-code=3@3"});
  Peer other = NewPeer();
  const Answer reg = Register(other, "bob", "pw");
  ASSERT_EQ(reg.Ids(), std::vector<int>{4});
  EXPECT_EQ(reg.records[0].As<wire::S2CRegister>().error_code(), 3);
  Use({"error-code=2@1*1"});
  const Answer login = Login(other, "alice", "pw");
  ASSERT_EQ(login.Ids(), std::vector<int>{2});
  EXPECT_EQ(login.records[0].As<wire::S2CLogin>().error_code(), 2);
  // PostFrame copies the ids from a record 2 whatever its error code, so a forced refusal that
  // carried a session would show here.
  EXPECT_EQ(other.sessionId, "");
  // Bob was never made; Alice's session still stands.
  Use({});
  // With the faults off, code 2 is now the server's own answer.
  EXPECT_EQ(Login(other, "bob", "pw").records[0].As<wire::S2CLogin>().error_code(), 2);
  EXPECT_EQ(Ask().Ids(), std::vector<int>{44});
}

TEST_F(GameFaultsTest, LimitedFaultsEndAndOthersAreLeftAlone) {
  Use({"close@43*2", "status=500@59"});
  EXPECT_EQ(Ask().status, 0);
  EXPECT_EQ(Ask().status, 0);
  EXPECT_EQ(Ask().Ids(), std::vector<int>{44});
  const auto entries = game->Log().Entries();
  ASSERT_GE(entries.size(), 3u);
  // Counted from the end, because SetUp sent requests as well: the three Asks are the last three
  // entries. The first one lists its fault with the uses left afterwards, so *2 has become *1.
  EXPECT_EQ(entries[entries.size() - 3].status, 0);
  EXPECT_EQ(entries[entries.size() - 3].faults, std::vector<std::string>{"close@43*1"});
  EXPECT_TRUE(entries.back().faults.empty());
}

TEST_F(GameFaultsTest, FaultsChangeWhileTheServerRuns) {
  const int port = http->port();
  EXPECT_EQ(HttpCall(port, "PUT", "/devserver/faults", "extra-record=11@43\nplayer-first@1*1\n").status, 204);
  EXPECT_EQ(HttpCall(port, "GET", "/devserver/faults").body, "extra-record=11@43\nplayer-first@1*1\n");
  EXPECT_EQ(Ask().Ids(), (std::vector<int>{11, 44}));
  // The first line is valid, yet the bad second line makes the server refuse the whole list.
  EXPECT_EQ(HttpCall(port, "PUT", "/devserver/faults", "extra-record=11@43\nwobble\n").status, 400);
  EXPECT_EQ(Ask().Ids(), (std::vector<int>{11, 44}));  // a refused list changes nothing
  EXPECT_EQ(HttpCall(port, "PUT", "/devserver/faults", "").status, 204);
  EXPECT_EQ(Ask().Ids(), std::vector<int>{44});
}

}  // namespace
}  // namespace gametest
