/*
 * Keeps one set of addresses per server and copies a chosen set into the current settings.
 * LoadProfiles lays a JSON file over the values already held, and ApplyProfile then takes a
 * snapshot, so it has to run after loading to pick up the file's values. Both reach the static
 * fields through ProfileRef, which lets one piece of code serve all servers.
 * UpdateRemoteResourceUri stands apart from the profiles and builds the download base from the
 * domain it is given.
 */
#include "framework/core/runtime_setting.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <utility>
#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "framework/core/mdebug.h"

namespace {

// Points at the static fields of one profile and owns nothing; writing through it changes the
// profile itself. The name doubles as the key in the JSON file.
struct ProfileRef {
  const char* name;
  std::string* ip;
  int* port;
  std::string* http;
  std::string* res;
};

ProfileRef Profile(Define::Server s) {
  using R = RuntimeSetting;
  switch (s) {
    case Define::Server::Office:
      return {"Office", &R::TcpGameServerIpOffice, &R::TcpGameServerPortOffice, &R::HttpGameServerOffice,
              &R::RemoteResourceServerOffice};
    case Define::Server::Home:
      return {"Home", &R::TcpGameServerIpHome, &R::TcpGameServerPortHome, &R::HttpGameServerHome,
              &R::RemoteResourceServerHome};
    case Define::Server::DebugOnline:
      return {"DebugOnline", &R::TcpGameServerIpDebugOnline, &R::TcpGameServerPortDebugOnline,
              &R::HttpGameServerDebugOnline, &R::RemoteResourceServerDebugOnline};
    case Define::Server::ReleaseOnline:
      return {"ReleaseOnline", &R::TcpGameServerIpReleaseOnline, &R::TcpGameServerPortReleaseOnline,
              &R::HttpGameServerReleaseOnline, &R::RemoteResourceServerReleaseOnline};
  }
  // A value outside the enum gives null pointers, so a caller with an unchecked value must test
  // the name before using the rest.
  return {nullptr, nullptr, nullptr, nullptr, nullptr};
}

// Loading and resetting walk this list, so a new server needs an entry here as well as a case in
// Profile.
constexpr Define::Server kAll[] = {Define::Server::Office, Define::Server::Home, Define::Server::DebugOnline,
                                   Define::Server::ReleaseOnline};

// Overwrites all four fields. The address must be a bare host, because scheme and http port are
// put around it; the port argument affects only the TCP connection.
void SetAddress(const ProfileRef& p, const std::string& address, int port) {
  *p.ip = address;
  *p.port = port;
  *p.http = "http://" + address + ":9402";
  *p.res = *p.http + "/gameres";
}

// "scheme://host[:port]" with an http or https scheme and nothing behind it but "/"s; the lower-
// cased scheme and the authority, or nothing.
std::optional<std::string> BaseUrl(const std::string& text) {
  const size_t sep = text.find("://");
  if (sep == std::string::npos) return std::nullopt;
  std::string scheme = text.substr(0, sep);
  for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  std::string authority = text.substr(sep + 3);
  while (!authority.empty() && authority.back() == '/') authority.pop_back();
  // Trailing slashes are gone by now, so a slash found here means a real path, which is refused
  // like a query, a fragment, a user part or a space.
  if (authority.empty() || authority.find_first_of("/?#@ ") != std::string::npos) return std::nullopt;
  size_t host_end = authority.size();
  // A bracketed IPv6 host contains colons itself, so the port is looked for only behind the
  // closing bracket. Index 1 for that bracket means empty brackets.
  if (authority[0] == '[') {
    host_end = authority.find(']');
    if (host_end == std::string::npos || host_end == 1) return std::nullopt;
    ++host_end;
    if (host_end < authority.size() && authority[host_end] != ':') return std::nullopt;
  } else {
    // Without a colon, find gives npos and min turns it into the full length, meaning there is no
    // port.
    host_end = std::min(authority.find(':'), authority.size());
    if (host_end == 0) return std::nullopt;
  }
  if (host_end < authority.size()) {
    const std::string port = authority.substr(host_end + 1);
    // Five digits at most keep stol within range; 70000 passes this test and fails the next one.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const long n = std::stol(port);
    if (n < 1 || n > 65535) return std::nullopt;
  }
  return scheme + "://" + authority;
}

}  // namespace

