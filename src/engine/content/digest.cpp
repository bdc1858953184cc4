/*
 * Computes MD5 digests through OpenSSL's EVP interface and compares them with expected hexadecimal
 * text.
 */
#include "engine/content/digest.h"

#include <openssl/evp.h>

#include <cctype>
#include <memory>
#include <stdexcept>

namespace engine::content {
namespace {

std::string Hex(const unsigned char* data, unsigned size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (unsigned i = 0; i < size; ++i) {
    // High half first, so the byte 0x3f becomes "3f".
    out.push_back(kDigits[data[i] >> 4]);
    out.push_back(kDigits[data[i] & 0x0f]);
  }
  return out;
}

std::string Md5Of(const void* data, std::size_t size) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  // A failed allocation and a failed step both throw, so callers don't get a partial digest. The
  // unique_ptr frees the context on that path too.
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), data, size) != 1 || EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1)
    throw std::runtime_error("MD5 unavailable in the crypto library");
  return Hex(digest, length);
}

}  // namespace

std::string Md5Hex(std::span<const std::uint8_t> bytes) { return Md5Of(bytes.data(), bytes.size()); }
std::string Md5Hex(std::string_view bytes) { return Md5Of(bytes.data(), bytes.size()); }

bool Md5Matches(std::span<const std::uint8_t> bytes, std::string_view md5Hex) {
  const std::string actual = Md5Hex(bytes);
  // The length check keeps the loop below from indexing past the end of a short `md5Hex`.
  if (md5Hex.size() != actual.size()) return false;
  // Hex emits lower case, so just the expected text is lowered. The cast matters because tolower
  // is undefined for negative char values.
  for (std::size_t i = 0; i < actual.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(md5Hex[i])) != actual[i]) return false;
  return true;
}

}  // namespace engine::content
