// Arbitrary bytes as the reference-data root and as each single row: no
// crash, no hang, and whatever decodes re-encodes to a fixed point.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "proto/messages.h"

namespace {

template <class M>
void Check(std::span<const uint8_t> data, int32_t index, int32_t size) {
  M m;
  bool ok = false;
  try {
    ok = m.Parse(data, index, size);
  } catch (const CodecError&) {
    return;  // a value past the array: the error the callers catch
  }
  if (!ok) return;
  std::vector<uint8_t> once(static_cast<size_t>(m.ByteSize()));
  if (!m.Serialize(once, 0)) std::abort();
  M again;
  if (!again.Parse(once, 0, static_cast<int32_t>(once.size()))) std::abort();
  std::vector<uint8_t> twice(static_cast<size_t>(again.ByteSize()));
  if (!again.Serialize(twice, 0) || twice != once) std::abort();
}

template <class... M>
void CheckAll(std::span<const uint8_t> data, int32_t index, int32_t size) {
  (Check<M>(data, index, size), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t n) {
  if (n > (1u << 20)) return 0;
  const std::span<const uint8_t> data(bytes, n);
  const int32_t size = static_cast<int32_t>(n);
  CheckAll<proto::ReferenceManager, proto::LevelReference, proto::LanguageReference, proto::TowerReference,
           proto::PVPMonsterReference, proto::PVEMonsterReference, proto::WaveReference,
           proto::SettlementReference, proto::DropReference, proto::ItemReference, proto::VipReference,
           proto::BuildingLevelReference, proto::ConditionReference, proto::ChapterRewardReference,
           proto::ShopReference>(data, 0, size);
  // A message inside a larger array, and a size that promises too much.
  if (n > 2) Check<proto::ReferenceManager>(data, 1, size - 2);
  Check<proto::TowerReference>(data, 0, size + 7);
  return 0;
}
