#include "screens/login/saved_account.h"

#include "engine/log/log.h"
#include "engine/storage/credentials.h"
#include "engine/storage/preferences.h"

namespace SavedAccount {

Saved Read() {
  Saved s;
  s.account = engine::storage::Preferences::Device().GetString(kAccountKey);
  if (s.account.empty()) return s;
  if (auto pw = engine::storage::Credentials().Lookup(s.account)) s.password = std::move(*pw);
  return s;
}

void Write(const std::string& account, const std::string& password) {
  // A login is only sent with an account typed in; an empty one would wipe what was saved.
  if (account.empty()) {
    engine::log::Error("no account to save");
    return;
  }
  auto& prefs = engine::storage::Preferences::Device();
  auto& store = engine::storage::Credentials();
  const std::string previous = prefs.GetString(kAccountKey);
  if (!previous.empty() && previous != account) store.Remove(previous);
  // The name only: never the password, which the log must not see either.
  if (!store.Store(account, password)) engine::log::Error("the password could not be kept for " + account);
  prefs.SetString(kAccountKey, account);
  if (!prefs.Save()) engine::log::Error("the account could not be saved in the preferences");
}

}  // namespace SavedAccount
