// A headless login against the local game server on a free loopback port, through the game's
// own handlers: afterwards every record equals the account's state as the server holds it (read
// from its store with its own libprotobuf classes), and a second login leaves one copy of it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/hubs/monster_system.h"
#include "data/tables/global_config.h"
#include "framework/core/singleton.h"
#include "game/game_server.h"
#include "game/pushes.h"
#include "player/player_system.h"
#include "player/server_time.h"
#include "protocol/http/http_game_network.h"
#include "protocol/messages.h"
#include "support/player_events.h"
#include "support/player_state.h"
#include "support/server_world.h"

namespace {

// The instant that both the server's clock and the seeded rows are built on. Every stored time
// below is an offset from it, so whether an upgrade is still running never depends on the real
// date.
constexpr int64_t kServerNow = 1'767'225'600'000;  // the server's fixed clock: 2026-01-01
constexpr const char* kPassword = "pw-Login-E2E-7";

// Expected times take the same route from milliseconds to text as the client's records, so a
// mismatch prints two readable dates. Equality is therefore only as fine as what ToString writes.
std::string Shown(int64_t ms) { return DateTime::FromUnixMilliseconds(ms).ToString(); }

// Requests go out through HttpGameNetwork, the registered handlers fill the static records of
// PlayerData, PlayerSystem and MonsterSystem, and the checks compare those with the server's
// store, read directly. SetUp needs the server world first, then the event recorder, then the
// transport. Register and Login wait on the recorder's counts, so a test can compare records as
// soon as they return.
class LoginE2E : public servertest::ServerWorld {
 protected:
  LoginE2E() : ServerWorld("ramparts-login-e2e") {}

  void SetUp() override {
    ServerWorld::SetUp();
    // A failed ASSERT in the base's SetUp leaves only that function, so without this check the
    // setup would go on without a working server.
    if (HasFatalFailure()) return;
    clock = Singleton<ServerTime>::Instance();
    // The recorder exists before the transport does, so no event raised by a reply can be missed.
    events = std::make_unique<playertest::EventRecorder>();
    ASSERT_NE(HttpGameNetwork::Create(), nullptr);  // its start registers the game's handlers
    Frames(1);
    // Checked after a frame because the handlers are registered when the transport starts. The
    // number is exact: adding or removing a handler means changing it here.
    ASSERT_EQ(HttpGameNetwork::mDispatcher.size(), 32u);
  }
  void TearDown() override {
    // Released while the server world is still up. As a member it would otherwise live on until
    // the fixture itself is destroyed, after the base's TearDown.
    events.reset();
    ServerWorld::TearDown();
  }
  // The clock stands still, so an upgrade seeded as running cannot finish during a test, however
  // slow the machine is.
  void Configure(devserver::GameOptions& o) override { o.clock = [] { return kServerNow; }; }

