#pragma once
// A saved layout as the replies carry it (the player's, an attack-log entry's, the opponent's),
// turned into layout records in order.
#include <memory>
#include <vector>

#include "player/records/tower_data.h"
#include "proto/messages.h"

namespace replies {

std::vector<std::shared_ptr<EmbattleTowerData>> LayoutEntries(
    const std::vector<std::shared_ptr<proto::EmbattleTower>>& towers);

}  // namespace replies
