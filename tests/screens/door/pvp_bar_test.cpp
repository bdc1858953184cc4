// The PVP bar in the real game scene: a raid matched from the PVE home base through the door,
// then taps and holds on the bar's rows queue monsters from the stock for launch, the counts
// going down, an empty kind and taps before the attack refused.
#include "battle/hubs/monster_system.h"
#include "screens/door/door_panel.h"
#include "screens/hud/hud_fixture.h"
#include "screens/hud/pvp_monster_list_item.h"
#include "screens/pvp/plunder_panel.h"

namespace {

constexpr int kSecond = 64;  // the HUD fixture's 1/64 s step

class PvpBar : public hudtest::Hud {
 protected:
  // An opponent with one tower, then an attacker with `stock` of each trained kind in the game
  // scene, matched through the PVP entry screen; the door shuts, the opponent's board is built
  // behind it and it opens on the attack view.
  void Raid(int stock) {
    ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
    const std::string oid = std::to_string(AccountId(account));
    int one = 0;
    for (const auto& t : PlayerSystem::TowerDatas)
      if (t && t->Reference && t->Reference->box_type() == 1) one = t->TowerId;
    ASSERT_NE(one, 0);
    Sql("INSERT INTO embattle (account_id, position, tower_id, tower_index, direction, x, y) VALUES (" + oid +
        ", 0, " + std::to_string(one) + ", 0, 1, 200, 0)");
    ASSERT_NO_FATAL_FAILURE(Enter());
    Sql("UPDATE monsters SET count = " + std::to_string(stock) + " WHERE account_id = " +
        std::to_string(AccountId(account)));
    ASSERT_NO_FATAL_FAILURE(Relogin());
    UIManager::ShowPanel<PlunderPanel>();
    Frames(2);  // laid out before the tap finds the button
    ASSERT_NO_FATAL_FAILURE(Tap("Canvas/UI/PlunderPanel/MatchingButton"));
    ASSERT_TRUE(RunUntil([] { return BattleSystem::Battle == Define::Battle::PVP && Idle(); }, 30))
        << "no match; requests: " << Received(ProtoID::C2SMatching) << " " << Drive().LastError();
    door = UIManager::GetPanel<DoorPanel>(Define::UILayer::Top);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->door, Define::Door::Plunder);
    Frames(4 * kSecond);  // shut, rebuilt, open again
    EXPECT_FLOAT_EQ(door->left->LocalPosition().x, DoorPanel::kLeftOpenX);
    ASSERT_TRUE(Shown("ChallengeStartButton"));
    for (const auto& d : MonsterSystem::PVPMonsterDatas) stocked += d && d->MonsterCount > 0;
    ASSERT_GE(stocked, 2) << "two trained kinds at least";
  }
  PVPMonsterListItem* Row(int i) { return hud->pvpMonsterList.at(i); }
  std::string RowPath(int i) { return std::string(hudtest::kHud) + "/PVPMonsters/ScrollView/Viewport/Content/" + Row(i)->GetNode()->Name(); }
  std::string CountText(int i) { return Row(i)->countText->GetText(); }
  void TapRow(int i) {
    ASSERT_NO_FATAL_FAILURE(Tap(RowPath(i)));
    Frames(kSecond / 2);  // the press effect runs the action 0.3 s later
  }
  int Queued(const PVPMonsterListItem* row) const {
    int n = 0;
    for (const auto& q : MonsterSystem::PVPMonsters) n += q == row->pvpMonsterData;
    return n;
  }

  DoorPanel* door = nullptr;
  int stocked = 0;
};

