/*
 * Answers requests for the version file and for content files, with faults switched on by the
 * options. Both routes lead to one function, which notes the request and copies the options under
 * the mutex, then works from that copy without the lock. From there the order is delay, refusal,
 * version file, path and file checks, and last the whole, cut or truncated body.
 */
#include "resource_server.h"

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace devserver {

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  // The size test comes first, as the unsigned subtraction would wrap for a text shorter than the
  // tail.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string MimeOf(const std::string& path) {
  if (EndsWith(path, ".xml")) return "text/xml; charset=utf-8";
  return "application/octet-stream";
}

// Works on one input character at a time, so the ampersand of an entity just added is not escaped
// again.
std::string XmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string ResourceServer::VersionXml(const std::string& version, const std::string& url) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<VersionInfo>\n  <Item version=\"" + XmlEscape(version) +
         "\" url=\"" + XmlEscape(url) + "\" iosurl=\"" + XmlEscape(url) + "\" />\n</VersionInfo>\n";
}

bool ResourceServer::IsSafeContentPath(const std::string& path) {
  // Joining paths with std::filesystem drops the left side when the right one is absolute, so a
  // leading slash would leave the content folder.
  if (path.empty() || path.front() == '/') return false;
  if (path.find('\\') != std::string::npos || path.find(':') != std::string::npos) return false;
  if (path.find('\0') != std::string::npos) return false;
  std::stringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '/')) {
    if (part.empty() || part == "." || part == "..") return false;
  }
  // getline gives no empty part after a trailing slash: "res/ui/" yields only "res" and "ui", so
  // the last character is tested here.
  return path.back() != '/';
}

void ResourceServer::SetOptions(ResourceOptions options) {
  std::lock_guard lock(mutex_);
  options_ = std::move(options);
}

ResourceOptions ResourceServer::Options() const {
  std::lock_guard lock(mutex_);
  return options_;
}

std::vector<std::string> ResourceServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void ResourceServer::ClearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

// The handlers hold `this`, so this object must live as long as the server can call them.
void ResourceServer::Mount(httplib::Server& server) {
  server.Get("/gameres/version.xml", [this](const httplib::Request& req, httplib::Response& res) {
    Serve(req, res, "");
  });
  server.Get(R"(/gameres/android/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
    Serve(req, res, req.matches[1].str());
  });
}

void ResourceServer::Serve(const httplib::Request& req, httplib::Response& res, const std::string& contentPath) {
  const ResourceOptions options = [&] {
    std::lock_guard lock(mutex_);
    // Noted before any fault applies, so refused and missing paths are listed too.
    requests_.push_back(req.path);
    return options_;
  }();
  if (options.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options.delayMs));
  if (options.refuseAll) {
    res.status = 503;
    res.set_content("refused\n", "text/plain");
    return;
  }
  // Empty only for the version route, since the pattern of the other needs at least one character.
  if (contentPath.empty()) {
    res.set_content(VersionXml(options.version, options.downloadUrl), "text/xml; charset=utf-8");
    return;
  }
  if (!IsSafeContentPath(contentPath) || options.failPaths.count(contentPath)) {
    res.status = 404;
    res.set_content("not found\n", "text/plain");
    return;
  }
  const std::filesystem::path file = options.content / contentPath;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    res.status = 404;
    res.set_content("not found\n", "text/plain");
    return;
  }
  std::ifstream in(file, std::ios::binary);
  // Shared, because httplib calls the content providers below after this function has returned.
  auto body = std::make_shared<std::string>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Tested before the truncate list, so a path in both is cut.
  if (options.cutPaths.count(contentPath)) {
    // No length: the body ends where the connection does, after half.
    const std::size_t half = body->size() / 2;
    res.set_header("Connection", "close");
    res.set_content_provider(MimeOf(contentPath), [body, half](std::size_t offset, httplib::DataSink& sink) {
      // For 5 bytes `half` is 2: the first call writes 2, the next comes with offset 2 and ends
      // the body normally. With 0 or 1 byte the body is empty.
      if (offset < half) {
        sink.write(body->data() + offset, half - offset);
      } else {
        sink.done();
      }
      return true;
    });
    return;
  }
  if (!options.truncatePaths.count(contentPath)) {
    res.set_content(*body, MimeOf(contentPath));
    return;
  }
  // Announce the whole length, send half, then drop the connection.
  const std::size_t half = body->size() / 2;
  res.set_content_provider(body->size(), MimeOf(contentPath),
                           [body, half](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             // Returning false makes httplib give up the reply. A file of 10 bytes
                             // is announced as 10, 5 are sent, and the call at offset 5 breaks it
                             // off.
                             if (offset >= half) return false;
                             sink.write(body->data() + offset, std::min(length, half - offset));
                             return true;
                           });
}

}  // namespace devserver