  // Tallies over everything recorded since SetUp, as nothing here clears the names. Callers that
  // wait for a new event must compare with an earlier count instead of testing for non-zero.
  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& e : events->names) n += e == name;
    return n;
  }

  void Register(const std::string& account) {
    proto::C2SRegister r;
    r.set_account(account);
    r.set_password(kPassword);
    // Taken before sending, so an earlier registration cannot satisfy the wait: when bob registers
    // after alice, this is 1 and the wait needs 2.
    const int before = Count("Register");
    HttpGameNetwork::SendMessage(ProtoID::C2SRegister, r);
    // A timeout here fails the test but returns only from this helper; the calling test carries on
    // with its next line.
    ASSERT_TRUE(RunUntil([&] { return Count("Register") > before && Idle(); }));
  }
  void Login(const std::string& account) {
    proto::C2SLogin l;
    l.set_account(account);
    l.set_password(kPassword);
    const int before = Count("PlayerInfo");
    HttpGameNetwork::SendMessage(ProtoID::C2SLogin, l);
    // Waits for PlayerInfo and not for the Login event, because the player's records are what the
    // tests read next. Idle is required as well, since the towers, monsters and logs are compared
    // right after this returns.
    ASSERT_TRUE(RunUntil([&] { return Count("PlayerInfo") > before && Idle(); }));
  }
  int64_t AccountId(const std::string& name) {
    return game->GetStore().Read([&](sqlite3* db) {
      devserver::Statement s(db, "SELECT id FROM accounts WHERE name = ?");
      // Parameters are bound from 1 while result columns are read from 0. A name without a row
      // gives 0.
      s.Bind(1, name);
      return s.Step() ? s.Int(0) : int64_t{0};
    });
  }
  void Sql(const std::string& sql) {
    // Runs the text as it stands with nothing bound, so callers join in only numbers. An UPDATE
    // that matches no row is not an error in SQLite and passes silently.
    game->GetStore().Write([&](sqlite3* db) { devserver::Statement(db, sql).Run(); });
  }

  // An account whose every part holds something: resources, running upgrades, training, stars,
  // rewards, a layout and an attack suffered.
  void RichState(int64_t alice, int64_t bob) {
    // Writes straight to the store, past the server's request handling. Both accounts must be
    // registered already, as most parts are UPDATEs of existing rows, and the login must come
    // afterwards to carry the result to the client.
    const std::string a = std::to_string(alice);
    Sql("UPDATE accounts SET gold = 4321, diamond = 77, food = 2345, wood = 3456, exp = 12, honor = 34, "
        "custom = 13, trophy = 210, ranking = 5, vip = 2, guide_step = 16, monster_tower_guide = 1, "
        "pvp_guide = 1 WHERE id = " + a);
    // Type 2 is the gold base. It finishes 600,000 ms, ten minutes, after the fixed clock, so it
    // must arrive at level 3 with its upgrade still marked as running.
    Sql("UPDATE buildings SET level = 3, markup = 1, finish_ms = " + std::to_string(kServerNow + 600'000) +
        " WHERE type = 2 AND account_id = " + a);
    Sql("UPDATE buildings SET level = 4 WHERE type = 1 AND account_id = " + a);
    const auto& tower = GlobalConfig::towerList.front();
    Sql("UPDATE towers SET markup = 1, finish_ms = " + std::to_string(kServerNow + 123'456) +
        " WHERE tower_id = " + std::to_string(tower->tower_id()) + " AND account_id = " + a);
    // Training stores its start, not its end, hence a time ten seconds in the past. Nine units are
    // ready and two are still in training.
    const auto& monster = GlobalConfig::pvpMonsterList.front();
    Sql("UPDATE monsters SET count = 9, train_count = 2, markup = 1, train_start_ms = " +
        std::to_string(kServerNow - 10'000) + " WHERE monster_id = " + std::to_string(monster->id()) +
        " AND account_id = " + a);
    Sql("INSERT OR REPLACE INTO customs (account_id, custom, star) VALUES (" + a + ", 1, 3), (" + a + ", 2, 1)");
    Sql("INSERT OR REPLACE INTO chapter_rewards (account_id, chapter, reward) VALUES (" + a + ", 1, 2)");
    // Clears whatever layout the account has, so that exactly the two rows below remain; the tests
    // count on a size of 2.
    Sql("DELETE FROM embattle WHERE account_id = " + a);
    // Both rows use the same tower and differ in index, direction and place, so mixing them up
    // would show. One x is negative to cover that sign too.
    Sql("INSERT INTO embattle (account_id, position, tower_id, tower_index, direction, x, y) VALUES (" + a + ", 0, " +
        std::to_string(tower->tower_id()) + ", 0, 1, 120, 0), (" + a + ", 1, " + std::to_string(tower->tower_id()) +
        ", 1, 3, -40, 80)");

    // Built with the server's own message class, then stored whole as one serialized record. Bob
    // is the attacker and alice the defender, both here and in the row's ids.
    wire::Challenged attack;
    attack.set_challenge_account("bob");
    attack.set_challenged_account("alice");
    attack.set_gold(30);
    attack.set_food(40);
    attack.set_wood(50);
    auto* m = attack.add_challenge_monster();
    m->set_monster_id(monster->id());
    m->set_monster_count(6);
    auto* t = attack.add_challenged_tower();
    // Id and level are taken from the same table entry, so the pair is one the tables know.
    t->set_tower_id(tower->tower_id());
    t->set_tower_level(tower->tower_level());
    auto* placed = attack.add_challenged_embattle_tower();
    placed->set_tower_id(tower->tower_id());
    placed->set_tower_index(0);
    placed->set_direction(2);
    placed->set_position_x(200);
    placed->set_position_y(40);
    // One hour before the fixed clock. The row's time_ms below repeats the same offset, and the
    // two must stay equal.
    attack.set_time_stamp(kServerNow - 3'600'000);
    attack.set_success(true);
    // Serialized bytes may contain zeros, so they are bound as a blob and not as text. The string
    // is declared outside the lambda and so outlives the statement that uses it.
    const std::string record = attack.SerializeAsString();
    game->GetStore().Write([&](sqlite3* db) {
      devserver::Statement s(db, "INSERT INTO attacks (attacker_id, defender_id, time_ms, record) VALUES (?, ?, ?, ?)");
      s.Bind(1, bob).Bind(2, alice).Bind(3, kServerNow - 3'600'000).BindBlob(4, record);
      s.Run();
    });
  }

  // Every record against the account's state in the server's store.
  void ExpectRecordsEqualTheServer(int64_t account) {
    // The expected side is built afresh from the store on each call. Single fields use EXPECT, so
    // one run reports every difference; list sizes use ASSERT, because the loops index the
    // client's list by the server's count and would run past its end.
    const auto info = game->GetStore().Read([&](sqlite3* db) { return devserver::PlayerInfo(db, account); });
    EXPECT_EQ(PlayerData::Gold, info.gold());
    EXPECT_EQ(PlayerData::Diamond, info.diamond());
    EXPECT_EQ(PlayerData::Food, info.food());
    EXPECT_EQ(PlayerData::Wood, info.wood());
    EXPECT_EQ(PlayerData::Exp, info.exp());
    EXPECT_EQ(PlayerData::Honor, info.honor());
    EXPECT_EQ(PlayerData::Custom, info.custom());
    // The selected level has no field of its own in the message: after a login it equals the level
    // reached.
    EXPECT_EQ(PlayerData::CurrentCustom, info.custom());
    EXPECT_EQ(PlayerData::Trophy, info.trophy());
    EXPECT_EQ(PlayerData::Ranking, info.ranking());
    EXPECT_EQ(PlayerData::Vip, info.vip());
    EXPECT_EQ(PlayerData::MainBaseLevel, info.main_base_level());
    EXPECT_EQ(PlayerData::MainBaseLevelMarkup, info.main_base_level_markup());
    EXPECT_EQ(PlayerData::MainBaseLevelTime.ToString(), Shown(info.main_base_level_time_stamp()));
    EXPECT_EQ(PlayerData::GoldBaseLevel, info.gold_base_level());
    EXPECT_EQ(PlayerData::GoldBaseLevelMarkup, info.gold_base_level_markup());
    EXPECT_EQ(PlayerData::GoldBaseLevelTime.ToString(), Shown(info.gold_base_level_time_stamp()));
    EXPECT_EQ(PlayerData::FoodBaseLevel, info.food_base_level());
    EXPECT_EQ(PlayerData::FoodBaseLevelMarkup, info.food_base_level_markup());
    EXPECT_EQ(PlayerData::FoodBaseLevelTime.ToString(), Shown(info.food_base_level_time_stamp()));
    EXPECT_EQ(PlayerData::WoodBaseLevel, info.wood_base_level());
    EXPECT_EQ(PlayerData::WoodBaseLevelMarkup, info.wood_base_level_markup());
    EXPECT_EQ(PlayerData::WoodBaseLevelTime.ToString(), Shown(info.wood_base_level_time_stamp()));
    EXPECT_EQ(PlayerData::MonsterTowerLevel, info.monster_tower_level());
    EXPECT_EQ(PlayerData::MonsterTowerMarkup, info.monster_tower_level_markup());
    EXPECT_EQ(PlayerData::MonsterTowerLevelTime.ToString(), Shown(info.monster_tower_level_time_stamp()));
    EXPECT_EQ(PlayerData::GuideStep, info.guide_step());
    EXPECT_EQ(PlayerData::MonsterTowerGuide, info.monster_tower_guide());
    EXPECT_EQ(PlayerData::PVPGuide, info.pvp_guide());
    ASSERT_EQ(PlayerSystem::EmbattleTowerDatas.size(), static_cast<size_t>(info.embattle_tower_size()));
    for (int i = 0; i < info.embattle_tower_size(); ++i) {
      const auto& want = info.embattle_tower(i);
      // Entries are paired by position, so the client has to keep the server's order as well as
      // its contents.
      const auto& got = *PlayerSystem::EmbattleTowerDatas[static_cast<size_t>(i)];
      EXPECT_EQ(got.TowerId, want.tower_id());
      EXPECT_EQ(got.TowerIndex, want.tower_index());
      EXPECT_EQ(static_cast<int>(got.Direction), want.direction());
      EXPECT_EQ(got.PositionX, static_cast<float>(want.position_x()));
      EXPECT_EQ(got.PositionY, static_cast<float>(want.position_y()));
    }

    const auto towers = game->GetStore().Read([&](sqlite3* db) { return devserver::TowerInfo(db, account); });
    ASSERT_EQ(PlayerSystem::TowerDatas.size(), static_cast<size_t>(towers.tower_size()));
    for (int i = 0; i < towers.tower_size(); ++i) {
      const auto& want = towers.tower(i);
      const auto& got = *PlayerSystem::TowerDatas[static_cast<size_t>(i)];
      EXPECT_EQ(got.TowerId, want.tower_id());
      EXPECT_EQ(got.TowerLevel, want.tower_level());
      EXPECT_EQ(got.TowerLevelMarkup, want.tower_level_markup());
      EXPECT_EQ(got.TowerLevelTime.ToString(), Shown(want.tower_level_time_stamp()));
      EXPECT_EQ(got.Reference, GlobalConfig::GetTowerReference(want.tower_id(), want.tower_level()));
      // Needed beside the comparison above, which would also hold if both lookups had found
      // nothing.
      EXPECT_TRUE(got.Reference);
      // The server's tower entry is not consulted for a direction; after a login an owned tower
      // has none, while the placed ones carry theirs in the layout.
      EXPECT_EQ(got.Direction, Define::Direction::None);
    }

    const auto monsters = game->GetStore().Read([&](sqlite3* db) { return devserver::MonsterInfo(db, account); });
    ASSERT_EQ(MonsterSystem::PVPMonsterDatas.size(), static_cast<size_t>(monsters.monster_size()));
    for (int i = 0; i < monsters.monster_size(); ++i) {
      const auto& want = monsters.monster(i);
      const auto& got = *MonsterSystem::PVPMonsterDatas[static_cast<size_t>(i)];
      EXPECT_EQ(got.MonsterId, want.monster_id());
      EXPECT_EQ(got.MonsterCount, want.monster_count());
      EXPECT_EQ(got.MonsterTrainCount, want.monster_train_count());
      EXPECT_EQ(got.MonsterTrainMarkup, want.monster_train_markup());
      EXPECT_EQ(got.MonsterTrainTime.ToString(), Shown(want.monster_train_time_stamp()));
      EXPECT_EQ(got.Reference, GlobalConfig::GetPVPMonsterReference(want.monster_id()));
    }

    // The level list: every level of the wave table once, with the server's stars.
    const auto customs = game->GetStore().Read([&](sqlite3* db) { return devserver::CustomInfo(db, account); });
    // An empty list would make the loop below pass without checking a single level.
    ASSERT_FALSE(PlayerSystem::CustomDatas.empty());
    for (const auto& c : PlayerSystem::CustomDatas) {
      // A level the server does not list must show no stars. With the seeded rows, level 1 expects
      // 3 and level 2 expects 1.
      int star = 0;
      for (const auto& s : customs.custom())
        if (s.custom() == c->Custom) star = s.star();
      EXPECT_EQ(c->Star, star) << "level " << c->Custom;
      // Ten levels make a chapter: level 10 gives 9 / 10 + 1 = 1, and level 11 gives 10 / 10 + 1 =
      // 2.
      EXPECT_EQ(c->Chapter, (c->Custom - 1) / 10 + 1) << "level " << c->Custom;
    }
    // The other direction: the loop above walks the client's levels only, so this one asks that
    // each level the server lists falls in a chapter the client has levels for.
    for (const auto& s : customs.custom())
      EXPECT_EQ(PlayerSystem::GetCustomDatas((s.custom() - 1) / 10 + 1).empty(), false) << s.custom();

    const auto rewards = game->GetStore().Read(
        [&](sqlite3* db) { return devserver::ChapterRewardInfo(db, game->GetTables(), account); });
    ASSERT_EQ(PlayerSystem::ChapterRewardDatas.size(), static_cast<size_t>(rewards.chapter_reward_size()));
    for (int i = 0; i < rewards.chapter_reward_size(); ++i) {
      EXPECT_EQ(PlayerSystem::ChapterRewardDatas[static_cast<size_t>(i)]->Chapter, rewards.chapter_reward(i).chapter());
      EXPECT_EQ(PlayerSystem::ChapterRewardDatas[static_cast<size_t>(i)]->Reward, rewards.chapter_reward(i).reward());
    }

    const auto log = game->GetStore().Read([&](sqlite3* db) { return devserver::ChallengedInfo(db, account); });
    // Each attack is compared with its nested lists, whose sizes are asserted first for the same
    // reason as the outer ones.
    ASSERT_EQ(PlayerSystem::ChallengedDatas.size(), static_cast<size_t>(log.challenged_size()));
    for (int i = 0; i < log.challenged_size(); ++i) {
      const auto& want = log.challenged(i);
      const auto& got = *PlayerSystem::ChallengedDatas[static_cast<size_t>(i)];
      EXPECT_EQ(got.ChallengeAccount, want.challenge_account());
      EXPECT_EQ(got.ChallengedAccount, want.challenged_account());
      EXPECT_EQ(got.Gold, want.gold());
      EXPECT_EQ(got.Food, want.food());
      EXPECT_EQ(got.Wood, want.wood());
      ASSERT_EQ(got.ChallengeMonsters.size(), static_cast<size_t>(want.challenge_monster_size()));
      for (int k = 0; k < want.challenge_monster_size(); ++k) {
        EXPECT_EQ(got.ChallengeMonsters[static_cast<size_t>(k)]->MonsterId, want.challenge_monster(k).monster_id());
        EXPECT_EQ(got.ChallengeMonsters[static_cast<size_t>(k)]->MonsterCount, want.challenge_monster(k).monster_count());
      }
      ASSERT_EQ(got.ChallengedTowers.size(), static_cast<size_t>(want.challenged_tower_size()));
      for (int k = 0; k < want.challenged_tower_size(); ++k) {
        EXPECT_EQ(got.ChallengedTowers[static_cast<size_t>(k)]->TowerId, want.challenged_tower(k).tower_id());
        EXPECT_EQ(got.ChallengedTowers[static_cast<size_t>(k)]->TowerLevel, want.challenged_tower(k).tower_level());
      }
      ASSERT_EQ(got.ChallengedEmbattleTowers.size(), static_cast<size_t>(want.challenged_embattle_tower_size()));
      for (int k = 0; k < want.challenged_embattle_tower_size(); ++k)
        EXPECT_EQ(got.ChallengedEmbattleTowers[static_cast<size_t>(k)]->PositionX,
                  static_cast<float>(want.challenged_embattle_tower(k).position_x()));
      EXPECT_EQ(got.DateTime.ToString(), Shown(want.time_stamp()));
      EXPECT_EQ(got.Success, want.success());
    }
  }

  // Borrowed from the singleton, not owned by the fixture.
  ServerTime* clock = nullptr;
  std::unique_ptr<playertest::EventRecorder> events;
};

TEST_F(LoginE2E, ANewAccountsLoginFillsEveryRecordWithTheServersState) {
  Register("alice");
  Login("alice");
  // Exactly one of each: a reply or push handled twice would leave equal records and show only
  // here.
  EXPECT_EQ(Count("Login"), 1);
  EXPECT_EQ(Count("PlayerInfo"), 1);
  ExpectRecordsEqualTheServer(AccountId("alice"));
  EXPECT_EQ(PlayerData::GuideStep, 0);  // a new account starts the tutorial
  // Two empty lists would also count as equal, so the comparison above needs this to mean anything
  // for towers.
  EXPECT_FALSE(PlayerSystem::TowerDatas.empty());
  // The clock took the server's time from the envelopes and ticks on from it.
  const double ahead = (clock->DateTime - DateTime::FromUnixMilliseconds(kServerNow)).TotalSeconds();
  // The server's clock stands still, so the difference is just what the client has ticked since
  // the login: never negative, and well under a minute.
  EXPECT_GE(ahead, 0);
  EXPECT_LT(ahead, 60);
  // The client's clock moves in steps of 100 ms, so 300 ms ahead leaves 0, while a start from any
  // other instant would normally leave a remainder.
  EXPECT_EQ((clock->DateTime.UnixMilliseconds() - kServerNow) % 100, 0);
}

TEST_F(LoginE2E, ARicherAccountAndASecondLoginLeaveOneCopyOfEverything) {
  Register("alice");
  Register("bob");
  RichState(AccountId("alice"), AccountId("bob"));
  Login("alice");
  ExpectRecordsEqualTheServer(AccountId("alice"));
  // Literal values prove that the seeding took effect. The comparison with the server alone would
  // also pass if the updates had matched no row.
  EXPECT_EQ(PlayerData::Gold, 4321);
  EXPECT_TRUE(PlayerData::GoldBaseLevelMarkup);
  EXPECT_EQ(PlayerSystem::EmbattleTowerDatas.size(), 2u);
  ASSERT_EQ(PlayerSystem::ChallengedDatas.size(), 1u);
  EXPECT_EQ(PlayerSystem::GetChapterReward(1), 2);
  EXPECT_EQ(PlayerSystem::CustomDatas[0]->Star, 3);

  // Another account in between, then alice again: each push replaced its whole list.
  Login("bob");
  ExpectRecordsEqualTheServer(AccountId("bob"));
  // Bob has no layout, so alice's two placed towers must be gone, not merely followed by nothing
  // new.
  EXPECT_TRUE(PlayerSystem::EmbattleTowerDatas.empty());
  Login("alice");
  ExpectRecordsEqualTheServer(AccountId("alice"));
  // Lists that were appended to instead of replaced would now hold 4 placed towers and 2 attacks.
  EXPECT_EQ(PlayerSystem::EmbattleTowerDatas.size(), 2u);
  EXPECT_EQ(PlayerSystem::ChallengedDatas.size(), 1u);
}

}  // namespace
