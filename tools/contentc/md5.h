#pragma once
// MD5 digest of a file's bytes for the resource list's "Md5" attribute.
#include <cstdint>
#include <span>
#include <string>

namespace contentc {
// 32 lower-case hexadecimal digits.
std::string Md5Hex(std::span<const std::uint8_t> bytes);
}  // namespace contentc
