#pragma once
// Content digests: the MD5 that resource lists give for each file, computed by the system's
// crypto library.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine::content {

// 32 lower-case hexadecimal digits.
std::string Md5Hex(std::span<const std::uint8_t> bytes);
std::string Md5Hex(std::string_view bytes);

// True when `bytes` have the digest `md5Hex` (hexadecimal, either case).
bool Md5Matches(std::span<const std::uint8_t> bytes, std::string_view md5Hex);

}  // namespace engine::content
