#pragma once
// The PVP kill tally: one entry per monster id killed in the current attack.
#include <memory>

#include "data/tables/global_config.h"

struct DeadMonsterData {
  int MonsterId = 0;
  int MonsterCount = 1;  // died in this attack
  GlobalConfig::Ref<proto::PVPMonsterReference> Reference;
};

// Orders the tally for a sort: a missing record before a present one, then by ascending id.
struct DeadMonsterComparer {
  // <0, 0, >0 as `a` sorts before, with or after `b`.
  static int Compare(const std::shared_ptr<DeadMonsterData>& a, const std::shared_ptr<DeadMonsterData>& b) {
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    return a->MonsterId < b->MonsterId ? -1 : (a->MonsterId > b->MonsterId ? 1 : 0);
  }
  bool operator()(const std::shared_ptr<DeadMonsterData>& a, const std::shared_ptr<DeadMonsterData>& b) const {
    return Compare(a, b) < 0;
  }
};
