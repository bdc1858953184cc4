#pragma once
// The resource side of the local server: the version file under /gameres/ and the content output
// under /gameres/android/, with switches that make it misbehave the way a real one can.
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace devserver {

struct ResourceOptions {
  // Served under /gameres/android/; files are read on every request, so a test may change them.
  std::filesystem::path content;
  // The newest client version the version file names, and the address its button opens.
  std::string version = "1.0.3";
  std::string downloadUrl = "http://127.0.0.1/download";
  // Wait this long before every /gameres reply.
  int delayMs = 0;
  // Content paths (relative to the content folder, e.g. "res/ui/tippanel.ui") that answer 404.
  std::set<std::string> failPaths;
  // Content paths whose reply announces the whole size but ends after half of the bytes.
  std::set<std::string> truncatePaths;
  // Content paths whose reply sends no length and closes the connection after half of the
  // bytes, so the body looks whole to the client (only a digest can tell).
  std::set<std::string> cutPaths;
  // Answer every /gameres request with 503 (a server that is up but refuses).
  bool refuseAll = false;
};

class ResourceServer {
 public:
  explicit ResourceServer(ResourceOptions options) : options_(std::move(options)) {}

  // Adds the /gameres routes to `server`.
  void Mount(httplib::Server& server);

  // The switches may change while the server runs; requests already running keep the old ones.
  void SetOptions(ResourceOptions options);
  ResourceOptions Options() const;

  // Paths asked for so far, in order ("/gameres/version.xml", "/gameres/android/res/...").
  std::vector<std::string> Requests() const;
  void ClearRequests();

  // The version file for `version`.
  static std::string VersionXml(const std::string& version, const std::string& url);
  // A relative content path that stays inside the content folder: no "..", ".", empty part,
  // leading "/", "\\" or ":".
  static bool IsSafeContentPath(const std::string& path);

 private:
  void Serve(const httplib::Request& req, httplib::Response& res, const std::string& contentPath);

  mutable std::mutex mutex_;
  ResourceOptions options_;
  std::vector<std::string> requests_;
};

}  // namespace devserver
