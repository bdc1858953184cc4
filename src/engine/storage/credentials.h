#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine::storage {

// Protected storage for secrets (the password of the last account). Secrets
// never go to a plain file: either the system secret service holds them, or
// they live in memory for this run only.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  virtual bool Store(std::string_view account, std::string_view secret) = 0;
  virtual std::optional<std::string> Lookup(std::string_view account) = 0;
  virtual bool Remove(std::string_view account) = 0;
  // "secret-service" or "memory".
  virtual std::string_view Backend() const = 0;
};

enum class CredentialBackend { Automatic, SecretService, Memory };

// Automatic: the secret service when one answers on the session bus, else memory.
// SecretService: null when none answers.
std::unique_ptr<CredentialStore> OpenCredentialStore(CredentialBackend backend = CredentialBackend::Automatic);

// The process-wide store, opened automatically on first use.
CredentialStore& Credentials();
// Replaces the process-wide store (tests).
void SetCredentials(std::unique_ptr<CredentialStore> store);

}  // namespace engine::storage
