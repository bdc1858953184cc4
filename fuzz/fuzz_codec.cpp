// Arbitrary bytes as the reference-data root and as each single row: no
// crash, no hang, and whatever decodes re-encodes to a fixed point.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t n) {
  if (n > (1u << 20)) return 0;
  const std::span<const uint8_t> data(bytes, n);
  const int32_t size = static_cast<int32_t>(n);
  CheckRoundTripAll<proto::ReferenceManager, proto::LevelReference, proto::LanguageReference, proto::TowerReference,
                    proto::PVPMonsterReference, proto::PVEMonsterReference, proto::WaveReference,
                    proto::SettlementReference, proto::DropReference, proto::ItemReference, proto::VipReference,
                    proto::BuildingLevelReference, proto::ConditionReference, proto::ChapterRewardReference,
                    proto::ShopReference>(data, 0, size);
  // A message inside a larger array, and a size that promises too much.
  if (n > 2) CheckRoundTrip<proto::ReferenceManager>(data, 1, size - 2);
  CheckRoundTrip<proto::TowerReference>(data, 0, size + 7);
  return 0;
}
