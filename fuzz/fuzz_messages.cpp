// Arbitrary bytes as any generated message class, the first byte choosing
// the class: no crash, no hang, and what decodes re-encodes to a fixed point.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "round_trip.h"

namespace {

template <class M>
void Check(std::span<const uint8_t> data) {
  CheckRoundTrip<M>(data, 0, static_cast<int32_t>(data.size()));
}

using CheckFn = void (*)(std::span<const uint8_t>);
#define PROTO_CHECK_ENTRY(cls) &Check<cls>,
constexpr CheckFn kChecks[] = {PROTO_FOR_EACH_MESSAGE(PROTO_CHECK_ENTRY)};
#undef PROTO_CHECK_ENTRY

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t n) {
  if (n < 1 || n > (1u << 20)) return 0;
  const size_t count = sizeof kChecks / sizeof kChecks[0];
  kChecks[bytes[0] % count](std::span<const uint8_t>(bytes + 1, n - 1));
  return 0;
}
