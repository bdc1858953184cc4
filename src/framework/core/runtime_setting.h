#pragma once
// Client version and server profiles. The profile addresses are deployment values read from a
// settings file in the packaged data; every one defaults to the local machine.
#include <filesystem>
#include <string>

#include "framework/core/define.h"

class RuntimeSetting {
 public:
  static inline const std::string Version = "1.0.3";

  static inline std::string TcpGameServerIpOffice = "127.0.0.1";
  static inline int TcpGameServerPortOffice = 9930;
  static inline std::string HttpGameServerOffice = "http://127.0.0.1:9402";
  static inline std::string RemoteResourceServerOffice = "http://127.0.0.1:9402/gameres";

  static inline std::string TcpGameServerIpHome = "127.0.0.1";
  static inline int TcpGameServerPortHome = 9930;
  static inline std::string HttpGameServerHome = "http://127.0.0.1:9402";
  static inline std::string RemoteResourceServerHome = "http://127.0.0.1:9402/gameres";

  static inline std::string TcpGameServerIpDebugOnline = "127.0.0.1";
  static inline int TcpGameServerPortDebugOnline = 9930;
  static inline std::string HttpGameServerDebugOnline = "http://127.0.0.1:9402";
  static inline std::string RemoteResourceServerDebugOnline = "http://127.0.0.1:9402/gameres";

  static inline std::string TcpGameServerIpReleaseOnline = "127.0.0.1";
  static inline int TcpGameServerPortReleaseOnline = 9930;
  static inline std::string HttpGameServerReleaseOnline = "http://127.0.0.1:9402";
  static inline std::string RemoteResourceServerReleaseOnline = "http://127.0.0.1:9402/gameres";

  // Current settings: empty until the start scene copies the chosen profile in.
  static inline std::string TcpGameServerIp;
  static inline int TcpGameServerPort = 0;
  static inline std::string HttpGameServer;
  static inline std::string RemoteResourceServer;

  static inline const std::string ResFolder = "/gameres";
  static inline const std::string FileInfoPath = "res/fileinfo.xml";
  static inline std::string RemoteResourceUri;

  // Where the profile file lives, relative to the packaged-data folder.
  static inline const std::string ProfilesFile = "settings/servers.json";

  // Reads the profile addresses from `file`. A profile gives an "address" (the game server on
  // http port 9402, the resource server under it), and may give full base addresses
  // "httpGameServer" and "remoteResourceServer" (http or https, host and port, no path; the
  // resource server follows the game server unless given), and "tcpPort". A missing file keeps
  // the defaults; a malformed file or entry is logged and leaves what it could not read as it
  // was. Returns false on error.
  static bool LoadProfiles(const std::filesystem::path& file);

  // Copies one profile into the current settings; a value outside the enum copies nothing.
  static void ApplyProfile(Define::Server server);

  // Base of the downloadable content: scheme, host and port of `domain`, then ResFolder and
  // `resFolder`. A domain that is no absolute http(s) address is logged and changes nothing.
  static bool UpdateRemoteResourceUri(const std::string& domain, const std::string& resFolder);

  // Back to the built-in defaults (tests).
  static void ResetProfiles();
};