bool RuntimeSetting::LoadProfiles(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    MDebug::Log("server profiles not found, using defaults: " + file.string());
    return true;
  }
  // With exceptions turned off, a syntax error comes back as a discarded value.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    engine::log::Error("server profiles are no JSON object: " + file.string());
    return false;
  }
  // One bad entry makes the result false but does not stop the others from loading. Each entry is
  // checked completely before its profile is written, so a refused one changes nothing.
  bool ok = true;
  for (auto s : kAll) {
    ProfileRef p = Profile(s);
    auto it = doc.find(p.name);
    if (it == doc.end()) continue;
    const auto& e = *it;
    if (!e.is_object()) {
      engine::log::Error(std::string("server profile is no object: ") + p.name);
      ok = false;
      continue;
    }
    const bool hasAddress = e.contains("address");
    if (hasAddress && !e["address"].is_string()) {
      engine::log::Error(std::string("server profile with an address that is no text: ") + p.name);
      ok = false;
      continue;
    }
    // Full base addresses, for https or another port than the address form's.
    std::optional<std::string> game, resources;
    bool badUrl = false;
    for (auto [key, out] : {std::pair{"httpGameServer", &game}, std::pair{"remoteResourceServer", &resources}}) {
      if (!e.contains(key)) continue;
      *out = e[key].is_string() ? BaseUrl(e[key].get<std::string>()) : std::nullopt;
      // The loop goes on after a bad address, so both keys get their log line before the entry is
      // dropped.
      if (!*out) {
        engine::log::Error(std::string("server profile ") + p.name + ": " + key +
                           " is no http(s) address of scheme, host and port");
        badUrl = true;
      }
    }
    if (badUrl) {
      ok = false;
      continue;
    }
    // A tcpPort alone is not enough for an entry.
    if (!hasAddress && !game && !resources) {
      engine::log::Error(std::string("server profile without address: ") + p.name);
      ok = false;
      continue;
    }
    // A new address starts from the default port, while an entry with only full URLs keeps the
    // port the profile had.
    int port = hasAddress ? 9930 : *p.port;
    if (e.contains("tcpPort")) {
      // Reading as long long checks the range before narrowing; 4294967297 would otherwise turn
      // into 1 as an int.
      if (!e["tcpPort"].is_number_integer() || e["tcpPort"].get<long long>() <= 0 ||
          e["tcpPort"].get<long long>() > 65535) {
        engine::log::Error(std::string("server profile with a bad tcpPort: ") + p.name);
        ok = false;
        continue;
      }
      port = e["tcpPort"].get<int>();
    }
    // The order matters: SetAddress fills every field, then the full URLs replace what it derived,
    // and the resource URL comes last because the game URL sets that field too.
    if (hasAddress) SetAddress(p, e["address"].get<std::string>(), port);
    *p.port = port;
    // The resource server follows the game server unless it is given too.
    if (game) {
      *p.http = *game;
      *p.res = *game + RuntimeSetting::ResFolder;
    }
    if (resources) *p.res = *resources + RuntimeSetting::ResFolder;
  }
  return ok;
}

void RuntimeSetting::ApplyProfile(Define::Server server) {
  ProfileRef p = Profile(server);
  if (!p.name) return;
  TcpGameServerIp = *p.ip;
  TcpGameServerPort = *p.port;
  HttpGameServer = *p.http;
  RemoteResourceServer = *p.res;
}

bool RuntimeSetting::UpdateRemoteResourceUri(const std::string& domain, const std::string& resFolder) {
  auto scheme_end = domain.find("://");
  std::string scheme = scheme_end == std::string::npos ? "" : domain.substr(0, scheme_end);
  for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https") {
    engine::log::Error("RemoteResourceUri: not an absolute http address: " + domain);
    return false;
  }
  // Everything from the first slash, question mark or hash is dropped, so a path in the domain
  // does not reach the result. The scheme test above has already ruled out a missing separator.
  auto authority_end = domain.find_first_of("/?#", scheme_end + 3);
  std::string authority = domain.substr(scheme_end + 3, authority_end == std::string::npos
                                                            ? std::string::npos
                                                            : authority_end - scheme_end - 3);
  if (authority.empty()) {
    engine::log::Error("RemoteResourceUri: no host in " + domain);
    return false;
  }
  // The parts are joined without a separator, so resFolder must bring its own slash: "/a" gives
  // "/gameres/a", but "a" gives "/gameresa".
  std::string ref = ResFolder + resFolder;
  if (ref.empty() || ref[0] != '/') ref = "/" + ref;
  RemoteResourceUri = scheme + "://" + authority + ref;
  MDebug::Log("RemoteResourceUri Updated: " + RemoteResourceUri);
  return true;
}

// The current settings end up empty, not at a default profile, until ApplyProfile runs again.
void RuntimeSetting::ResetProfiles() {
  for (auto s : kAll) SetAddress(Profile(s), "127.0.0.1", 9930);
  TcpGameServerIp.clear();
  TcpGameServerPort = 0;
  HttpGameServer.clear();
  RemoteResourceServer.clear();
  RemoteResourceUri.clear();
}
