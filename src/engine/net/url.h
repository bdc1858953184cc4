#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine::net {

// Resolves a relative reference against an absolute base address the way a
// browser does ("../a" climbs, "/a" restarts at the host, "//h/a" keeps the
// scheme). Returns nothing when the base is not absolute or either is malformed.
std::optional<std::string> ResolveUrl(std::string_view base, std::string_view reference);

// Percent-encodes every byte outside the unreserved set (letters, digits, -._~).
std::string EscapeUrl(std::string_view text);
// Decodes %XX sequences; a '%' not followed by two hex digits stays as it is.
std::string UnescapeUrl(std::string_view text);

// Lower-cased scheme ("http", "file", ...), or empty when the text has none.
std::string UrlScheme(std::string_view url);
bool IsHttpUrl(std::string_view url);  // http or https

// file:// addresses and local paths.
std::string PathToFileUrl(std::string_view absolute_path);
std::optional<std::string> FileUrlToPath(std::string_view url);

}  // namespace engine::net
