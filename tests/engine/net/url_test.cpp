/*
 * Checks the URL helpers, which work on strings alone and need no server or engine. Tables cover
 * resolving references and escaping, and single checks cover schemes and the conversion between
 * paths and file URLs. Functions that can refuse their input return an empty optional, while
 * unescaping keeps what it cannot decode.
 */
#include "engine/net/url.h"

#include <gtest/gtest.h>

namespace {

using namespace engine::net;

// A relative reference replaces whatever follows the base's last slash: "d" against /a/b/c gives
// /a/b/d, while "../d" against /a/b/ climbs one level to /a/d. A reference starting with // keeps
// only the base's scheme.
TEST(Url, ResolveReferences) {
  struct Case {
    const char* base;
    const char* ref;
    const char* expected;
  };
  const Case cases[] = {
      {"http://h:8/files/app/", "res/list.xml", "http://h:8/files/app/res/list.xml"},
      {"http://h/a/b/c", "d", "http://h/a/b/d"},
      {"http://h/a/b/", "../d", "http://h/a/d"},
      {"http://h/a/b/", "/root", "http://h/root"},
      {"http://h/a/", "https://other/x", "https://other/x"},
      {"http://h/a/", "//cdn/x", "http://cdn/x"},
      {"http://h/a/", "", "http://h/a/"},
      {"file:///data/app/", "res/ui/x.ui", "file:///data/app/res/ui/x.ui"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.ref);
    auto got = ResolveUrl(c.base, c.ref);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.expected);
  }
  EXPECT_FALSE(ResolveUrl("not a url", "x").has_value());
  // A line break inside a reference is refused, not stripped or escaped.
  EXPECT_FALSE(ResolveUrl("http://h/", "a\nb").has_value());
}

// Escaping works byte by byte, so one three-byte UTF-8 character becomes three escapes. The slash
// is escaped too, which makes this fit for a single component and not a whole path.
TEST(Url, EscapeRoundTrips) {
  struct Case {
    const char* plain;
    const char* escaped;
  };
  const Case cases[] = {
      {"abc-._~XYZ09", "abc-._~XYZ09"},
      {"a b&c=d/e", "a%20b%26c%3Dd%2Fe"},
      {"\xe4\xb8\xad", "%E4%B8%AD"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeUrl(c.plain), c.escaped);
    EXPECT_EQ(UnescapeUrl(c.escaped), c.plain);
  }
  // Broken escapes are kept, never read past the end.
  EXPECT_EQ(UnescapeUrl("100%"), "100%");
  EXPECT_EQ(UnescapeUrl("%4"), "%4");
  // Only the broken escape stays as it is; decoding picks up again at %41, which gives A.
  EXPECT_EQ(UnescapeUrl("%zz%41"), "%zzA");
  // A plus sign is not read as a space, as it would be in form data.
  EXPECT_EQ(UnescapeUrl("a+b"), "a+b");
}

TEST(Url, SchemesAndFileUrls) {
  EXPECT_EQ(UrlScheme("HTTPS://x"), "https");
  EXPECT_EQ(UrlScheme("/abs/path"), "");
  EXPECT_EQ(UrlScheme("c:x"), "c");
  EXPECT_TRUE(IsHttpUrl("http://a"));
  EXPECT_TRUE(IsHttpUrl("HTTPS://a/b"));
  EXPECT_FALSE(IsHttpUrl("javascript:alert(1)"));
  EXPECT_FALSE(IsHttpUrl("file:///etc/passwd"));
  // The scheme alone is not enough: the // after it is required.
  EXPECT_FALSE(IsHttpUrl("http:relative"));

  EXPECT_EQ(PathToFileUrl("/tmp/a b/c.ui"), "file:///tmp/a%20b/c.ui");
  EXPECT_EQ(FileUrlToPath("file:///tmp/a%20b/c.ui").value(), "/tmp/a b/c.ui");
  EXPECT_EQ(FileUrlToPath("file://localhost/x").value(), "/x");
  // The host is empty and the path begins at the third slash, so both remaining slashes are kept.
  EXPECT_EQ(FileUrlToPath("file:////x/y").value(), "//x/y");
  EXPECT_FALSE(FileUrlToPath("file://otherhost/x").has_value());
  EXPECT_FALSE(FileUrlToPath("http://h/x").has_value());
  // An escaped zero byte is refused, since it would end the path early in any C-string file call.
  EXPECT_FALSE(FileUrlToPath("file:///a%00b").has_value());
}

}  // namespace
