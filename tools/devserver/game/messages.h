#pragma once
// The message classes behind each protocol id, as the server's own libprotobuf classes see them.
#include <google/protobuf/message.h>

#include <memory>

namespace devserver {

namespace id {
constexpr int kLogin = 1, kLoginReply = 2, kRegister = 3, kRegisterReply = 4, kSystem = 10,
              kPlayerInfo = 12, kTowerInfo = 14, kCustomInfo = 16, kMonsterInfo = 26,
              kChallengedInfoRequest = 43, kChallengedInfo = 44, kChapterRewardInfo = 52;
constexpr int kLargest = 64;
}  // namespace id

// A fresh, empty request message for a request id the client can send (odd ids that have a
// class); null for every other id.
std::unique_ptr<google::protobuf::Message> NewRequest(int protoId);

// A fresh, empty reply message for an even id 2..64; null for every other id.
std::unique_ptr<google::protobuf::Message> NewReply(int protoId);

}  // namespace devserver
