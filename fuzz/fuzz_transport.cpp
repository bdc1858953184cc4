// Arbitrary bytes as a reply body handed to HttpGameNetwork::OnResponse, with a handler for
// every reply id that parses its body: no crash, no hang, no read outside the reply, and every
// handler sees a body of the size it is told. The length word is set to the input's size half
// the time, so most inputs get past it to the records.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "protocol/http/http_game_network.h"
#include "protocol/messages.h"

namespace {

size_t g_bodies = 0;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The reader's always-on lines and the codec's console lines would drown the run's report.
  std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  engine::log::SetEnabled(false);
  for (int id = ProtoID::S2CLogin; id <= ProtoID::Last; id += 2) {
    HttpGameNetwork::Register(id, [](int32_t pid, const std::string&, const std::vector<uint8_t>& data, int32_t size) {
      Check(size == static_cast<int32_t>(data.size()));
      g_bodies += data.size();
      if (auto m = ProtoID::NewMessage(pid)) m->Parse(data, 0, size);
    });
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t n) {
  if (n > (1u << 17)) return 0;
  std::vector<uint8_t> reply(bytes, bytes + n);
  if (n >= 5 && (bytes[n - 1] & 1)) {
    for (int i = 0; i < 4; ++i) reply[static_cast<size_t>(i)] = static_cast<uint8_t>(n >> (8 * i));
  }
  g_bodies = 0;
  HttpGameNetwork::OnResponse(reply, static_cast<int32_t>(n));
  // Bodies are copied out of the reply, never more than it holds.
  Check(g_bodies <= n);
  // A caller claiming more bytes than it hands in: still nothing read past the array.
  g_bodies = 0;
  HttpGameNetwork::OnResponse(reply, static_cast<int32_t>(n + 7));
  Check(g_bodies <= n);
  return 0;
}
