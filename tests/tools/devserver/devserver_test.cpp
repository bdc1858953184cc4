// The local resource server: what it serves, what it refuses, and its fault switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "support/loopback_server.h"
#include "resource_server.h"

namespace fs = std::filesystem;

namespace {

class DevServerTest : public ::testing::Test {
 protected:
  // The content is written and the handlers are mounted before Start, so the first request already
  // finds both. The random folder name keeps test processes running side by side out of each
  // other's files.
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ramparts-devserver-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "res" / "ui");
    Write("res/ui/a.ui", std::string(1000, 'a'));
    Write("res/fileinfo.xml", "<FileInfo/>");
    devserver::ResourceOptions o;
    o.content = dir;
    resources = std::make_unique<devserver::ResourceServer>(o);
    resources->Mount(http.server());
    http.Start();
  }
  void TearDown() override {
    // Members are destroyed in reverse order, resources before http. Stopping here ends the
    // serving while the object behind the handlers still exists, and before its folder is removed.
    http.Stop();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void Write(const std::string& rel, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so a request made right after it
    // reads the full text. An existing file is replaced.
    std::ofstream(dir / rel, std::ios::binary) << text;
  }
  std::optional<testsupport::Reply> Get(const std::string& path) { return testsupport::HttpGet(http.port(), path); }

  fs::path dir;
  testsupport::HttpServer http;
  std::unique_ptr<devserver::ResourceServer> resources;
};

TEST(DevServerPaths, OnlyRelativePathsInsideTheContentFolder) {
  // Paths are relative with forward slashes. Parent steps, a leading slash, backslashes, a drive
  // letter, empty or "." segments, a trailing slash and the empty path are all refused.
  struct Case {
    const char* path;
    bool ok;
  } cases[] = {
      {"res/ui/a.ui", true},  {"res/fileinfo.xml", true}, {"../secret", false}, {"res/../../x", false},
      {"/etc/passwd", false}, {"res\\ui\\a.ui", false},   {"c:/x", false},      {"res//a", false},
      {"./res/a", false},     {"res/", false},            {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(devserver::ResourceServer::IsSafeContentPath(c.path), c.ok) << c.path;
}

TEST_F(DevServerTest, ServesTheVersionFileAndTheContent) {
  auto v = Get("/gameres/version.xml");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->status, 200);
  EXPECT_NE(v->body.find("version=\"1.0.3\""), std::string::npos);
  EXPECT_NE(v->body.find("<Item "), std::string::npos);

  auto a = Get("/gameres/android/res/ui/a.ui");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->status, 200);
  EXPECT_EQ(a->body, std::string(1000, 'a'));

  // Read on every request: a changed file is served changed.
  Write("res/ui/a.ui", "new");
  EXPECT_EQ(Get("/gameres/android/res/ui/a.ui")->body, "new");

  EXPECT_EQ(Get("/gameres/android/res/ui/missing.ui")->status, 404);
  EXPECT_EQ(Get("/gameres/android/res/../../etc/passwd")->status, 404);
  EXPECT_EQ(Get("/gameres/android/res/ui")->status, 404);  // a folder is no file

  const auto requests = resources->Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front(), "/gameres/version.xml");
}

TEST_F(DevServerTest, FaultSwitches) {
  // SetOptions takes a whole set, so each change starts from the current options; a fresh object
  // would lose the content folder.
  auto o = resources->Options();
  o.version = "2.0.0";
  o.failPaths = {"res/fileinfo.xml"};
  o.truncatePaths = {"res/ui/a.ui"};
  resources->SetOptions(o);

  EXPECT_NE(Get("/gameres/version.xml")->body.find("version=\"2.0.0\""), std::string::npos);
  EXPECT_EQ(Get("/gameres/android/res/fileinfo.xml")->status, 404);
  // The reply announces 1000 bytes and ends early: the client sees a failed transfer.
  auto t = Get("/gameres/android/res/ui/a.ui");
  // The client may report the broken transfer as no reply or as a short one, and both pass. Only a
  // complete 200 reply of 1000 bytes is wrong.
  EXPECT_FALSE(t && t->status == 200 && t->body.size() == 1000);

  o = resources->Options();
  o.refuseAll = true;
  resources->SetOptions(o);
  EXPECT_EQ(Get("/gameres/version.xml")->status, 503);

  // Has to be cleared first, or the delayed request would be answered with 503.
  o.refuseAll = false;
  o.delayMs = 150;
  resources->SetOptions(o);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Get("/gameres/version.xml")->status, 200);
  // The limit is 10 ms under the delay to allow for timer rounding. There is no upper limit, since
  // a busy machine may take longer.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));
}

// A reply cut without a length ends where the connection does: to the client it is a whole 200
// reply of half the bytes.
TEST_F(DevServerTest, CutReplyLooksWholeButHoldsHalf) {
  auto o = resources->Options();
  o.cutPaths = {"res/ui/a.ui"};
  resources->SetOptions(o);
  auto t = Get("/gameres/android/res/ui/a.ui");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->status, 200);
  // Without a length the client cannot tell that bytes are lacking, unlike with truncatePaths,
  // where the announced 1000 give the cut away. Half of 1000 is the 500 expected below.
  EXPECT_EQ(t->Header("Content-Length"), "");
  EXPECT_EQ(t->body, std::string(500, 'a'));
  // Other paths are served whole.
  EXPECT_EQ(Get("/gameres/android/res/fileinfo.xml")->body, "<FileInfo/>");
}

}  // namespace
