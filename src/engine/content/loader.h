#pragma once
#include <memory>
#include <string>

#include "engine/content/package.h"
#include "engine/net/http.h"
#include "engine/time/routine.h"

namespace engine::content {

// Fetches one address: http, https (through the shared HTTP client, pumped
// once per frame) or file (a local read). A routine can `co_await *loader`.
//
// Errors: transport failures keep the HTTP client's text (a reset reads
// net::kConnectionResetError); a reply whose status is not 2xx is an error
// ("HTTP error 404"), and so is a file that cannot be read.
class Loader : public Waitable {
 public:
  static std::shared_ptr<Loader> Fetch(std::string url, net::HttpOptions options = {});
  ~Loader() override;

  bool IsDone() const override;
  // 0..1 while fetching, 1 when done.
  float Progress() const;
  // Empty unless it failed.
  const std::string& Error() const;
  bool Ok() const { return IsDone() && Error().empty(); }
  const std::string& Url() const { return url_; }

  // The fetched bytes (empty until done, and after an error).
  const Bytes& GetBytes() const;
  std::string Text() const;
  // The bytes read as a content package, decoded once; null (and Error() set)
  // when they are none. Every call hands out the same package.
  std::shared_ptr<content::Package> GetPackage();

  // Ends a running fetch and frees the bytes.
  void Dispose();

 private:
  Loader() = default;
  void Refresh() const;

  std::string url_;
  std::shared_ptr<net::HttpRequest> request_;
  mutable bool done_ = false;
  mutable std::string error_;
  mutable Bytes bytes_;
  std::shared_ptr<content::Package> package_;
  bool package_tried_ = false;
};

}  // namespace engine::content
