// Arbitrary bytes as every reply the server can send and as the envelope in
// front of it: no crash, no hang, and whatever decodes re-encodes to a fixed
// point. Requests are ours to write, so only replies and the envelope count.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "round_trip.h"

// A missing required field writes a console line per input; that is stdout,
// which would drown the run's report.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t n) {
  if (n > (1u << 16)) return 0;
  const std::span<const uint8_t> data(bytes, n);
  const int32_t size = static_cast<int32_t>(n);
  CheckRoundTripAll<proto::MessageHead, proto::S2CLogin, proto::S2CRegister, proto::S2CGetCode,
                    proto::S2CUpdatePassword, proto::S2CSystem, proto::S2CPlayerInfo, proto::S2CTowerInfo,
                    proto::S2CCustomInfo, proto::S2CRefreshTower, proto::S2CLevelupTower, proto::S2CRefreshBuilding,
                    proto::S2CLevelupBuilding, proto::S2CMonsterInfo, proto::S2CRefreshMonster, proto::S2CTrainMonster,
                    proto::S2CGetYield, proto::S2CGetItem, proto::S2CPVESettlement, proto::S2CPVPSettlement,
                    proto::S2CKeepEmbattle, proto::S2CMatching, proto::S2CChallengedInfo, proto::S2CBuildingSpeedup,
                    proto::S2CTowerSpeedup, proto::S2CMonsterSpeedup, proto::S2CChapterRewardInfo,
                    proto::S2CGetChapterReward, proto::S2CGetDiamond, proto::S2CBuyItem, proto::S2CGuideStep,
                    proto::S2CMonsterTowerGuide, proto::S2CPVPGuide>(data, 0, size);
  // As a reply record holds it: one length byte, then the envelope, inside a
  // larger array; and a length byte that promises more than is there.
  if (n > 1) {
    const int32_t head = data[0];
    CheckRoundTrip<proto::MessageHead>(data, 1, head);
  }
  return 0;
}
