/*
 * Fetches an address and lets callers poll for the result. A file address is read in full inside
 * Fetch, so that loader is done on return; an http or https address starts a request, and Refresh
 * copies its outcome into done_, error_ and bytes_ the first time someone asks after it has
 * finished. Refresh runs from const accessors, which is why those fields are mutable.
 */
#include "engine/content/loader.h"

#include <fstream>
#include <system_error>

#include "engine/net/url.h"

namespace engine::content {
namespace {

std::string LastSegment(const std::string& url) {
  // The query and fragment are cut first because either may hold a slash: "a/pack.zip?v=x/y" gives
  // "pack.zip".
  std::string path = url.substr(0, url.find_first_of("?#"));
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::shared_ptr<Loader> Loader::Fetch(std::string url, net::HttpOptions options) {
  std::shared_ptr<Loader> loader(new Loader());
  loader->url_ = std::move(url);
  const std::string scheme = net::UrlScheme(loader->url_);
  if (scheme == "file") {
    loader->done_ = true;
    auto path = net::FileUrlToPath(loader->url_);
    if (!path) {
      loader->error_ = "Not a local file address: " + loader->url_;
      return loader;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*path, ec)) {
      loader->error_ = "Couldn't open file " + *path;
      return loader;
    }
    std::ifstream in(*path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      loader->error_ = "Couldn't read file " + *path;
      return loader;
    }
    loader->bytes_ = std::move(bytes);
    return loader;
  }
  if (scheme != "http" && scheme != "https") {
    loader->done_ = true;
    loader->error_ = "Unsupported address: " + loader->url_;
    return loader;
  }
  // Overrides whatever the caller passed, since file addresses are handled above.
  options.allow_file = false;
  loader->request_ = net::HttpRequest::Get(loader->url_, std::move(options));
  return loader;
}

Loader::~Loader() = default;

void Loader::Refresh() const {
  // Once done_ is set the request is not looked at again, so a later call cannot replace the
  // result.
  if (done_ || !request_ || !request_->IsDone()) return;
  done_ = true;
  if (!request_->Error().empty()) {
    error_ = request_->Error();
  } else if (!request_->StatusOk()) {
    error_ = "HTTP error " + std::to_string(request_->Status());
  } else {
    bytes_ = request_->Body();
  }
}

bool Loader::IsDone() const {
  Refresh();
  return done_;
}

float Loader::Progress() const {
  Refresh();
  if (done_) return 1.0f;
  return request_ ? request_->Progress() : 0.0f;
}

const std::string& Loader::Error() const {
  Refresh();
  return error_;
}

const Bytes& Loader::GetBytes() const {
  Refresh();
  return bytes_;
}

std::string Loader::Text() const {
  Refresh();
  return std::string(bytes_.begin(), bytes_.end());
}

std::shared_ptr<content::Package> Loader::GetPackage() {
  Refresh();
  if (!done_ || !error_.empty()) return nullptr;
  if (!package_tried_) {
    // Set before decoding, so a failed attempt is not repeated: its reason goes to error_ and the
    // check above then returns null.
    package_tried_ = true;
    std::string error;
    package_ = content::Package::FromBytes(LastSegment(url_), bytes_, &error);
    if (!package_) error_ = error;
  }
  return package_;
}

void Loader::Dispose() {
  if (request_ && !request_->IsDone()) request_->Cancel();
  request_.reset();
  // done_ is read without a Refresh, so a request that finished unnoticed also ends as "disposed".
  // A package decoded earlier stays available.
  if (!done_) {
    done_ = true;
    error_ = "disposed";
  }
  bytes_.clear();
  bytes_.shrink_to_fit();
}

}  // namespace engine::content
