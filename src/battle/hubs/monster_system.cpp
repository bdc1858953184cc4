/*
 * Looks up and totals the player's trained stock, and keeps the kill tally of the current attack.
 * The two stock functions only read PVPMonsterDatas, while AddDeadMonster changes DeadMonsterDatas
 * and sorts it again before it returns. All of this state is static, so every caller shares it.
 */
#include "battle/hubs/monster_system.h"

#include <algorithm>
#include <limits>

std::shared_ptr<PVPMonsterData> MonsterSystem::GetPVPMonsterData(int monsterId) {
  for (const auto& m : PVPMonsterDatas)
    if (m && m->MonsterId == monsterId) return m;
  return nullptr;
}

int MonsterSystem::GetPVPMonsterCount() {
  // Summed wide: a server's counts near the int limit must not overflow the sum.
  long long total = 0;
  for (const auto& m : PVPMonsterDatas)
    if (m) total += m->MonsterCount;
  if (total > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (total < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(total);
}

void MonsterSystem::AddDeadMonster(int monsterId, GlobalConfig::Ref<proto::PVPMonsterReference> reference) {
  auto found = std::find_if(DeadMonsterDatas.begin(), DeadMonsterDatas.end(),
                            [&](const auto& d) { return d && d->MonsterId == monsterId; });
  if (found != DeadMonsterDatas.end()) {
    // A repeat kill only raises the count; the entry keeps the Reference from the first kill.
    ++(*found)->MonsterCount;
  } else {
    auto d = std::make_shared<DeadMonsterData>();
    d->MonsterId = monsterId;
    d->MonsterCount = 1;
    d->Reference = std::move(reference);
    DeadMonsterDatas.push_back(std::move(d));
  }
  std::stable_sort(DeadMonsterDatas.begin(), DeadMonsterDatas.end(), DeadMonsterComparer{});
}
