#pragma once
// The last account that logged in or registered on this device: its name in the device
// preferences ("account"), its password only in the engine's credential store.
#include <string>

namespace SavedAccount {

constexpr const char* kAccountKey = "account";

struct Saved {
  std::string account;
  std::string password;  // empty when the store holds none for the account
};

Saved Read();
// Replaces what was saved before: the previous account's password leaves the store.
void Write(const std::string& account, const std::string& password);

}  // namespace SavedAccount
