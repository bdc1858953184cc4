// PVE levels played from the HUD against the local server: the reference layout placed by
// dragging towers from the tower list, saved on the server, the wave started, the level won with
// three stars and the result confirmed with the stars and rewards the server sent; and a level
// lost with no towers, shown and never reported.
#include "battle_fixture.h"

namespace {

using e2etest::kSecond;

class PveBattle : public e2etest::WholeBattle {
 protected:
  // Level `level` is open and current.
  void OpenLevel(int level) {
    Sql("UPDATE accounts SET custom = " + std::to_string(level) + " WHERE id = " + std::to_string(AccountId(account)));
    ASSERT_NO_FATAL_FAILURE(Relogin());
    PlayerData::CurrentCustom = level;
    PlayerSystem::OnChangeCustom();
  }
  int ServerStars(int level) {
    const int64_t id = AccountId(account);
    return static_cast<int>(game->GetStore().Read([&](sqlite3* db) {
      devserver::Statement s(db, "SELECT star FROM customs WHERE account_id = ? AND custom = ?");
      s.Bind(1, id).Bind(2, level);
      return s.Step() ? s.Int(0) : int64_t{0};
    }));
  }
  int64_t ServerGold() {
    const int64_t id = AccountId(account);
    return game->GetStore().Read([&](sqlite3* db) {
      devserver::Statement s(db, "SELECT gold FROM accounts WHERE id = ?");
      s.Bind(1, id);
      return s.Step() ? s.Int(0) : int64_t{-1};
    });
  }
  // Taps the wave start and plays until the result screen shows (at most `seconds`).
  void PlayLevel(double seconds) {
    ASSERT_NO_FATAL_FAILURE(TapAndWait("WaveStartButton"));
    ASSERT_TRUE(BattleSystem::IsStartGame);
    ASSERT_TRUE(PlayUntil([this] { return Result() != nullptr && Idle(); }, seconds))
        << "no result after " << seconds << " s: wave " << World()->wave << "/" << World()->maxWave << ", "
        << MonsterSystem::Monsters.size() << " monsters, base " << PlayerData::MainBaseHp;
    Frames(kSecond / 2);  // the reply's toasts and the result's own sounds
  }
};

TEST_F(PveBattle, GoodLayoutDraggedFromTheListWinsLevelOneWithThreeStars) {
  const battlesim::Layout good = Balance("good.txt");
  ASSERT_FALSE(good.towers.empty());
  ASSERT_NO_FATAL_FAILURE(EnterWith(good));
  ASSERT_NO_FATAL_FAILURE(OpenLevel(1));
  ASSERT_NO_FATAL_FAILURE(PlaceFromTheList(good, "e2e_drag"));
  EXPECT_EQ(Board(), Placed(good));
  EXPECT_EQ(ServerLayout(), Placed(good)) << "the layout saved on the server when the placement mode ended";
  ExpectEveryCellInTheGrid();

  std::shared_ptr<const proto::S2CPVESettlement> reply;
  PlayerSystem::EventRefreshPVESettlement.Subscribe(this, [&](auto s) { reply = s; });
  const int saves = Received(ProtoID::C2SKeepEmbattle);
  ASSERT_NO_FATAL_FAILURE(PlayLevel(600));
  PlayerSystem::EventRefreshPVESettlement.UnsubscribeOwner(this);
  EXPECT_EQ(Received(ProtoID::C2SKeepEmbattle), saves + 1) << "the wave start saves the layout too";
  EXPECT_EQ(ServerLayout(), Placed(good));

  // The battle: every wave out, no walker left, the base whole.
  EXPECT_GT(World()->wave, World()->maxWave);
  EXPECT_EQ(PlayerData::MainBaseHp, BattlePanel::MainBaseFullHp(PlayerData::CurrentMainBaseLevel));
  EXPECT_EQ(Received(ProtoID::C2SPVESettlement), 1) << "one report";
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->success());
  EXPECT_EQ(reply->current_custom(), 1);
  EXPECT_EQ(reply->star(), 3);
  EXPECT_EQ(ServerStars(1), 3);
  EXPECT_EQ(PlayerData::Custom, 2) << "level 2 opened";

  // The result screen: victory, three lit stars, the slots as the reply has them.
  SettlementPanel* p = Result();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(p->isVictory);
  EXPECT_EQ(p->battleType, Define::Battle::PVE);
  EXPECT_EQ(StarNames(p), (std::vector<std::string>{"smallstar", "bigstar", "smallstar"}));
  EXPECT_EQ(SpriteOf(p->banner), "victorybanner");
  EXPECT_EQ(Rewards(p), RewardsOf(*reply));
  EXPECT_FALSE(Rewards(p).empty()) << "level 1 pays something";
  EXPECT_FALSE(p->monsters->ActiveInHierarchy());
  // The last kill's drop is asked for a second after it, so its reply may come after the
  // settlement's: the totals are the server's once every request is answered.
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_GE(PlayerData::Gold, reply->gold());
  EXPECT_EQ(PlayerData::Gold, ServerGold()) << "the totals as the server sent them";
  EXPECT_FALSE(SavePng("e2e_pve_victory").empty());

  ASSERT_NO_FATAL_FAILURE(ConfirmAndGoHome(Define::Door::PVESettlement));
  EXPECT_EQ(Board(), Placed(good)) << "the player's own layout rebuilt behind the door";
  ExpectEveryCellInTheGrid();
}

// Every level is lost without towers (content/balance/README.md), the first one too.
constexpr int kLostLevel = 1;

TEST_F(PveBattle, NoTowersLoseALevelAndNothingIsReported) {
  const battlesim::Layout none = Balance("none.txt");
  ASSERT_TRUE(none.towers.empty());
  ASSERT_NO_FATAL_FAILURE(EnterWith(none));
  ASSERT_NO_FATAL_FAILURE(OpenLevel(kLostLevel));
  EXPECT_TRUE(Board().empty());
  ASSERT_NO_FATAL_FAILURE(PlayLevel(600));

  EXPECT_LE(PlayerData::MainBaseHp, 0);
  SettlementPanel* p = Result();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->isVictory);
  EXPECT_EQ(StarNames(p), (std::vector<std::string>{"smallblackstar", "bigblackstar", "smallblackstar"}));
  EXPECT_EQ(SpriteOf(p->banner), "failbanner");
  EXPECT_TRUE(Rewards(p).empty());
  EXPECT_EQ(Received(ProtoID::C2SPVESettlement), 0) << "a defeat is never reported";
  EXPECT_EQ(ServerStars(kLostLevel), 0);
  EXPECT_FALSE(SavePng("e2e_pve_defeat").empty());
  // The board froze with the result: nothing moves on it any more.
  std::vector<engine::Vec3> where;
  for (const auto& r : MonsterSystem::Monsters)
    if (Monster* m = r.Get()) where.push_back(m->GetNode()->LocalPosition());
  Frames(kSecond);
  std::size_t i = 0;
  for (const auto& r : MonsterSystem::Monsters)
    if (Monster* m = r.Get(); m && i < where.size()) {
      EXPECT_EQ(m->GetNode()->LocalPosition().x, where[i++].x);
    }

  ASSERT_NO_FATAL_FAILURE(ConfirmAndGoHome(Define::Door::PVESettlement));
  EXPECT_EQ(Received(ProtoID::C2SPVESettlement), 0);
  EXPECT_EQ(PlayerData::MainBaseHp, BattlePanel::MainBaseFullHp(PlayerData::MainBaseLevel)) << "the base whole again";
}

}  // namespace
