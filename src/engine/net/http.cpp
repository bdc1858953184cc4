/*
 * Runs HTTP requests over one shared curl multi handle. Get and Post set up a transfer and add it
 * there; it advances only when Pump or PumpWait is called, which AttachTo arranges for each
 * frame's input phase. While pumping, curl fills the request through OnWrite and OnProgress.
 * Completion, time-out and Cancel all end in Finish, which takes the request out of the active
 * map.
 */
#include "engine/net/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "engine/core/engine.h"

namespace engine::net {
namespace {

// The steady clock does not jump when the system time is changed, so time-outs keep their length.
double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string FormatBytesLimit(std::size_t limit) {
  return "Reply body larger than " + std::to_string(limit) + " bytes";
}

// curl words a reset as "... Connection reset by peer"; callers compare
// against one fixed text, so every spelling of it becomes that text.
std::string NormaliseError(CURLcode code, const char* buffer) {
  std::string text = (buffer && *buffer) ? buffer : curl_easy_strerror(code);
  const bool reset = text.find("Connection reset") != std::string::npos ||
                     text.find("connection reset") != std::string::npos;
  // The code must fit as well as the text, so other kinds of failure keep their own wording.
  if (reset && (code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR || code == CURLE_GOT_NOTHING ||
                code == CURLE_PARTIAL_FILE || code == CURLE_SSL_CONNECT_ERROR))
    return kConnectionResetError;
  return text;
}

}  // namespace

struct HttpRequest::Impl {
  CURLM* multi = nullptr;
  // These pointers do not own their requests, so a request must leave the map before it is freed;
  // Finish and the destructor see to that.
  std::unordered_map<CURL*, HttpRequest*> active;

  // Never destroyed: requests held by other statics may end after main.
  static Impl& Get() {
    static Impl* impl = new Impl();
    return *impl;
  }
  Impl() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi = curl_multi_init();
  }
  static size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto* req = static_cast<HttpRequest*>(user);
    const size_t n = size * count;
    // Checked before appending, so the body never exceeds the limit: with a limit of 100 and 90
    // bytes held, a chunk of 10 is kept and one of 11 ends the transfer.
    if (req->body_.size() + n > req->max_body_) {
      req->over_limit_ = true;
      return 0;  // makes curl stop with a write error
    }
    req->body_.insert(req->body_.end(), data, data + n);
    req->last_activity_ = NowSeconds();
    return n;
  }

  static int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* req = static_cast<HttpRequest*>(user);
    if (dltotal > 0) req->expected_ = static_cast<std::uint64_t>(dltotal);
    // Uploaded bytes count as well, so a long upload is not taken for silence. Curl also calls
    // this when nothing has moved, hence the comparison with the last total.
    const auto seen = static_cast<std::uint64_t>(dlnow + ulnow);
    if (seen != req->last_seen_bytes_) {
      req->last_seen_bytes_ = seen;
      req->last_activity_ = NowSeconds();
    }
    return 0;
  }

  void CollectFinished() {
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = active.find(msg->easy_handle);
      if (it == active.end()) continue;
      HttpRequest* req = it->second;
      // Finish removes the easy handle from the multi handle, after which curl's message may no
      // longer be read, so the result is copied out first.
      const CURLcode code = msg->data.result;
      long status = 0;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
      req->status_ = status;
      // The HTTP status does not decide success: a complete 404 reply finishes with an empty error
      // and 404 in status_.
      if (code == CURLE_OK) {
        req->Finish({});
      } else if (req->over_limit_ || code == CURLE_FILESIZE_EXCEEDED) {
        req->Finish(FormatBytesLimit(req->max_body_));
      } else {
        req->Finish(NormaliseError(code, req->error_buffer_));
      }
    }
  }

  void CheckTimeouts() {
    const double now = NowSeconds();
    // Late requests are gathered first because Finish erases from active, which would break the
    // loop over it.
    std::vector<HttpRequest*> late;
    // The time-out measures silence, not total duration: with 30 seconds, a transfer may run for
    // minutes as long as bytes keep moving.
    for (auto& [easy, req] : active)
      if (now - req->last_activity_ > req->timeout_) late.push_back(req);
    for (HttpRequest* req : late) {
      const auto ms = static_cast<long long>(req->timeout_ * 1000.0);
      req->Finish("Operation timed out after " + std::to_string(ms) + " milliseconds with " +
                  std::to_string(req->body_.size()) + " bytes received");
    }
  }

  void Pump(int wait_ms) {
    if (active.empty()) return;
    int running = 0;
    // Waits for socket activity for at most wait_ms; the per-frame Pump passes 0 and skips the
    // wait.
    if (wait_ms > 0) curl_multi_poll(multi, nullptr, 0, wait_ms, nullptr);
    curl_multi_perform(multi, &running);
    // Collecting comes before the time-out check, so a transfer that completed in this pump is not
    // reported as late.
    CollectFinished();
    CheckTimeouts();
  }
};

