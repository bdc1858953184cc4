#pragma once
// One monster kind that the player trains and sends in PVP. The same record is shared by the
// monster hub's stock list, the PVP launch queue and the screens' rows.
#include <memory>

#include "data/tables/global_config.h"
#include "player/records/date_time.h"

struct PVPMonsterData {
  // Id of the PVP monster row, and of its training condition row.
  int MonsterId = 0;
  int MonsterCount = 0;       // trained, ready to send
  int MonsterTrainCount = 0;  // queued for training
  bool MonsterTrainMarkup = false;
  // Start of the unit now in training.
  DateTime MonsterTrainTime;
  GlobalConfig::Ref<proto::PVPMonsterReference> Reference;
};
