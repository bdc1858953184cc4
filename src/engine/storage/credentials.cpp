/*
 * Keeps secrets by account behind one interface, either in a map in this process or in the
 * desktop's secret service through libsecret. OpenCredentialStore picks the backend after asking
 * the session bus whether the service is running. Credentials() opens the shared store when the
 * slot in Global() is empty and reuses it afterwards, while SetCredentials swaps that slot.
 */
#include "engine/storage/credentials.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <map>

#include "engine/core/settings.h"
#include "engine/log/log.h"

namespace engine::storage {
namespace {

// Overwrites a secret before its memory is released.
void Wipe(std::string& s) {
  // Volatile writes must really happen; a compiler may drop plain writes to memory that is about
  // to be released.
  volatile char* p = s.data();
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

class MemoryStore final : public CredentialStore {
 public:
  ~MemoryStore() override {
    for (auto& [k, v] : secrets_) Wipe(v);
  }
  bool Store(std::string_view account, std::string_view secret) override {
    auto& slot = secrets_[std::string(account)];
    // Wiped before assign, because a longer secret can make the string reallocate and release the
    // old buffer with the old secret in it. A new account starts with an empty slot, for which
    // this does nothing.
    Wipe(slot);
    slot.assign(secret);
    return true;
  }
  std::optional<std::string> Lookup(std::string_view account) override {
    auto it = secrets_.find(std::string(account));
    if (it == secrets_.end()) return std::nullopt;
    return it->second;
  }
  bool Remove(std::string_view account) override {
    auto it = secrets_.find(std::string(account));
    if (it == secrets_.end()) return false;
    Wipe(it->second);
    secrets_.erase(it);
    return true;
  }
  std::string_view Backend() const override { return "memory"; }

 private:
  std::map<std::string, std::string> secrets_;
};

// The schema names the application's items (EngineSettings::credentials), so two applications
// never read each other's secrets. Built per call: the settings may change between tests.
SecretSchema Schema(const std::string& name) {
  // The schema keeps name's character pointer rather than a copy, so name must outlive it; callers
  // hold it in a local string until their libsecret call returns.
  return SecretSchema{name.c_str(),
                      SECRET_SCHEMA_NONE,
                      {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
}

std::string Label(std::string_view account) {
  const std::string& prefix = Settings().credentials.label;
  return prefix.empty() ? std::string(account) : prefix + " " + std::string(account);
}

class SecretServiceStore final : public CredentialStore {
 public:
  bool Store(std::string_view account, std::string_view secret) override {
    // libsecret takes null-terminated strings, which a string_view does not promise, hence the
    // copies.
    const std::string a(account), s(secret), name = Settings().credentials.schema;
    const SecretSchema schema = Schema(name);
    GError* err = nullptr;
    const gboolean ok = secret_password_store_sync(&schema, SECRET_COLLECTION_DEFAULT, Label(a).c_str(), s.c_str(),
                                                   nullptr, &err, "account", a.c_str(), nullptr);
    return Report(ok, err, "store");
  }
  std::optional<std::string> Lookup(std::string_view account) override {
    const std::string a(account), name = Settings().credentials.schema;
    const SecretSchema schema = Schema(name);
    GError* err = nullptr;
    gchar* value = secret_password_lookup_sync(&schema, nullptr, &err, "account", a.c_str(), nullptr);
    // Null means either no stored item or a failed call. Report logs just the second, where err is
    // set.
    if (!value) {
      Report(false, err, "lookup");
      return std::nullopt;
    }
    std::string out(value);
    secret_password_free(value);
    return out;
  }
  bool Remove(std::string_view account) override {
    const std::string a(account), name = Settings().credentials.schema;
    const SecretSchema schema = Schema(name);
    GError* err = nullptr;
    const gboolean ok = secret_password_clear_sync(&schema, nullptr, &err, "account", a.c_str(), nullptr);
    return Report(ok, err, "remove");
  }
  std::string_view Backend() const override { return "secret-service"; }

 private:
  // Takes over err and frees it. A false ok without an error, such as removing an account that has
  // no item, is returned without a log line.
  static bool Report(gboolean ok, GError* err, const char* what) {
    if (err) {
      // The message names the operation only, never the secret.
      log::Error(std::string("credential ") + what + " failed: " + err->message);
      g_error_free(err);
      return false;
    }
    return ok;
  }
};

// True when a secret service owns its bus name right now. Without a session
// bus address nothing is tried, so no bus daemon is ever launched for us.
bool SecretServiceAnswers() {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus || !*bus) return false;
  GError* err = nullptr;
  GDBusConnection* conn = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
  if (!conn) {
    if (err) g_error_free(err);
    return false;
  }
  // Asks the bus itself whether the name has an owner, so the question does not start the service.
  // The call gives up after 2000 milliseconds.
  GVariant* reply = g_dbus_connection_call_sync(
      conn, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000,
      nullptr, &err);
  bool owned = false;
  if (reply) {
    // g_variant_get writes a gboolean, which is an int, so a C++ bool would be too small here.
    gboolean b = FALSE;
    g_variant_get(reply, "(b)", &b);
    owned = b;
    g_variant_unref(reply);
  }
  if (err) g_error_free(err);
  g_object_unref(conn);
  return owned;
}

std::unique_ptr<CredentialStore>& Global() {
  static std::unique_ptr<CredentialStore> store;
  return store;
}

}  // namespace

std::unique_ptr<CredentialStore> OpenCredentialStore(CredentialBackend backend) {
  if (backend == CredentialBackend::Memory) return std::make_unique<MemoryStore>();
  if (SecretServiceAnswers()) return std::make_unique<SecretServiceStore>();
  if (backend == CredentialBackend::SecretService) return nullptr;
  log::Info("no secret service: credentials are kept for this run only");
  return std::make_unique<MemoryStore>();
}

CredentialStore& Credentials() {
  auto& store = Global();
  if (!store) store = OpenCredentialStore();
  return *store;
}

// Destroys the previous store, so references obtained from Credentials() must not be used after
// this. After a null store, the next Credentials() call opens a new one.
void SetCredentials(std::unique_ptr<CredentialStore> store) { Global() = std::move(store); }

}  // namespace engine::storage