HttpSettings& Settings() {
  static HttpSettings settings;
  return settings;
}

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url, HttpOptions options) {
  std::shared_ptr<HttpRequest> req(new HttpRequest());
  req->url_ = std::move(url);
  req->options_ = std::move(options);
  req->Start(nullptr, {});
  return req;
}

std::shared_ptr<HttpRequest> HttpRequest::Post(std::string url, std::vector<std::uint8_t> body,
                                               std::string content_type, HttpOptions options) {
  std::shared_ptr<HttpRequest> req(new HttpRequest());
  req->url_ = std::move(url);
  req->options_ = std::move(options);
  req->Start(&body, content_type);
  return req;
}

HttpRequest::~HttpRequest() {
  // A request dropped midway is still in the multi handle and the map. It must leave both before
  // the cleanup below, or the next pump would use a freed object.
  if (!done_ && easy_) {
    auto& impl = Impl::Get();
    curl_multi_remove_handle(impl.multi, easy_);
    impl.active.erase(static_cast<CURL*>(easy_));
  }
  if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
  if (header_list_) curl_slist_free_all(static_cast<curl_slist*>(header_list_));
}

void HttpRequest::Start(std::vector<std::uint8_t>* post_body, const std::string& content_type) {
  auto& impl = Impl::Get();
  if (Engine* engine = Engine::CurrentOrNull()) AttachTo(*engine);
  const HttpSettings& settings = Settings();
  // Only a negative time-out falls back to the shared setting, so 0 is taken as given; for the
  // body limit, 0 means unset.
  timeout_ = options_.timeout_seconds >= 0 ? options_.timeout_seconds : settings.timeout_seconds;
  max_body_ = options_.max_body_bytes > 0 ? options_.max_body_bytes : settings.max_body_bytes;
  // The clock starts here, so a request that never receives a byte can still time out.
  last_activity_ = NowSeconds();

  CURL* easy = curl_easy_init();
  if (!easy || !impl.multi) {
    Finish("HTTP client unavailable");
    return;
  }
  easy_ = easy;
  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, options_.allow_file ? "http,https,file" : "http,https");
  // A redirect cannot lead to a local file, even when allow_file permits one as the first URL.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(settings.max_redirects));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings.ca_file.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, settings.ca_file.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // The added millisecond keeps the value off 0, which curl reads as its own default: 0 seconds
  // gives 1 and 2.5 seconds gives 2501.
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout_ * 1000.0) + 1);
  // Lets curl refuse a reply whose announced size is too large; OnWrite catches those that
  // announce none.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_body_));
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer_);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnWrite);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");

  curl_slist* headers = nullptr;
  for (const auto& h : options_.headers) headers = curl_slist_append(headers, h.c_str());
  if (post_body) {
    // Curl does not copy the data given as POSTFIELDS, so the body moves into the request, which
    // outlives the transfer.
    post_body_ = std::move(*post_body);
    headers = curl_slist_append(headers, ("Content-Type: " + content_type).c_str());
    headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, post_body_.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body_.size()));
  }
  // Curl uses this list without copying it, so the request keeps it until its destructor has
  // cleaned up the easy handle.
  header_list_ = headers;
  if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

  if (curl_multi_add_handle(impl.multi, easy) != CURLM_OK) {
    Finish("HTTP client refused the request");
    return;
  }
  // Only an accepted handle enters the map, so Finish after a refusal has nothing to remove.
  impl.active[easy] = this;
}

void HttpRequest::Finish(std::string error) {
  // The first outcome stands: cancelling a finished request does not change its error.
  if (done_) return;
  auto& impl = Impl::Get();
  if (easy_) {
    auto it = impl.active.find(static_cast<CURL*>(easy_));
    if (it != impl.active.end()) {
      curl_multi_remove_handle(impl.multi, easy_);
      impl.active.erase(it);
    }
  }
  error_ = std::move(error);
  done_ = true;
}

void HttpRequest::Cancel() { Finish("cancelled"); }

float HttpRequest::Progress() const {
  if (done_) return 1.0f;
  // Until the size is known this reads 0, then for example 250 of 1000 bytes gives 0.25. A failed
  // or cancelled request reads 1, like any finished one.
  if (expected_ == 0) return 0.0f;
  return std::clamp(static_cast<float>(body_.size()) / static_cast<float>(expected_), 0.0f, 1.0f);
}

void Pump() { HttpRequest::Impl::Get().Pump(0); }
void PumpWait(int max_wait_ms) { HttpRequest::Impl::Get().Pump(max_wait_ms); }
std::size_t ActiveRequests() { return HttpRequest::Impl::Get().active.size(); }

void AttachTo(Engine& engine) {
  // The address of this static is the key that keeps a second call from pumping twice a frame.
  static const int key = 0;
  if (engine.HasFrameSystems(&key)) return;
  engine.AddFrameSystem(Phase::Input, &key, [] { Pump(); });
}

}  // namespace engine::net
