// The 32 reply handlers registered with the transport: each id bound to its own handler, and an
// id that already has one keeps it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/player_system.h"
#include "protocol/http/http_game_network.h"

namespace {

using Handler = void (*)(int32_t, const std::string&, const PlayerSystem::Bytes&, int32_t);

// The handler's exact type also picks the right overload in the table below: OnRefreshTower and
// OnMonsterTowerGuide are also the names of event raisers with other parameters.
struct Bound {
  int32_t id;
  Handler handler;
};

// Reply ids are the even numbers 2 to 64, 32 in all, which is the size the tests expect of the
// dispatcher.
const Bound kBound[] = {
    {2, &PlayerSystem::OnLogin},
    {4, &PlayerSystem::OnRegister},
    {6, &PlayerSystem::OnGetCode},
    {8, &PlayerSystem::OnUpdatePassword},
    {10, &PlayerSystem::OnSystem},
    {12, &PlayerSystem::OnPlayerInfo},
    {14, &PlayerSystem::OnTowerInfo},
    {16, &PlayerSystem::OnCustomInfo},
    {18, &PlayerSystem::OnRefreshTower},
    {20, &PlayerSystem::OnLevelupTower},
    {22, &PlayerSystem::OnRefreshBuilding},
    {24, &PlayerSystem::OnLevelupBuilding},
    {26, &PlayerSystem::OnMonsterInfo},
    {28, &PlayerSystem::OnRefreshMonster},
    {30, &PlayerSystem::OnTrainMonster},
    {32, &PlayerSystem::OnGetYield},
    {34, &PlayerSystem::OnGetItem},
    {36, &PlayerSystem::OnPVESettlement},
    {38, &PlayerSystem::OnPVPSettlement},
    {40, &PlayerSystem::OnKeepEmbattle},
    {42, &PlayerSystem::OnMatching},
    {44, &PlayerSystem::OnChallengedInfo},
    {46, &PlayerSystem::OnBuildingSpeedup},
    {48, &PlayerSystem::OnTowerSpeedup},
    {50, &PlayerSystem::OnMonsterSpeedup},
    {52, &PlayerSystem::OnChapterRewardInfo},
    {54, &PlayerSystem::OnGetChapterReward},
    {56, &PlayerSystem::OnGetDiamond},
    {58, &PlayerSystem::OnBuyItem},
    {60, &PlayerSystem::OnGuideStep},
    {62, &PlayerSystem::OnMonsterTowerGuide},
    {64, &PlayerSystem::OnPVPGuide},
};

// The dispatcher is static, so a registration left by one test would block those of the next.
class Registration : public ::testing::Test {
 protected:
  void SetUp() override { HttpGameNetwork::ResetForTests(); }
  void TearDown() override { HttpGameNetwork::ResetForTests(); }
  static Handler At(int32_t id) {
    auto it = HttpGameNetwork::mDispatcher.find(id);
    if (it == HttpGameNetwork::mDispatcher.end()) return nullptr;
    // target yields a pointer when the stored callable is exactly a plain function pointer of this
    // type. A lambda gives nullptr, as does an id without an entry.
    const Handler* h = it->second.target<Handler>();
    return h ? *h : nullptr;
  }
};

TEST_F(Registration, EveryReplyIdHasItsOwnHandler) {
  PlayerSystem::Init();
  // The size check rules out extra ids, which the loop over kBound would not notice.
  EXPECT_EQ(HttpGameNetwork::mDispatcher.size(), 32u);
  for (const auto& b : kBound) EXPECT_EQ(At(b.id), b.handler) << b.id;
}

TEST_F(Registration, ASecondCallAndAnEarlierHandlerChangeNothing) {
  int earlier = 0;
  // Registered before Init, so Init must leave id 12 alone while filling in the other 31.
  HttpGameNetwork::Register(12, [&](int32_t, const std::string&, const PlayerSystem::Bytes&, int32_t) { ++earlier; });
  PlayerSystem::Init();
  PlayerSystem::Init();
  EXPECT_EQ(HttpGameNetwork::mDispatcher.size(), 32u);
  EXPECT_EQ(At(12), nullptr);  // still the earlier one
  // The nullptr above could not tell one lambda from another, so the entry is called and its
  // counter checked.
  HttpGameNetwork::mDispatcher[12](12, "", {}, 0);
  EXPECT_EQ(earlier, 1);
  EXPECT_EQ(At(2), &PlayerSystem::OnLogin);
}

}  // namespace
