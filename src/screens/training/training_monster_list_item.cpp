/*
 * Shows one kind in training and keeps its bar moving between the panel's redraws: SetContent
 * stores the shared record and starts a repeating timer, and each tick reads that record, the
 * training row and the server clock afresh.
 */
#include "screens/training/training_monster_list_item.h"

#include <string>

#include "data/tables/global_config.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "framework/core/global.h"
#include "framework/core/mdebug.h"
#include "player/records/monster_data.h"
#include "player/records/timers.h"
#include "player/server_time.h"
#include "screens/building/screen_children.h"

namespace {
constexpr const char* kOwner = "TrainingMonsterListItem";
}

void TrainingMonsterListItem::OnAwake() {
  icon = screens::Child<engine::ui::Image>(t, "Icon", kOwner);
  progressBar = screens::Child<engine::ui::Slider>(t, "ProgressBar", kOwner);
  count = screens::Child<engine::ui::Text>(t, "Count", kOwner);
}

void TrainingMonsterListItem::SetContent(std::shared_ptr<PVPMonsterData> data) {
  pvpMonsterData = std::move(data);
  // The panel hides the slots it does not fill, so a slot given a kind has to switch itself back
  // on.
  node().SetActive(true);
  if (!pvpMonsterData) return;
  if (pvpMonsterData->Reference) {
    Global::SetSprite(icon, Define::SpriteAtlas::Monster, pvpMonsterData->Reference->icon(), true);
  } else {
    MDebug::LogError("TrainingMonsterListItem: no monster row for " + std::to_string(pvpMonsterData->MonsterId));
  }
  if (count) count->SetText(std::to_string(pvpMonsterData->MonsterTrainCount));
  // The panel refills a slot on each redraw, so the earlier timer is cancelled before a new one
  // starts.
  CancelInvoke(kRefreshTime);
  InvokeRepeating(kRefreshTime, 0, kRefreshSeconds, [this] { RefreshTime(); });
}

void TrainingMonsterListItem::RefreshTime() {
  if (!pvpMonsterData || !progressBar) return;
  // The local t below is the kind's training time and hides the node t that OnAwake reads.
  const auto row = GlobalConfig::GetConditionReference(pvpMonsterData->MonsterId);
  // Without a row (or with a time of 0) the unit counts as done: a full bar.
  const double t = row ? row->time() : 0;
  const DateTime now = Singleton<ServerTime>::Instance()->DateTime;
  progressBar->SetValue(static_cast<float>(PlayerTimers::TrainProgress(t, pvpMonsterData->MonsterTrainTime, now)));
}
