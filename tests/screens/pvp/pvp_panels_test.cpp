// The PVP entry screen and the attack log shown directly, with the records filled by hand:
// trophy and ranking texts, the launch queue emptied by the matching button, the match's door
// and delayed board change, the PVP tutorial steps, and the log rows by side and outcome; a
// capture of each for a look by eye.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "engine/ui/graphic.h"
#include "framework/core/singleton.h"
#include "player/server_time.h"
#include "screens/pvp/challenged_info_panel.h"
#include "screens/pvp/plunder_panel.h"
#include "support/player_state.h"
#include "support/screen_art.h"

namespace {

using L = Define::UILayer;
// Ends with a slash so that a row index and a child name can be appended: row 2's result is kRows
// + "2/End".
constexpr const char* kRows = "Canvas/UI/ChallengedInfoPanel/Challengeds/ScrollView/Viewport/Content/";
const engine::Color kGreen{0, 1, 0, 1};
const engine::Color kRed{1, 0, 0, 1};

// Panels run here without a server: tests write the static player and battle state themselves,
// raise events by hand and read the outcome from node texts, pixels and calls.log. The hooks and
// battle events set up below write to that one log, so both the number of calls and their order
// can be checked.
class PvpScreens : public screentest::ArtWorld {
 protected:
  void SetUp() override {
    ArtWorld::SetUp();
    playertest::ResetPlayerState();
    MonsterSystem::PVPMonsters.clear();
    MonsterSystem::DeadMonsterDatas.clear();
    // Subscribed with this as owner, the key TearDown uses to unsubscribe. The lambdas capture the
    // fixture, so they must be gone before it is.
    BattleSystem::EventClearTowers.Subscribe(this, [this] { calls.log.push_back("clear-towers"); });
    BattleSystem::EventInitPVPTowers.Subscribe(this, [this] { calls.log.push_back("pvp-towers"); });
    // Logs "guide:<type number>:<node name>", with "none" for a null target, so a hint without a
    // target can be told from one at the button.
    Hooks::ShowGuidePanelAt = [this](Define::GuideType g, engine::Node* n) {
      calls.log.push_back("guide:" + std::to_string(static_cast<int>(g)) + ":" + (n ? n->Name() : "none"));
    };
    Hooks::CloseGuidePanel = [this] { calls.log.push_back("close-guide"); };
    // A fixed moment, also given to the server clock. Entries are stamped as offsets from it, so
    // the expected ages do not depend on the day the test runs.
    now = DateTime::FromParts(2026, 5, 1, 12, 0, 0);
    Singleton<ServerTime>::Instance()->DateTime = now;
  }
  // The hooks, queues and player state are static and outlive the fixture. They are reset before
  // the base class is torn down, or the next test would start with this one's records and with
  // hooks into a dead object.
  void TearDown() override {
    BattleSystem::EventClearTowers.UnsubscribeOwner(this);
    BattleSystem::EventInitPVPTowers.UnsubscribeOwner(this);
    Hooks::ShowGuidePanelAt = nullptr;
    Hooks::CloseGuidePanel = nullptr;
    MonsterSystem::PVPMonsters.clear();
    MonsterSystem::DeadMonsterDatas.clear();
    playertest::ResetPlayerState();
    ArtWorld::TearDown();
  }
  // The attacker comes first, and success is meant from the attacker's side: a true entry is a
  // defeat for the defender.
  static std::shared_ptr<ChallengedData> Entry(std::string attacker, std::string defender, bool success, int gold,
                                               int food, int wood, DateTime at) {
    auto d = std::make_shared<ChallengedData>();
    d->ChallengeAccount = std::move(attacker);
    d->ChallengedAccount = std::move(defender);
    d->Success = success;
    d->Gold = gold;
    d->Food = food;
    d->Wood = wood;
    d->DateTime = at;
    return d;
  }
  // Null when the node is missing or has no Text component.
  engine::ui::Text* TextAt(const std::string& path) {
    engine::Node* n = Driver().Find(path);
    return n ? n->GetComponent<engine::ui::Text>() : nullptr;
  }
  DateTime now;
};

TEST_F(PvpScreens, EntryShowsTrophiesAndRanking) {
  PlayerData::Trophy = 240;
  // Zero means unranked: the ranking text is then empty instead of showing a 0.
  PlayerData::Ranking = 0;
  auto* p = UIManager::ShowPanel<PlunderPanel>(L::UI);
  ASSERT_NE(p, nullptr);
  Frames(1);
  EXPECT_EQ(Driver().TextOf("Canvas/UI/PlunderPanel/Title"), "掠夺");
  EXPECT_EQ(Driver().TextOf("Canvas/UI/PlunderPanel/SubTitleFrame/PillagePage/Text"), "掠夺");
  EXPECT_EQ(Driver().TextOf("Canvas/UI/PlunderPanel/Trophy/Text"), "奖杯：240");
  EXPECT_EQ(Driver().TextOf("Canvas/UI/PlunderPanel/Ranking/Text"), "");
  auto* gold = Driver().Find("Canvas/UI/PlunderPanel/Gold")->GetComponent<engine::ui::Image>();
  ASSERT_NE(gold->GetSprite(), nullptr);
  EXPECT_EQ(gold->GetSprite()->name, "gold");
  EXPECT_EQ(calls.Count("guide:2:MatchingButton"), 0) << "tutorial at its first step";

  // The panel is still open, so this also checks that showing it again rewrites its texts; they
  // are read without a frame in between.
  PlayerData::Ranking = 12;
  UIManager::ShowPanel<PlunderPanel>(L::UI);
  EXPECT_EQ(Driver().TextOf("Canvas/UI/PlunderPanel/Ranking/Text"), "排名：12");
  Shot("pvp_entry.png");
  // The matching button is drawn orange with a dark edge; the trophy is gold.
  auto [bx, by] = Centre(Driver().Find("Canvas/UI/PlunderPanel/MatchingButton"));
  // Taken away from the button's centre. High red with low blue accepts a range of orange shades,
  // so small changes to the art still pass.
  const auto face = At(bx + 70, by - 20);
  EXPECT_GT(face.r, 200) << face;
  EXPECT_LT(face.b, 120) << face;
  auto [tx, ty] = Centre(Driver().Find("Canvas/UI/PlunderPanel/Trophy/Icon"));
  const auto cup = At(tx - 6, ty - 8);
  EXPECT_GT(cup.r, 180) << cup;
  EXPECT_LT(cup.b, 110) << cup;
}

TEST_F(PvpScreens, MatchingEmptiesTheLaunchQueueEvenWithoutAnAnswer) {
  MonsterSystem::PVPMonsters.push_back(std::make_shared<PVPMonsterData>());
  MonsterSystem::PVPMonsters.push_back(std::make_shared<PVPMonsterData>());
  UIManager::ShowPanel<PlunderPanel>(L::UI);
  Frames(1);
  // No reply is simulated, so the queue has to be emptied by the press itself. The thirty frames
  // leave time for the button's press effect.
  Tap(Driver().Find("Canvas/UI/PlunderPanel/MatchingButton"));
  Frames(30);
  EXPECT_TRUE(MonsterSystem::PVPMonsters.empty());
}

TEST_F(PvpScreens, AMatchClosesTheDoorAndChangesTheBoardOneSecondLater) {
  PlayerData::PVPGuide = false;
  PlayerData::PVPGuideStep = Define::PVPGuideStep::Matching;
  // Something for the match to clear; with an empty list the check after the event would prove
  // nothing.
  MonsterSystem::DeadMonsterDatas.push_back(std::make_shared<DeadMonsterData>());
  auto* p = UIManager::ShowPanel<PlunderPanel>(L::UI);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(calls.Count("guide:2:MatchingButton"), 1) << "the hint points at the matching button";

  // Stands in for the server's answer. The checks up to the first time step run without a frame,
  // so the door, the cleared list and the tutorial step must change inside the event itself.
  PlayerSystem::EventMatching.Raise();
  EXPECT_TRUE(MonsterSystem::DeadMonsterDatas.empty());
  EXPECT_EQ(calls.Count("door:0"), 1);
  EXPECT_EQ(PlayerData::PVPGuideStep, Define::PVPGuideStep::ChallengeStart);
  EXPECT_EQ(calls.Count("close-guide"), 1);
  // The two steps bracket the one-second delay: nothing at 0.9 s, both board events by 1.1 s.
  Driver().StepSeconds(0.9);
  EXPECT_EQ(calls.Count("clear-towers"), 0);
  Driver().StepSeconds(0.2);
  ASSERT_EQ(calls.Count("clear-towers"), 1);
  ASSERT_EQ(calls.Count("pvp-towers"), 1);
  // Other calls share the log, so the two board events are filtered out before their order is
  // compared.
  std::vector<std::string> order;
  for (const auto& l : calls.log)
    if (l == "clear-towers" || l == "pvp-towers") order.push_back(l);
  EXPECT_EQ(order, (std::vector<std::string>{"clear-towers", "pvp-towers"}));

  // Without its target the hint is skipped.
  PlayerData::PVPGuideStep = Define::PVPGuideStep::Matching;
  // The pointer is kept aside to be put back after the check. The log is cumulative, so the count
  // staying at 1 means that reopening added no hint.
  engine::Node* button = p->matchingButton;
  p->matchingButton = nullptr;
  UIManager::ShowPanel<PlunderPanel>(L::UI);
  EXPECT_EQ(calls.Count("guide:2:MatchingButton"), 1);
  EXPECT_EQ(calls.Count("guide:2:none"), 0);
  p->matchingButton = button;
  // Set by hand because the lines above moved the tutorial back to the matching step.
  PlayerData::PVPGuideStep = Define::PVPGuideStep::ChallengeStart;

  // Once the tutorial is past the matching step, a match leaves it alone.
  PlayerSystem::EventMatching.Raise();
  EXPECT_EQ(PlayerData::PVPGuideStep, Define::PVPGuideStep::ChallengeStart);
  EXPECT_EQ(calls.Count("close-guide"), 1);
}

TEST_F(PvpScreens, AttackLogRowsBySideAndOutcome) {
  // The side of each row comes from comparing this name with the entry's attacker and defender.
  PlayerSystem::Account = "hero";
  // All four pairs of side and outcome, one each; entry i is expected in row i.
  PlayerSystem::ChallengedDatas = {
      Entry("hero", "castle", true, 1500, 0, 20, now.AddSeconds(-59.5)),
      Entry("hero", "fortress-of-the-northern-mountains-42", false, 900, 800, 700, now.AddSeconds(-3600)),
      Entry("raider", "hero", true, 1234567, 30, 40, now.AddSeconds(-7322)),
      Entry("thief", "hero", false, 100, 100, 100, now.AddSeconds(-10)),
  };
  auto* p = UIManager::ShowPanel<ChallengedInfoPanel>(L::UI);
  ASSERT_NE(p, nullptr);
  Frames(2);
  EXPECT_EQ(Driver().TextOf("Canvas/UI/ChallengedInfoPanel/Title"), "战斗记录");
  // A won attack shows gains with a plus, even "+0"; a successful raid on the hero shows losses
  // with a minus; a failed raid shows a plain "0" whatever amounts it carries. 1500 stays whole
  // while 1234567 is rounded to 1235K. Ages are one second up: 7322 s ago becomes 7323 s, or
  // 02:02:03.
  struct Want {
    const char* type;
    engine::Color typeColour;
    const char* end;
    engine::Color endColour;
    const char* account;
    const char* gold;
    const char* food;
    const char* wood;
    const char* time;
  } want[] = {
      {"进攻", kGreen, "胜利", kGreen, "castle", "+1500", "+0", "+20", "00:01:00 前"},
      {"进攻", kGreen, "失败", kRed, "fortress-of-the-northern-mountains-42", "0", "0", "0", "01:00:01 前"},
      {"防守", kRed, "失败", kRed, "raider", "-1235K", "-30", "-40", "02:02:03 前"},
      {"防守", kRed, "胜利", kGreen, "thief", "0", "0", "0", "00:00:11 前"},
  };
  for (int i = 0; i < 4; ++i) {
    const std::string row = kRows + std::to_string(i) + "/";
    SCOPED_TRACE(row);
    EXPECT_EQ(Driver().TextOf(row + "Type"), want[i].type);
    EXPECT_EQ(TextAt(row + "Type")->GetColor(), want[i].typeColour);
    EXPECT_EQ(Driver().TextOf(row + "End"), want[i].end);
    EXPECT_EQ(TextAt(row + "End")->GetColor(), want[i].endColour);
    EXPECT_EQ(Driver().TextOf(row + "Account"), want[i].account);
    EXPECT_EQ(Driver().TextOf(row + "Gold/Text"), want[i].gold);
    EXPECT_EQ(Driver().TextOf(row + "Food/Text"), want[i].food);
    EXPECT_EQ(Driver().TextOf(row + "Wood/Text"), want[i].wood);
    EXPECT_EQ(Driver().TextOf(row + "Time"), want[i].time);
    EXPECT_EQ(Driver().TextOf(row + "ReviewButton/Text"), "查看");
  }
  Shot("pvp_attack_log.png");
  // The first row's result reads green, the third's red.
  auto [gx, gy] = Centre(Driver().Find(std::string(kRows) + "0/End"));
  auto [rx, ry] = Centre(Driver().Find(std::string(kRows) + "2/End"));
  // Letters cover just part of their box, so a 61 by 21 pixel area around each centre is searched
  // for one clearly coloured pixel instead of trusting the centre itself.
  bool green = false, red = false;
  for (int dx = -30; dx <= 30 && !(green && red); ++dx)
    for (int dy = -10; dy <= 10; ++dy) {
      const auto g = At(gx + dx, gy + dy), r = At(rx + dx, ry + dy);
      green = green || (g.g > 200 && g.r < 80 && g.b < 80);
      red = red || (r.r > 200 && r.g < 80 && r.b < 80);
    }
  EXPECT_TRUE(green);
  EXPECT_TRUE(red);

  // Shown again with fewer entries: rows are reused, written whole, and the rest hidden. An
  // entry of two other accounts keeps nothing of the attack the row showed before; one stamped
  // after the clock is 0 s old.
  const auto rows = p->challengeds;
  PlayerSystem::ChallengedDatas = {Entry("a", "b", true, 5, 5, 5, now.AddSeconds(30))};
  UIManager::ShowPanel<ChallengedInfoPanel>(L::UI);
  // Compared with the copy taken before: the same four row objects, none added or dropped although
  // one entry is left.
  EXPECT_EQ(p->challengeds, rows);
  const std::string row = std::string(kRows) + "0/";
  EXPECT_EQ(Driver().TextOf(row + "Time"), "00:00:00 前");
  EXPECT_EQ(Driver().TextOf(row + "Type"), "");
  EXPECT_EQ(Driver().TextOf(row + "End"), "");
  EXPECT_EQ(Driver().TextOf(row + "Account"), "");
  EXPECT_EQ(Driver().TextOf(row + "Gold/Text"), "");
  EXPECT_EQ(Driver().TextOf(row + "ReviewButton/Text"), "查看");
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(rows[i]->node().ActiveSelf()) << i;
  Tap(Driver().Find("Canvas/UI/ChallengedInfoPanel/CloseButton"));
  Frames(30);
  // The panel is still read after closing, so this relies on it being hidden and not destroyed.
  EXPECT_FALSE(p->node().ActiveSelf());
}

// Needs no fixture: the age is worked out from the two times passed in.
TEST(AttackLogAge, WholeSecondsPlusOneAndNeverNegative) {
  const DateTime at = DateTime::FromParts(2026, 1, 1);
  // The fraction is cut toward zero before the one is added: 59.5 gives 59 + 1 = 60, and -0.5
  // gives 0 + 1 = 1. At -2 the sum is -1, which is raised to 0.
  struct Case {
    double ago;
    int seconds;
  } cases[] = {{0, 1}, {0.4, 1}, {59.5, 60}, {3600, 3601}, {-0.5, 1}, {-2, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(ChallengedInfoListItem::AgeSeconds(at.AddSeconds(c.ago), at), c.seconds) << c.ago;
  // An int of seconds holds about 68 years, so an age of many centuries must stop at the maximum
  // instead of wrapping to a negative number.
  EXPECT_EQ(ChallengedInfoListItem::AgeSeconds(DateTime::FromParts(9999, 1, 1), DateTime()),
            std::numeric_limits<int>::max());
}

}  // namespace
