/*
 * Runs the HTTP client over real sockets against a server inside the test process. A request moves
 * on only when something pumps the network layer: most tests do so through RunUntilDone on their
 * own thread, while the last one relies on engine frames alone. The fixture registers the routes
 * before the server starts, and the tests then look at the request's error, status and body.
 * Client settings are global, so the fixture copies them before each test and puts them back
 * afterwards.
 */
#include "engine/net/http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "support/loopback_server.h"
#include "engine/core/engine.h"

namespace {

using engine::net::HttpRequest;

// A time-out no loopback transfer reaches, even in a loaded sanitizer run.
constexpr double kGenerous = 30;

// Pumps until the request ends or a generous wall-clock limit passes.
void RunUntilDone(HttpRequest& req, double limit_seconds = 2 * kGenerous) {
  // Reaching the limit just returns and reports nothing, so callers have to check the request's
  // state themselves.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_seconds);
  while (!req.IsDone() && std::chrono::steady_clock::now() < end) engine::net::PumpWait(10);
}

// The /stall handler shares mutex_, cv_ and released_ with the test thread: it waits for the flag,
// and TearDown sets it.
class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Get("/ok", [](const testsupport::Request&, testsupport::Reply& res) { res.Set("hello", "text/plain"); });
    server_.Get("/missing", [](const testsupport::Request&, testsupport::Reply& res) {
      res.status = 404;
      res.Set("no such thing", "text/plain");
    });
    // Three times the 100000-byte cap that GetOutcomes sets, sent as one body whose length is
    // known up front.
    server_.Get("/big", [](const testsupport::Request&, testsupport::Reply& res) {
      res.Set(std::string(300000, 'x'), "application/octet-stream");
    });
    server_.Get("/big-chunked", [](const testsupport::Request&, testsupport::Reply& res) {
      res.content_type = "application/octet-stream";
      // Yields 10000 bytes per call until the offset reaches 300000, so thirty chunks in all. The
      // client learns the size only as data arrives, and the eleventh chunk takes it past the
      // 100000-byte cap.
      res.chunks = [](std::size_t offset) -> std::optional<std::string> {
        if (offset >= 300000) return std::nullopt;
        return std::string(10000, 'y');
      };
    });
    server_.Get("/stall", [this](const testsupport::Request&, testsupport::Reply& res) {
      std::unique_lock lock(mutex_);
      // Five seconds is far longer than the time-outs under test, so those requests end on the
      // client's side first. The predicate keeps a spurious wake-up from releasing the reply
      // early.
      cv_.wait_for(lock, std::chrono::seconds(5), [this] { return released_; });
      res.Set("late", "text/plain");
    });
    server_.Post("/echo", [](const testsupport::Request& req, testsupport::Reply& res) {
      // Sends the content type and the body back in one reply, so a single comparison checks both.
      res.Set(req.Header("Content-Type") + "|" + req.body, "application/octet-stream");
    });
    server_.Start();
    // A copy, not a reference: tests change the global settings in place.
    saved_ = engine::net::Settings();
  }
  void TearDown() override {
    {
      // The flag changes under the mutex, so a handler between testing it and going to sleep
      // cannot miss the notification. Handlers are released before Stop so that a stalled one need
      // not sit out its five seconds.
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    cv_.notify_all();
    server_.Stop();
    engine::net::Settings() = saved_;
  }

  testsupport::HttpServer server_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool released_ = false;
  engine::net::HttpSettings saved_;
};

struct GetCase {
  const char* path;
  // Compared only in rows that expect no error; in the failing rows the value is not checked.
  long status;
  const char* body;        // expected body, or nullptr to skip
  const char* error_part;  // expected part of the error text, or "" for none
  double timeout = kGenerous;  // short only where the time-out is what is tested
};

