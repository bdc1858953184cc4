#include "framework/core/runtime_setting.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "framework/core/mdebug.h"

namespace {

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
  return {nullptr, nullptr, nullptr, nullptr, nullptr};
}

constexpr Define::Server kAll[] = {Define::Server::Office, Define::Server::Home, Define::Server::DebugOnline,
                                   Define::Server::ReleaseOnline};

void SetAddress(const ProfileRef& p, const std::string& address, int port) {
  *p.ip = address;
  *p.port = port;
  *p.http = "http://" + address + ":9402";
  *p.res = *p.http + "/gameres";
}

}  // namespace

bool RuntimeSetting::LoadProfiles(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    MDebug::Log("server profiles not found, using defaults: " + file.string());
    return true;
  }
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    MDebug::LogError("server profiles are no JSON object: " + file.string());
    return false;
  }
  bool ok = true;
  for (auto s : kAll) {
    ProfileRef p = Profile(s);
    auto it = doc.find(p.name);
    if (it == doc.end()) continue;
    const auto& e = *it;
    if (!e.is_object() || !e.contains("address") || !e["address"].is_string()) {
      MDebug::LogError(std::string("server profile without address: ") + p.name);
      ok = false;
      continue;
    }
    int port = 9930;
    if (e.contains("tcpPort")) {
      if (!e["tcpPort"].is_number_integer() || e["tcpPort"].get<long long>() <= 0 ||
          e["tcpPort"].get<long long>() > 65535) {
        MDebug::LogError(std::string("server profile with a bad tcpPort: ") + p.name);
        ok = false;
        continue;
      }
      port = e["tcpPort"].get<int>();
    }
    SetAddress(p, e["address"].get<std::string>(), port);
    // A deployment may put the game server behind another scheme or port (https, a proxy).
    if (e.contains("httpGameServer") && e["httpGameServer"].is_string()) {
      *p.http = e["httpGameServer"].get<std::string>();
      while (!p.http->empty() && p.http->back() == '/') p.http->pop_back();
      *p.res = *p.http + "/gameres";
    }
    if (e.contains("remoteResourceServer") && e["remoteResourceServer"].is_string()) {
      *p.res = e["remoteResourceServer"].get<std::string>();
    }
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
    MDebug::LogError("RemoteResourceUri: not an absolute http address: " + domain);
    return false;
  }
  auto authority_end = domain.find_first_of("/?#", scheme_end + 3);
  std::string authority = domain.substr(scheme_end + 3, authority_end == std::string::npos
                                                            ? std::string::npos
                                                            : authority_end - scheme_end - 3);
  if (authority.empty()) {
    MDebug::LogError("RemoteResourceUri: no host in " + domain);
    return false;
  }
  std::string ref = ResFolder + resFolder;
  if (ref.empty() || ref[0] != '/') ref = "/" + ref;
  RemoteResourceUri = scheme + "://" + authority + ref;
  MDebug::Log("RemoteResourceUri Updated: " + RemoteResourceUri);
  return true;
}

void RuntimeSetting::ResetProfiles() {
  for (auto s : kAll) SetAddress(Profile(s), "127.0.0.1", 9930);
  TcpGameServerIp.clear();
  TcpGameServerPort = 0;
  HttpGameServer.clear();
  RemoteResourceServer.clear();
  RemoteResourceUri.clear();
}
