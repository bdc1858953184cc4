#include "game/rules.h"

#include "game/messages.h"

namespace devserver {

Rule FindRule(int protoId) {
  switch (protoId) {
    case id::kLogin: return {false, &Login};
    case id::kRegister: return {false, &Register};
    case 5: return {false, &GetCode};
    case 7: return {false, &UpdatePassword};
    case id::kChallengedInfoRequest: return {true, &ChallengedInfoRequest};
    default: return {true, nullptr};
  }
}

}  // namespace devserver