TEST_F(HttpTest, GetOutcomes) {
  engine::net::Settings().max_body_bytes = 100000;
  const GetCase cases[] = {
      {"/ok", 200, "hello", ""},
      // An error status is a completed transfer: the body is there, no error text.
      {"/missing", 404, "no such thing", ""},
      // Announced length over the cap, and a chunked reply that grows past it.
      {"/big", 200, nullptr, "larger than 100000 bytes"},
      {"/big-chunked", 200, nullptr, "larger than 100000 bytes"},
      {"/stall", 0, nullptr, "timed out", 0.3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    engine::net::HttpOptions options;
    options.timeout_seconds = c.timeout;
    auto req = HttpRequest::Get(server_.Url(c.path), options);
    RunUntilDone(*req);
    ASSERT_TRUE(req->IsDone());
    // An empty error part means the transfer should complete, and only then are status and full
    // progress checked. The other rows look for a fragment of the error text.
    if (*c.error_part == '\0') {
      EXPECT_EQ(req->Error(), "");
      EXPECT_EQ(req->Status(), c.status);
      EXPECT_FLOAT_EQ(req->Progress(), 1.0f);
    } else {
      EXPECT_NE(req->Error().find(c.error_part), std::string::npos) << req->Error();
      // A refused reply may leave part of its data behind, but never more than the cap.
      EXPECT_LE(req->Body().size(), 100000u);
    }
    if (c.body) {
      EXPECT_EQ(req->Text(), c.body);
    }
  }
  // Each request has finished and been dropped by the end of its iteration, so none may still be
  // counted.
  EXPECT_EQ(engine::net::ActiveRequests(), 0u);
}

// The lower bound sits slightly under the 0.4 s time-out to allow for timer rounding. The upper
// bound of 3 s is below the handler's 5 s, so passing it means the time-out ended the request and
// not the late reply.
TEST_F(HttpTest, StallEndsAtTheTimeOutNotBefore) {
  engine::net::HttpOptions options;
  options.timeout_seconds = 0.4;
  auto req = HttpRequest::Get(server_.Url("/stall"), options);
  const auto start = std::chrono::steady_clock::now();
  RunUntilDone(*req);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(req->Failed());
  EXPECT_GE(took, 0.35);
  EXPECT_LT(took, 3.0);
}

TEST_F(HttpTest, PostSendsTheBytesAsTheyAre) {
  // The zero bytes would cut the body short if any step treated it as a C string. The expected
  // text is built from iterators for the same reason.
  std::vector<std::uint8_t> body = {0x0d, 0x00, 0x00, 0x00, 0xff, 0x01};
  auto req = HttpRequest::Post(server_.Url("/echo"), body);
  RunUntilDone(*req);
  ASSERT_EQ(req->Error(), "");
  const std::string expected = std::string("application/octet-stream|") + std::string(body.begin(), body.end());
  EXPECT_EQ(req->Text(), expected);
}

TEST_F(HttpTest, ResetIsReportedWithTheFixedText) {
  testsupport::ResettingServer resetting;
  auto req = HttpRequest::Get(resetting.Url("/file.ui"));
  RunUntilDone(*req);
  EXPECT_EQ(req->Error(), engine::net::kConnectionResetError);
}

TEST_F(HttpTest, AReplyCutShortIsAnError) {
  // With false the server ends the connection without a reset, so the request must still fail, but
  // with a text other than the fixed reset one.
  testsupport::ResettingServer closing(false);
  auto req = HttpRequest::Get(closing.Url("/res/ui/x.ui"));
  RunUntilDone(*req);
  EXPECT_TRUE(req->Failed());
  EXPECT_NE(req->Error(), engine::net::kConnectionResetError);
}

TEST_F(HttpTest, RefusedAddressesFail) {
  const char* urls[] = {
      "http://127.0.0.1:1/nothing-listens",
      "ftp://127.0.0.1/x",            // only http and https
      "file:///etc/hostname",          // not without allow_file
      "",
  };
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    auto req = HttpRequest::Get(url);
    RunUntilDone(*req);
    EXPECT_TRUE(req->Failed());
  }
}

TEST_F(HttpTest, DroppingARequestCancelsIt) {
  {
    auto req = HttpRequest::Get(server_.Url("/stall"));
    // One pump gets the transfer going, and the stalled handler keeps it from finishing. Leaving
    // the block destroys the request, and the count must drop to zero without another pump.
    engine::net::Pump();
    EXPECT_EQ(engine::net::ActiveRequests(), 1u);
  }
  EXPECT_EQ(engine::net::ActiveRequests(), 0u);
}

// The port speaks plain HTTP, so the TLS handshake cannot succeed. The request has to fail without
// retrying unencrypted, which would have fetched "hello".
TEST_F(HttpTest, HttpsToAPlainServerFailsInsteadOfFallingBack) {
  auto req = HttpRequest::Get("https://127.0.0.1:" + std::to_string(server_.port()) + "/ok");
  RunUntilDone(*req);
  EXPECT_TRUE(req->Failed());
  EXPECT_TRUE(req->Body().empty());
}

// A request made inside an engine advances with its frames alone, once per frame however many
// requests there are; an engine made after the first one went pumps as well.
TEST_F(HttpTest, FramesOfTheCurrentEnginePumpItsRequests) {
  // The second round builds a new engine after the first is destroyed, so pumping must attach to
  // the current engine and not just once per process.
  for (int round = 0; round < 2; ++round) {
    engine::Engine e;
    auto a = HttpRequest::Get(server_.Url("/ok"));
    auto b = HttpRequest::Get(server_.Url("/ok"));
    // Nothing here pumps directly; StepFrames must do it. The 1 ms sleeps give the server thread
    // time to answer, and 2000 turns bound the wait.
    for (int i = 0; i < 2000 && !(a->IsDone() && b->IsDone()); ++i) {
      e.StepFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(a->IsDone() && b->IsDone()) << "round " << round;
    EXPECT_EQ(a->Text(), "hello");
    EXPECT_EQ(b->Status(), 200);
  }
}

}  // namespace
