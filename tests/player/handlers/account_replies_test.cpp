// The account replies fed as the server's bytes: which event each raises, which toast it shows,
// and that none of them stores anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "support/reply_fixture.h"
#include "support/wire_writer.h"

namespace {

using playertest::Replies;
using Names = std::vector<std::string>;

// One reply and what it must cause. The hex is the message body: in "08 02" the 08 tags field 1 as
// a varint and 02 is its value, so for id 2 that row expects no event and the toast of text 79.
struct Case {
  const char* what;
  int32_t id;
  const char* hex;
  Names events;
  int tip;  // language text of the toast, 0 for none
  // Null leaves the log unchecked for that row; it does not demand silence.
  const char* log = nullptr;
};

// Every code of the login and registration replies with its tip, once.
const Case kCases[] = {
    {"login OK", 2, "08 01", {"Login"}, 0},
    {"login InvalidAccountOrPassword", 2, "08 02", {}, 79},
    {"login LoginServerException", 2, "08 03", {}, 78},
    {"login TimeOut", 2, "08 04", {}, 0},
    {"login InvalidVersion", 2, "08 05", {}, 0},
    {"login Blocked", 2, "08 06", {}, 0},
    {"login InvalidSession", 2, "08 07", {}, 0},
    {"login, a code the enum lacks", 2, "08 63", {}, 0},
    {"login without its required code", 2, "", {}, 0, "登录解析失败"},
    {"login cut inside its code", 2, "08", {}, 0, "登录解析失败"},
    {"registration OK", 4, "08 01", {"Register"}, 69},
    {"registration without a code counts as OK", 4, "12 02 6F 6B", {"Register"}, 69},
    {"registration VerificationCodeError", 4, "08 02", {}, 0},
    {"registration RegisterServerException", 4, "08 03 12 03 62 61 64", {}, 30},
    {"registration AccountExistence", 4, "08 04", {}, 70},
    {"registration TimeOut", 4, "08 05", {}, 0},
    {"registration with a text running past the body", 4, "08 01 12 09 61", {}, 0, "注册解析失败!"},
    {"verification code, whatever its code", 6, "08 03", {"GetCode"}, 0},
    {"verification code, damaged", 6, "0A 05", {}, 0, "获取验证码解析失败!"},
    {"password change, whatever its code", 8, "08 02", {"UpdatePassword"}, 0},
    {"password change, damaged", 8, "12 05 61", {}, 0, "更新密码解析失败!"},
    {"system notice NotInGame", 10, "08 02", {}, 0},
    {"system notice without its type", 10, "", {}, 0, "解析失败!"},
};

class AccountReplies : public Replies {
 protected:
  void SetUp() override {
    Replies::SetUp();
    // Scene 0 needs no content here, only an entry that the return to the start scene can load.
    e.Scenes().Register(0, "Start", [] {});
  }
};

TEST_F(AccountReplies, EachCodeRaisesItsEventOrShowsItsTipAndStoresNothing) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Set again for each row, so a reply that overwrites a record fails under its own name and not
    // in the rows after it.
    PlayerData::Gold = 77;
    PlayerSystem::Account = "someone";
    Feed(c.id, wire::FromHex(c.hex));
    // The whole list is compared, so an extra or repeated event fails as well as a missing one.
    EXPECT_EQ(Raised(), c.events);
    // A tip of 0 demands an empty toast, so the text 78 of one row must be gone when the next row
    // expects none.
    EXPECT_EQ(Toast(), c.tip ? Text(c.tip) : std::string());
    if (c.log) {
      EXPECT_TRUE(Logged(c.log));
    }
    EXPECT_EQ(PlayerData::Gold, 77);
    EXPECT_EQ(PlayerSystem::Account, "someone");
    // This holds for the accepted login too: the reply alone neither changes the login type nor
    // asks for a scene.
    EXPECT_EQ(Global::LoginType, Define::LoginType::None);
    EXPECT_FALSE(e.Scenes().LoadPending());
  }
}

TEST_F(AccountReplies, ARegistrationsTipShowsBeforeItsEvent) {
  std::string shownAtEvent = "(not raised)";
  // The toast is read inside the event, because after Feed returns it would look the same in
  // either order.
  PlayerSystem::EventRegister.Subscribe(this, [&] { shownAtEvent = Toast(); });
  Feed(4, wire::FromHex("08 01"));
  // The handler holds a reference to a local, so it must be gone before the test returns.
  PlayerSystem::EventRegister.UnsubscribeOwner(this);
  EXPECT_EQ(shownAtEvent, Text(69));
}

TEST_F(AccountReplies, ParseTextsStayOutOfTheLogWhileItIsOff) {
  Global::IsShowLog = false;
  // An empty body lacks the required code, which with the log on gives the line checked below.
  Feed(2, {});
  EXPECT_FALSE(Logged("登录解析失败"));
  EXPECT_EQ(Toast(), "");
}

TEST_F(AccountReplies, AnInvalidSessionReturnsToTheStartSceneKeepingEveryRecord) {
  PlayerData::Gold = 500;
  PlayerSystem::TowerDatas.push_back(std::make_shared<TowerData>());
  Feed(10, wire::FromHex("08 01"));
  EXPECT_EQ(Global::LoginType, Define::LoginType::RepetitionLogin);
  EXPECT_TRUE(e.Scenes().LoadPending());  // the engine loads it in the next frame, once
  EXPECT_TRUE(Raised().empty());
  // A second notice before the frame must not leave another load behind: one frame later nothing
  // is pending.
  Feed(10, wire::FromHex("08 01"));
  Frames(1);
  EXPECT_EQ(e.Scenes().ActiveIndex(), 0);
  EXPECT_FALSE(e.Scenes().LoadPending());
  EXPECT_EQ(PlayerData::Gold, 500);
  EXPECT_EQ(PlayerSystem::TowerDatas.size(), 1u);
}

}  // namespace
