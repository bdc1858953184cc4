// The result screen after real battles on the world panel against the local server: a PVE
// victory with the base untouched shows three lit stars and the rewards the server sent; a
// defeat shows dark stars and nothing won; confirm asks the host for the full-screen
// advertisement and takes the player home behind the door.
#include "door_fixture.h"
#include "battle/monster/monster.h"
#include "engine/ui/graphic.h"

namespace {

using doortest::DoorWorld;
using doortest::kSecond;

class ResultScreen : public DoorWorld {
 protected:
  // Starts level 1 and lets its first monster come onto the board.
  void StartLevel() {
    BattleSystem::OnStartGame();
    ASSERT_TRUE(RunUntil([] { return !MonsterSystem::Monsters.empty(); }, 30));
  }
  // The monsters of level 1 gone (as if the towers had shot them) and every wave out: the world
  // panel decides the victory itself and reports it.
  void WinLevel() {
    for (auto& ref : MonsterSystem::Monsters)
      if (Monster* m = ref.Get()) m->IsLadder = true;  // no walker left
    world->wave = world->maxWave + 1;
    world->waveReference = nullptr;
    world->isChangeWave = true;
  }
  static std::string SpriteOf(engine::ui::Image* image) {
    return image && image->GetSprite() ? image->GetSprite()->name : "";
  }
  static bool Shown(engine::Node* n) { return n && n->ActiveInHierarchy(); }
  std::vector<std::string> StarNames(SettlementPanel* p) {
    return {SpriteOf(p->stars[0]), SpriteOf(p->stars[1]), SpriteOf(p->stars[2])};
  }
  // Taps confirm (its action runs 0.3 s later) and follows the door home.
  void ConfirmAndGoHome(SettlementPanel* p, Define::Door expected) {
    host->Clear();
    int closes = 0;
    Define::Door closed = Define::Door::Plunder;
    PlayerSystem::EventCloseDoor.Subscribe(this, [&](Define::Door d) { ++closes, closed = d; });
    ASSERT_NO_FATAL_FAILURE(Tap("Canvas/UI/SettlementPanel/ConfirmButton"));
    Step(kSecond / 2);
    PlayerSystem::EventCloseDoor.UnsubscribeOwner(this);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(closed, expected);
    EXPECT_EQ(HostCalls("onShowInterstitialAD"), 1u) << "the full-screen advertisement asked for once";
    EXPECT_EQ(HostCalls("onShowFullScreenAD"), 0u);
    EXPECT_TRUE(Shown(p->GetNode())) << "the result stays until the door is shut";
    Step(kSecond * 3);
    EXPECT_FALSE(Shown(p->GetNode())) << "closed behind the shut door";
    EXPECT_EQ(CountOf("reset"), 1);
    EXPECT_FALSE(BattleSystem::IsSettlement);
    EXPECT_FALSE(BattleSystem::IsStartGame);
    EXPECT_EQ(BattleSystem::Battle, Define::Battle::PVE);
    EXPECT_TRUE(MonsterSystem::Monsters.empty());
    EXPECT_FLOAT_EQ(LeftX(), DoorPanel::kLeftOpenX) << "the door open again on the home base";
    EXPECT_EQ(MusicName(), "backmusic");
  }
};

TEST_F(ResultScreen, PveVictoryWithTheBaseWholeShowsThreeStarsAndTheRewardsSent) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  std::shared_ptr<const proto::S2CPVESettlement> reply;
  PlayerSystem::EventRefreshPVESettlement.Subscribe(this, [&](auto s) { reply = s; });
  ASSERT_NO_FATAL_FAILURE(StartLevel());
  host->Clear();
  WinLevel();
  ASSERT_TRUE(RunUntil([&] { return Result() && Shown(Result()->GetNode()) && Idle(); }, 30));
  PlayerSystem::EventRefreshPVESettlement.UnsubscribeOwner(this);
  Step(kSecond);  // the toasts of the reply settle
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->star(), 3);
  SettlementPanel* p = Result();
  EXPECT_TRUE(p->isVictory);
  EXPECT_EQ(p->battleType, Define::Battle::PVE);
  EXPECT_TRUE(BattleSystem::IsSettlement);
  EXPECT_EQ(StarNames(p), (std::vector<std::string>{"smallstar", "bigstar", "smallstar"}));
  EXPECT_EQ(SpriteOf(p->banner), "victorybanner");
  EXPECT_EQ(SpriteOf(p->title), "victory");
  // The slots hold what the server said was won, in the order diamond, gold, food, wood, exp,
  // honour, the empty ones skipped.
  const std::pair<const char*, int> won[] = {{"diamond", reply->add_diamond()}, {"gold", reply->add_gold()},
                                             {"food", reply->add_food()},       {"wood", reply->add_wood()},
                                             {"exp", reply->add_exp()},         {"honer", reply->add_honer()}};
  std::size_t slot = 0;
  for (const auto& [sprite, amount] : won) {
    if (amount <= 0) continue;
    ASSERT_LT(slot, 6u);
    EXPECT_TRUE(Shown(&p->icons[slot]->node())) << sprite;
    EXPECT_EQ(SpriteOf(p->icons[slot]), sprite);
    EXPECT_EQ(p->counts[slot]->GetText(), std::to_string(amount));
    ++slot;
  }
  EXPECT_GT(slot, 0u) << "level 1 pays something";
  for (; slot < 6; ++slot) EXPECT_FALSE(Shown(&p->icons[slot]->node())) << "slot " << slot;
  EXPECT_FALSE(Shown(p->monsters));
  EXPECT_EQ(p->monsterTitle->GetText(), "");
  EXPECT_EQ(p->confirmText->GetText(), Global::LanguageText(45));
  EXPECT_EQ(Analytics(), (std::vector<std::string>{"custom_1_victory"}));
  EXPECT_FALSE(MusicPlaying());
  ASSERT_FALSE(SavePng("result_victory").empty());
  // Lit stars are gold, the banner red, on the frame's brown.
  auto rgb = [&](int x, int y) { return Renderer().ReadPixel(x, y) >> 8; };
  auto golden = [](std::uint32_t c) { return (c >> 16) > 0xc0 && ((c >> 8) & 0xff) > 0x90 && (c & 0xff) < 0x80; };
  EXPECT_TRUE(golden(rgb(628, 212))) << std::hex << rgb(628, 212);  // the big star's lit half
  EXPECT_TRUE(golden(rgb(522, 232))) << std::hex << rgb(522, 232);  // the left one
  EXPECT_TRUE(golden(rgb(742, 232))) << std::hex << rgb(742, 232);  // the right one
  ASSERT_NO_FATAL_FAILURE(ConfirmAndGoHome(p, Define::Door::PVESettlement));
}

