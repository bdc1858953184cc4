/*
 * Makes a new record for each wire entry, so the result shares no objects with the message.
 */
#include "player/handlers/layout_entries.h"

namespace replies {

std::vector<std::shared_ptr<EmbattleTowerData>> LayoutEntries(
    const std::vector<std::shared_ptr<proto::EmbattleTower>>& towers) {
  std::vector<std::shared_ptr<EmbattleTowerData>> out;
  out.reserve(towers.size());
  for (const auto& t : towers) {
    auto d = std::make_shared<EmbattleTowerData>();
    d->TowerId = t->tower_id();
    d->TowerIndex = t->tower_index();
    // The wire number becomes the enum value unchanged, so both sides must number the directions
    // alike.
    d->Direction = static_cast<Define::Direction>(t->direction());
    d->PositionX = static_cast<float>(t->position_x());
    d->PositionY = static_cast<float>(t->position_y());
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace replies