TEST_F(PvpBar, TapsQueueMonstersFromTheStockUntilTheKindIsEmpty) {
  ASSERT_NO_FATAL_FAILURE(Raid(2));
  ASSERT_GE(hud->pvpMonsterList.size(), 2u);
  EXPECT_EQ(CountText(0), "2");
  EXPECT_EQ(Row(0)->count, 2);
  // Before the attack starts a tap queues nothing.
  ASSERT_NO_FATAL_FAILURE(TapRow(0));
  EXPECT_TRUE(MonsterSystem::PVPMonsters.empty());
  EXPECT_EQ(CountText(0), "2");
  ASSERT_FALSE(SavePng("pvp_bar_stock").empty());

  ASSERT_NO_FATAL_FAILURE(TapAndWait("ChallengeStartButton"));
  ASSERT_TRUE(BattleSystem::IsStartGame);
  ASSERT_NO_FATAL_FAILURE(TapRow(0));
  EXPECT_EQ(Row(0)->count, 1);
  EXPECT_EQ(CountText(0), "1");
  ASSERT_NO_FATAL_FAILURE(TapRow(1));
  ASSERT_NO_FATAL_FAILURE(TapRow(0));
  EXPECT_EQ(CountText(0), "0");
  EXPECT_EQ(CountText(1), "1");
  // In tap order, the rows' own records.
  ASSERT_EQ(MonsterSystem::PVPMonsters.size(), 3u);
  EXPECT_EQ(MonsterSystem::PVPMonsters[0], Row(0)->pvpMonsterData);
  EXPECT_EQ(MonsterSystem::PVPMonsters[1], Row(1)->pvpMonsterData);
  EXPECT_EQ(MonsterSystem::PVPMonsters[2], Row(0)->pvpMonsterData);
  // The empty kind refuses.
  ASSERT_NO_FATAL_FAILURE(TapRow(0));
  EXPECT_EQ(CountText(0), "0");
  EXPECT_EQ(Queued(Row(0)), 2);
  EXPECT_EQ(MonsterSystem::PVPMonsters.size(), 3u);
  // The stock itself only changes with the server's result.
  EXPECT_EQ(Row(0)->pvpMonsterData->MonsterCount, 2);
  // The world panel launches them one a second.
  ASSERT_TRUE(RunUntil([] { return MonsterSystem::Monsters.size() >= 3; }, 30));
  ASSERT_FALSE(SavePng("pvp_bar_attack").empty());
}

TEST_F(PvpBar, HoldingARowQueuesOneAfterHalfASecondThenOneEveryTenthUpToItsCount) {
  ASSERT_NO_FATAL_FAILURE(Raid(8));
  ASSERT_NO_FATAL_FAILURE(TapAndWait("ChallengeStartButton"));
  MonsterSystem::PVPMonsters.clear();
  // A release before 0.5 s: nothing from the hold, the click's own monster 0.3 s later.
  ASSERT_TRUE(Drive().Press(RowPath(0))) << Drive().LastError();
  Frames(kSecond / 4);
  EXPECT_EQ(Queued(Row(0)), 0);
  ASSERT_TRUE(Drive().Release(RowPath(0))) << Drive().LastError();
  Frames(kSecond);
  EXPECT_EQ(Queued(Row(0)), 1) << "only the click's";
  // Held: the first at 0.5 s, then one every 0.1 s.
  MonsterSystem::PVPMonsters.clear();
  const int before = Row(1)->count;
  ASSERT_EQ(before, 8);
  ASSERT_TRUE(Drive().Press(RowPath(1))) << Drive().LastError();
  Frames(kSecond / 2 - 2);
  EXPECT_EQ(Queued(Row(1)), 0);
  Frames(4);
  EXPECT_EQ(Queued(Row(1)), 1);
  Frames(kSecond / 5 + 1);  // 0.2 s more
  EXPECT_EQ(Queued(Row(1)), 3);
  // Held on past the row's count: never more than it had.
  Frames(2 * kSecond);
  EXPECT_EQ(Queued(Row(1)), 8);
  EXPECT_EQ(Row(1)->count, 0);
  EXPECT_EQ(CountText(1), "0");
  ASSERT_TRUE(Drive().Release(RowPath(1))) << Drive().LastError();
  Frames(kSecond);
  EXPECT_EQ(Queued(Row(1)), 8);
  // After the release nothing more comes, also for a row with stock left.
  MonsterSystem::PVPMonsters.clear();
  ASSERT_TRUE(Drive().Press(RowPath(0))) << Drive().LastError();
  Frames(kSecond / 2 + kSecond / 10 + 2);  // the first at 0.5 s and one more at 0.6 s
  ASSERT_TRUE(Drive().Release(RowPath(0))) << Drive().LastError();
  const int held = Queued(Row(0));
  EXPECT_EQ(held, 2);
  Frames(kSecond);
  EXPECT_EQ(Queued(Row(0)), held + 1) << "the release's click only";
}

}  // namespace
