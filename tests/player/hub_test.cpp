// The player hub: its lookups over the record lists, its raisers, and the events' behaviour
// when subscribers come and go during a raise.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "player/player_system.h"
#include "support/player_state.h"

namespace {

// Lets a test write a record as a braced value and get the shared pointer the lists hold.
template <class T>
std::shared_ptr<T> Make(T value) {
  return std::make_shared<T>(std::move(value));
}

// The hub's lists are static and outlive a test, so the state is reset on both sides of each one.
class PlayerHub : public ::testing::Test {
 protected:
  void SetUp() override { playertest::ResetPlayerState(); }
  void TearDown() override { playertest::ResetPlayerState(); }

  // Levels 1..25 in chapters of ten, as the level list builds them.
  static void TwentyFiveLevels() {
    // The chapter is worked out in whole numbers: level 10 gives 9 / 10 + 1 = 1, level 11 gives 2
    // and level 25 gives 3, so chapter 3 has five levels.
    for (int level = 1; level <= 25; ++level)
      PlayerSystem::CustomDatas.push_back(Make(CustomData{(level - 1) / 10 + 1, level, 0}));
  }
};

TEST_F(PlayerHub, CustomDatasOfAChapterAreItsLevelsInOrder) {
  TwentyFiveLevels();
  std::vector<int> levels;
  for (const auto& c : PlayerSystem::GetCustomDatas(2)) levels.push_back(c->Custom);
  EXPECT_EQ(levels, (std::vector<int>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
  EXPECT_EQ(PlayerSystem::GetCustomDatas(3).size(), 5u);
  EXPECT_TRUE(PlayerSystem::GetCustomDatas(4).empty());
  // A new list of the same records: the level select may keep it across a later change.
  auto chapter1 = PlayerSystem::GetCustomDatas(1);
  // Clearing the returned list leaves the hub untouched, yet its elements are the hub's own
  // records, as the pointer check below shows.
  chapter1.clear();
  EXPECT_EQ(PlayerSystem::GetCustomDatas(1).size(), 10u);
  EXPECT_EQ(PlayerSystem::GetCustomDatas(1)[0], PlayerSystem::CustomDatas[0]);
}

TEST_F(PlayerHub, ChapterRewardIsTheFirstEntryOrZero) {
  EXPECT_EQ(PlayerSystem::GetChapterReward(1), 0);
  // Chapter 2 is listed twice, with 1 and then 2; the first entry wins.
  PlayerSystem::ChapterRewardDatas = {Make(ChapterRewardData{2, 1}), Make(ChapterRewardData{1, 3}),
                                      Make(ChapterRewardData{2, 2})};
  EXPECT_EQ(PlayerSystem::GetChapterReward(1), 3);
  EXPECT_EQ(PlayerSystem::GetChapterReward(2), 1);
  EXPECT_EQ(PlayerSystem::GetChapterReward(3), 0);
}

TEST_F(PlayerHub, EmbattleTowerDataIsFoundByPlacementNumberNotPosition) {
  // Numbers 0, 1, 2 belong to kinds 10, 11, 12. After the first is erased, number 1 sits at
  // position 0, so a lookup by position would return kind 12 for it.
  for (int i = 0; i < 3; ++i) PlayerSystem::EmbattleTowerDatas.push_back(Make(EmbattleTowerData{10 + i, i}));
  PlayerSystem::EmbattleTowerDatas.erase(PlayerSystem::EmbattleTowerDatas.begin());
  const auto one = PlayerSystem::GetEmbattleTowerData(1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one, PlayerSystem::EmbattleTowerDatas[0]);
  EXPECT_EQ(one->TowerId, 11);
  EXPECT_FALSE(PlayerSystem::GetEmbattleTowerData(0));
}

TEST_F(PlayerHub, TowerLookupsScanTheirOwnListForTheFirstMatch) {
  auto a = Make(TowerData{});
  a->TowerId = 3;
  auto b = Make(TowerData{});
  b->TowerId = 3;
  auto opponent = Make(TowerData{});
  opponent->TowerId = 5;
  PlayerSystem::TowerDatas = {a, b};
  PlayerSystem::ChallengedTowerDatas = {opponent};
  // a and b share kind 3; the earlier one in the list is returned.
  EXPECT_EQ(PlayerSystem::GetTowerData(3), a);
  EXPECT_FALSE(PlayerSystem::GetTowerData(5));  // the opponent's kinds are not the player's
  EXPECT_EQ(PlayerSystem::GetChallengedTowerData(5), opponent);
  EXPECT_FALSE(PlayerSystem::GetChallengedTowerData(3));
}

TEST_F(PlayerHub, RaisersHandTheirArgumentsToEverySubscriberInOrder) {
  std::vector<std::string> seen;
  // Its address serves as the subscription key; one owner may hold several subscriptions to an
  // event, and UnsubscribeOwner drops them together.
  int owner = 0;
  PlayerSystem::EventCloseDoor.Subscribe(&owner, [&](Define::Door d) { seen.push_back("a" + std::to_string(int(d))); });
  PlayerSystem::EventCloseDoor.Subscribe(&owner, [&](Define::Door d) { seen.push_back("b" + std::to_string(int(d))); });
  auto tower = Make(TowerData{});
  PlayerSystem::EventRefreshTower.Subscribe(&owner, [&](std::shared_ptr<TowerData> t) {
    seen.push_back(t == tower ? "tower" : "other");
  });
  PlayerSystem::EventRefreshServerTime.Subscribe(&owner, [&](int64_t t) { seen.push_back(std::to_string(t)); });

  PlayerSystem::OnCloseDoor(Define::Door::QuitBattle);
  PlayerSystem::OnRefreshTower(tower);
  PlayerSystem::OnRefreshServerTime(86'400'000);
  EXPECT_EQ(seen, (std::vector<std::string>{"a4", "b4", "tower", "86400000"}));

  // The handlers capture seen by reference, and the events outlive this test, so the subscriptions
  // must end before it returns.
  PlayerSystem::EventCloseDoor.UnsubscribeOwner(&owner);
  PlayerSystem::EventRefreshTower.UnsubscribeOwner(&owner);
  PlayerSystem::EventRefreshServerTime.UnsubscribeOwner(&owner);
  // Nobody listening: nothing happens.
  seen.clear();
  PlayerSystem::OnCloseDoor(Define::Door::Plunder);
  PlayerSystem::OnShakeScreen();
  PlayerSystem::OnMonsterTowerGuide();
  EXPECT_TRUE(seen.empty());
}

// A component that unsubscribes a neighbour or destroys itself while an event runs.
class Listener : public engine::Component {
 public:
  std::vector<std::string>* seen = nullptr;
  std::string name;
};

TEST_F(PlayerHub, ARaiseSkipsSubscribersRemovedOrDestroyedDuringIt) {
  engine::Engine e;
  e.SetFixedStep(1.0 / 60.0);
  std::vector<std::string> seen;
  auto* node = engine::Node::Create("Listeners");
  auto* first = node->AddComponent<Listener>();
  auto* second = node->AddComponent<Listener>();
  auto* third = node->AddComponent<Listener>();
  int plain = 0;

  // Runs first and changes the list it is being called from. second is removed before its turn,
  // and third still exists until the frame ends but is passed over already. The handler added by
  // plain waits too, which leaves first and plain.
  PlayerSystem::EventShowWeight.Subscribe(first, [&] {
    seen.push_back("first");
    PlayerSystem::EventShowWeight.UnsubscribeOwner(second);  // removed mid-raise
    engine::Destroy(third);                                  // going at the end of the frame
  });
  PlayerSystem::EventShowWeight.Subscribe(second, [&] { seen.push_back("second"); });
  PlayerSystem::EventShowWeight.Subscribe(third, [&] { seen.push_back("third"); });
  // A subscriber added during the raise waits for the next one.
  PlayerSystem::EventShowWeight.Subscribe(&plain, [&] {
    seen.push_back("plain");
    PlayerSystem::EventShowWeight.Subscribe(&plain, [&] { seen.push_back("late"); });
  });
  PlayerSystem::OnShowWeight();
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "plain"}));

  // Destroy takes effect here. third's subscription was not removed by hand, so the raise below
  // must pass over it although its owner no longer exists.
  e.StepFrames(1);  // the destroyed subscriber is gone, without having unsubscribed
  seen.clear();
  PlayerSystem::EventShowWeight.UnsubscribeOwner(first);
  // Removes plain and the late handler at once, as both were subscribed under the same address.
  PlayerSystem::EventShowWeight.UnsubscribeOwner(&plain);
  PlayerSystem::EventShowWeight.Subscribe(&plain, [&] { seen.push_back("again"); });
  PlayerSystem::OnShowWeight();
  EXPECT_EQ(seen, (std::vector<std::string>{"again"}));
  // Drops what is left, including a handler that refers to the local seen.
  PlayerSystem::EventShowWeight.Clear();
  // Destruction waits for the frame's end, so one more step is run while the engine still exists.
  engine::Destroy(node);
  e.StepFrames(1);
}

}  // namespace
