// Redirects: followed between web addresses, never to a local file, not even for a request that
// may read file addresses itself (content loading).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/content/loader.h"
#include "engine/net/http.h"
#include "engine/net/url.h"
#include "support/loopback_server.h"

namespace fs = std::filesystem;

namespace {

template <class T>
void RunUntilDone(T& waitable, double limit_seconds = 30) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_seconds);
  while (!waitable.IsDone() && std::chrono::steady_clock::now() < end) engine::net::PumpWait(10);
}

class Redirects : public ::testing::Test {
 protected:
  void SetUp() override {
    secret_ = fs::temp_directory_path() / ("ramparts-redirect-" + std::to_string(std::random_device{}()));
    std::ofstream(secret_, std::ios::binary) << "local secret";
    const std::string fileUrl = engine::net::PathToFileUrl(secret_.string());
    auto redirect = [](std::string to) {
      return [to](const testsupport::Request&, testsupport::Reply& res) {
        res.status = 302;
        res.headers.emplace_back("Location", to);
      };
    };
    server_.Get("/ok", [](const testsupport::Request&, testsupport::Reply& res) { res.Set("hello", "text/plain"); });
    server_.Get("/to-ok", redirect("/ok"));
    server_.Get("/to-file", redirect(fileUrl));
    server_.Start();
  }
  void TearDown() override {
    server_.Stop();
    std::error_code ec;
    fs::remove(secret_, ec);
  }
  testsupport::HttpServer server_;
  fs::path secret_;
};

TEST_F(Redirects, WebAddressesAreFollowed) {
  auto req = engine::net::HttpRequest::Get(server_.Url("/to-ok"));
  RunUntilDone(*req);
  ASSERT_EQ(req->Error(), "");
  EXPECT_EQ(req->Text(), "hello");
}

TEST_F(Redirects, ARedirectToAFileIsRefused) {
  for (bool allowFile : {false, true}) {
    SCOPED_TRACE(allowFile);
    engine::net::HttpOptions options;
    options.allow_file = allowFile;
    auto req = engine::net::HttpRequest::Get(server_.Url("/to-file"), options);
    RunUntilDone(*req);
    ASSERT_TRUE(req->IsDone());
    EXPECT_TRUE(req->Failed());
    EXPECT_EQ(req->Text().find("local secret"), std::string::npos);
  }
  // The content loader, which reads file addresses given to it directly, does not follow one.
  auto loader = engine::content::Loader::Fetch(server_.Url("/to-file"));
  RunUntilDone(*loader);
  ASSERT_TRUE(loader->IsDone());
  EXPECT_FALSE(loader->Ok());
  EXPECT_TRUE(loader->GetBytes().empty());
  // Read directly, the same file is there: the refusal above was the redirect's.
  auto direct = engine::content::Loader::Fetch(engine::net::PathToFileUrl(secret_.string()));
  ASSERT_TRUE(direct->Ok());
  EXPECT_EQ(direct->Text(), "local secret");
}

}  // namespace
