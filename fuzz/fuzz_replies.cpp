// Arbitrary reply bodies for the game's own 32 reply handlers, through the transport: the first
// byte picks the reply id, the rest is its body. Against a small table of towers, monsters and
// levels, whatever arrives: no crash, and the lists the screens read stay sound (every tower
// kind and monster has its row, the levels ascend in chapters of ten, one tab per whole chapter).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/hubs/monster_system.h"
#include "data/tables/global_config.h"
#include "engine/log/log.h"
#include "player/player_system.h"
#include "protocol/http/http_game_network.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void Tables() {
  GlobalConfig::InitBin();
  for (int id = 1; id <= 3; ++id)
    for (int level = 1; level <= 3; ++level) {
      auto t = std::make_shared<proto::TowerReference>();
      t->set_tower_id(id);
      t->set_tower_level(level);
      GlobalConfig::towerList.push_back(t);
    }
  for (int id = 1; id <= 4; ++id) {
    auto m = std::make_shared<proto::PVPMonsterReference>();
    m->set_id(id);
    GlobalConfig::pvpMonsterList.push_back(m);
  }
  for (int level = 1; level <= 25; ++level)
    for (int wave = 1; wave <= 2; ++wave) {
      auto w = std::make_shared<proto::WaveReference>();
      w->set_custom(level);
      w->set_wave(wave);
      GlobalConfig::waveList.push_back(w);
    }
  auto base = std::make_shared<proto::BuildingLevelReference>();
  base->set_building_type(proto::BuildingLevelReference::MainBase);
  base->set_level(1);
  GlobalConfig::buildingLevelList.push_back(base);
}

void CheckLists() {
  for (const auto& t : PlayerSystem::TowerDatas) Check(t && t->Reference);
  for (const auto& m : MonsterSystem::PVPMonsterDatas) Check(m != nullptr);
  for (const auto& a : PlayerSystem::ChallengedDatas) {
    Check(a != nullptr);
    for (const auto& m : a->ChallengeMonsters) Check(m && m->Reference);
    for (const auto& t : a->ChallengedTowers) Check(t && t->Reference);
  }
  // The level list as the level select reads it (a PVE result may append chapter-0 levels).
  int previous = 0;
  int tabs = 0;
  for (const auto& c : PlayerSystem::CustomDatas) {
    Check(c != nullptr);
    if (c->Chapter == 0) continue;
    Check(c->Custom > previous);
    Check(c->Chapter == (c->Custom - 1) / 10 + 1);
    previous = c->Custom;
    if (c->Custom % 10 == 0) ++tabs;
  }
  if (!PlayerSystem::CustomDatas.empty() && PlayerSystem::CustomDatas.front()->Chapter != 0) {
    Check(static_cast<int>(PlayerSystem::ChapterDatas.size()) == tabs);
    for (size_t i = 0; i < PlayerSystem::ChapterDatas.size(); ++i)
      Check(PlayerSystem::ChapterDatas[i] == static_cast<int>(i) + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  engine::log::SetEnabled(false);
  Tables();
  PlayerSystem::Init();
  return 0;
}

// Each input starts from empty lists, so that a finding reproduces from its input alone.
void ClearLists() {
  PlayerSystem::TowerDatas.clear();
  PlayerSystem::ChallengedTowerDatas.clear();
  PlayerSystem::EmbattleTowerDatas.clear();
  PlayerSystem::ChallengedEmbattleTowerDatas.clear();
  PlayerSystem::ChallengedDatas.clear();
  PlayerSystem::ChapterDatas.clear();
  PlayerSystem::CustomDatas.clear();
  PlayerSystem::ChapterRewardDatas.clear();
  MonsterSystem::PVPMonsterDatas.clear();
  MonsterSystem::PVPMonsters.clear();
  MonsterSystem::DeadMonsterDatas.clear();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t n) {
  if (n < 1 || n > 32000) return 0;
  ClearLists();
  const int32_t id = 2 * (bytes[0] % 32) + 2;
  // One record: [T: 4][H: 1][envelope {proto_id, server_time}][B: 2][body].
  std::vector<uint8_t> head{0x08, static_cast<uint8_t>(id), 0x20, 0x01};
  const size_t body = n - 1;
  std::vector<uint8_t> reply(4, 0);
  reply.push_back(static_cast<uint8_t>(head.size()));
  reply.insert(reply.end(), head.begin(), head.end());
  reply.push_back(static_cast<uint8_t>(body & 0xFF));
  reply.push_back(static_cast<uint8_t>(body >> 8));
  reply.insert(reply.end(), bytes + 1, bytes + n);
  for (int i = 0; i < 4; ++i) reply[static_cast<size_t>(i)] = static_cast<uint8_t>(reply.size() >> (8 * i));
  HttpGameNetwork::OnResponse(reply, static_cast<int32_t>(reply.size()));
  CheckLists();
  return 0;
}