TEST_F(ResultScreen, PveDefeatShowsDarkStarsAndNothingWon) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  ASSERT_NO_FATAL_FAILURE(StartLevel());
  host->Clear();
  PlayerSystem::OnRefreshMainBaseHp(BattlePanel::MainBaseFullHp(PlayerData::CurrentMainBaseLevel));
  SettlementPanel* p = Result();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(Shown(p->GetNode()));
  Step(kSecond);
  EXPECT_FALSE(p->isVictory);
  EXPECT_EQ(StarNames(p), (std::vector<std::string>{"smallblackstar", "bigblackstar", "smallblackstar"}));
  EXPECT_EQ(SpriteOf(p->banner), "failbanner");
  EXPECT_EQ(SpriteOf(p->title), "fail");
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(Shown(&p->icons[i]->node())) << "slot " << i;
  EXPECT_FALSE(Shown(p->monsters));
  EXPECT_EQ(Analytics(), (std::vector<std::string>{"custom_1_fail"}));
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2SPVESettlement), 0) << "a defeat is never reported";
  ASSERT_FALSE(SavePng("result_defeat").empty());
  // Dark stars: no gold where the big star is.
  const std::uint32_t star = Renderer().ReadPixel(628, 212) >> 8;
  EXPECT_LT(star >> 16, 0x90u) << std::hex << star;
  ASSERT_NO_FATAL_FAILURE(ConfirmAndGoHome(p, Define::Door::PVESettlement));
}

// Stars from the hit points left, as the world panel reports them.
TEST(ResultStars, FromTheBaseLeft) {
  struct Case {
    int left, full, stars;
  } cases[] = {{100, 100, 3}, {50, 100, 2}, {49, 100, 1}, {99, 100, 2}, {1, 100, 1}, {0, 100, 1}, {5, 0, 1}, {0, 0, 1}};
  for (const Case& c : cases) EXPECT_EQ(SettlementPanel::PVEStars(c.left, c.full), c.stars) << c.left << "/" << c.full;
}

}  // namespace
