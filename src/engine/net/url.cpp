/*
 * Resolves and classifies addresses, percent-codes text, and converts between local paths and file
 * addresses. Resolving goes through libcurl's URL parser, while the rest walks the bytes by hand.
 * The scheme check feeds both the http test and the file conversion, and the two path conversions
 * share the percent coding, so an absolute path without zero bytes comes back unchanged. No state
 * is kept between calls.
 */
#include "engine/net/url.h"

#include <curl/curl.h>

#include <memory>

namespace engine::net {
namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Zero bytes count too, so text that passes can go to curl through c_str() without being cut
// short.
bool HasControlBytes(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

}  // namespace

std::optional<std::string> ResolveUrl(std::string_view base, std::string_view reference) {
  if (HasControlBytes(base) || HasControlBytes(reference)) return std::nullopt;
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return std::nullopt;
  const std::string base_text(base);
  // Lets curl accept schemes it has no transfer support for; without it such a base would be
  // refused.
  const unsigned flags = CURLU_NON_SUPPORT_SCHEME;
  if (curl_url_set(url.get(), CURLUPART_URL, base_text.c_str(), flags) != CURLUE_OK) return std::nullopt;
  if (!reference.empty()) {
    const std::string ref_text(reference);
    // With a base already set, curl resolves the new text relative to it.
    if (curl_url_set(url.get(), CURLUPART_URL, ref_text.c_str(), flags) != CURLUE_OK) return std::nullopt;
  }
  // curl allocates this string, so it is copied and then released with curl_free.
  char* out = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &out, 0) != CURLUE_OK || !out) return std::nullopt;
  std::string result(out);
  curl_free(out);
  return result;
}

std::string EscapeUrl(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Unsigned bytes keep both table indexes in 0..15: a space is 0x20 and gives "%20".
  for (unsigned char c : text) {
    if (IsUnreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string UnescapeUrl(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: "%41" has size 3, so i + 2 = 2 passes and gives 4 * 16
    // + 1 = 65, 'A'. Output is not scanned again, so "%2541" becomes "%41".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = HexValue(text[i + 1]);
      const int lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string UrlScheme(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = url[i];
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    // Digits and "+-." may not come first, and a slash before the colon means there is no scheme,
    // as in "a/b:c".
    if (!alpha && !(i > 0 && other)) return {};
    scheme.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  }
  return scheme;
}

bool IsHttpUrl(std::string_view url) {
  const std::string s = UrlScheme(url);
  // "http:" alone already has a scheme, so the slashes are tested separately.
  return (s == "http" || s == "https") && url.substr(s.size()).rfind("://", 0) == 0;
}

std::string PathToFileUrl(std::string_view absolute_path) {
  std::string out = "file://";
  for (unsigned char c : absolute_path) {
    if (IsUnreserved(c) || c == '/') {
      out.push_back(static_cast<char>(c));
    } else {
      out += EscapeUrl(std::string_view(reinterpret_cast<const char*>(&c), 1));
    }
  }
  return out;
}

std::optional<std::string> FileUrlToPath(std::string_view url) {
  if (UrlScheme(url) != "file") return std::nullopt;
  // Five characters for "file:", in whatever case it was written.
  std::string_view rest = url.substr(5);
  if (rest.rfind("//", 0) != 0) return std::nullopt;
  rest.remove_prefix(2);
  // Only the local host: file:///path or file://localhost/path.
  if (rest.rfind("localhost/", 0) == 0) rest.remove_prefix(9);
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  std::string path = UnescapeUrl(rest);
  // Tested after decoding, because "%00" becomes a zero byte only there.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

}  // namespace engine::net
