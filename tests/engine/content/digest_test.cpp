// Content digests against the published MD5 test vectors.
#include "engine/content/digest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::content::Md5Hex;
using engine::content::Md5Matches;

// Copies by length, so a zero byte inside a string_view survives; a plain C string passed here
// would end at its first zero.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Digest, Md5OfTheReferenceVectors) {
  struct Case {
    std::string text;
    const char* md5;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // Bytes, not text: a zero byte counts.
      {std::string("\0", 1), "93b885adfe0da089cdf634904fd59f71"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The text and byte overloads must agree. Both take their length from the container, so the
    // last case hashes one zero byte instead of the empty input of the first case.
    EXPECT_EQ(Md5Hex(c.text), c.md5);
    EXPECT_EQ(Md5Hex(Bytes(c.text)), c.md5);
  }
}

TEST(Digest, MatchIgnoresCaseButNothingElse) {
  const auto bytes = Bytes("abc");
  EXPECT_TRUE(Md5Matches(bytes, "900150983cd24fb0d6963f7d28e17f72"));
  EXPECT_TRUE(Md5Matches(bytes, "900150983CD24FB0D6963F7D28E17F72"));
  // In order: no digest, 31 digits, a trailing space, a changed first digit, and a well-formed
  // digest of other input (the empty one). The match must neither trim nor compare just a prefix.
  for (const char* wrong : {"", "900150983cd24fb0d6963f7d28e17f7", "900150983cd24fb0d6963f7d28e17f72 ",
                            "000150983cd24fb0d6963f7d28e17f72", "d41d8cd98f00b204e9800998ecf8427e"}) {
    SCOPED_TRACE(wrong);
    EXPECT_FALSE(Md5Matches(bytes, wrong));
  }
  // One byte changed anywhere changes the digest.
  EXPECT_FALSE(Md5Matches(Bytes("abd"), "900150983cd24fb0d6963f7d28e17f72"));
}

}  // namespace
