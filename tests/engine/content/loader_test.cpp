/*
 * Fetches content by address and checks what comes out: text, raw bytes, or a package whose
 * template becomes a live node. The fixture saves a package to a temporary directory, reads it
 * into memory and serves it from a loopback HTTP server, while file addresses read from the
 * directory directly. A loader finishes only while frames are being stepped, so the tests step an
 * engine until it is done and then look at the result or the error. The last test skips the
 * network and reads malformed templates straight from disk.
 */
#include "engine/content/loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/net/url.h"
#include "support/loopback_server.h"

namespace fs = std::filesystem;
using namespace engine::content;

namespace {

// A component with fields, as the game's own types are.
class Marker : public engine::Cloneable<Marker> {
 public:
  std::string label;
  int awakened = 0;
  // A missing label reads as empty instead of failing the template.
  void ReadFields(const nlohmann::json& f) override { label = f.value("label", ""); }

 protected:
  void Awake() override { ++awakened; }
};

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The string is what a template's "type" entry refers to, so the registration has to come
    // before a package using it is read.
    engine::ComponentRegistry::Global().Register<Marker>("Marker");
    // mkdtemp overwrites the X's in place, which takes a writable array and not a string literal.
    // Each test gets a directory of its own.
    char tmpl[] = "/tmp/ramparts-loader-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    PackageWriter w;
    // The tree covers what the first test reads back: a layer, a two-number position, an inactive
    // scaled child, and a Marker both with and without fields.
    w.AddTemplate("LoginPanel", {{"name", "LoginPanel"},
                                 {"layer", 5},
                                 {"position", {10, 20}},
                                 {"components", {{{"type", "Marker"}, {"fields", {{"label", "root"}}}}}},
                                 {"children",
                                  {{{"name", "OkButton"}, {"active", false}, {"scale", {2, 2, 1}}},
                                   {{"name", "Text"}, {"components", {{{"type", "Marker"}}}}}}}});
    // Comes second on purpose, since the main asset is expected to be the template added first.
    w.AddText("notes", "second asset");
    ASSERT_TRUE(w.Save(dir_ / "loginpanel.ui"));
    std::ifstream in(dir_ / "loginpanel.ui", std::ios::binary);
    package_bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());

    // The handler reads package_bytes_ through this, so the bytes are filled in before Start and
    // the server is stopped in TearDown while the fixture still exists.
    server_.Get("/res/ui/loginpanel.ui", [this](const testsupport::Request&, testsupport::Reply& res) {
      res.Set(std::string(package_bytes_.begin(), package_bytes_.end()), "application/octet-stream");
    });
    server_.Get("/res/fileinfo.xml", [](const testsupport::Request&, testsupport::Reply& res) {
      res.Set("<FileInfo/>", "text/xml");
    });
    server_.Get("/missing.ui", [](const testsupport::Request&, testsupport::Reply& res) {
      res.status = 404;
      res.Set("not here", "text/plain");
    });
    server_.Start();
  }
  void TearDown() override {
    server_.Stop();
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Frames of the real loop until the loader is done (the engine pumps HTTP).
  void Frames(engine::Engine& e, Loader& l) {
    // Bounds the wait to ten seconds. A timeout is not reported here: the function just returns,
    // and the caller's check of Ok or IsDone fails.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!l.IsDone() && std::chrono::steady_clock::now() < end) {
      e.StepFrames(1);
      engine::net::PumpWait(5);
    }
  }

  testsupport::HttpServer server_;
  fs::path dir_;
  Bytes package_bytes_;
};

TEST_F(LoaderTest, PackageOverHttpBuildsTheTemplate) {
  engine::Engine e;
  auto loader = Loader::Fetch(server_.Url("/res/ui/loginpanel.ui"));
  Frames(e, *loader);
  ASSERT_TRUE(loader->Ok()) << loader->Error();
  EXPECT_FLOAT_EQ(loader->Progress(), 1.0f);
  auto pkg = loader->GetPackage();
  ASSERT_TRUE(pkg) << loader->Error();
  // The package is named after the last segment of the address.
  EXPECT_EQ(pkg->Name(), "loginpanel.ui");
  // Asking again hands back the same package object, not a second one built from the bytes.
  EXPECT_EQ(pkg, loader->GetPackage());

  auto tmpl = pkg->MainAsset()->As<engine::Node>();
  ASSERT_TRUE(tmpl);
  EXPECT_FALSE(tmpl->InScene());
  EXPECT_EQ(tmpl->Layer(), 5);
  // Two numbers are enough for a position; z stays 0.
  EXPECT_EQ(tmpl->LocalPosition(), engine::Vec3(10, 20, 0));
  ASSERT_EQ(tmpl->ChildCount(), 2u);
  EXPECT_FALSE(tmpl->Find("OkButton")->ActiveSelf());
  EXPECT_EQ(tmpl->Find("OkButton")->LocalScale(), engine::Vec3(2, 2, 1));
  auto* marker = tmpl->GetComponent<Marker>();
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->label, "root");
  EXPECT_EQ(marker->awakened, 0);  // templates run no hooks

  // The package goes; the template taken from it still makes copies.
  pkg->Unload();
  // From here tmpl is the test's own hold on the template, independent of both the package and the
  // loader.
  loader->Dispose();
  engine::Node* copy = engine::Instantiate(*tmpl, nullptr);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->InScene());
  EXPECT_EQ(copy->GetComponent<Marker>()->label, "root");
  // Hooks run on the copy, once per component, and the child's Marker below is awakened along with
  // the root's. The template's own count stayed at 0.
  EXPECT_EQ(copy->GetComponent<Marker>()->awakened, 1);
  EXPECT_EQ(copy->Find("Text")->GetComponent<Marker>()->awakened, 1);
}

TEST_F(LoaderTest, OutcomesByAddress) {
  engine::Engine e;
  testsupport::ResettingServer resetting;
  {
    // The stream is a temporary, so it is closed and flushed at the semicolon, before a loader
    // opens the file.
    std::ofstream(dir_ / "plain.txt") << "local text";
  }
  struct Case {
    std::string url;
    std::string text;   // expected text when it works
    std::string error;  // expected part of the error, "" when it works
  };
  // Error strings are matched as substrings, so a message may carry more detail. An empty one
  // marks a case that must succeed.
  const std::vector<Case> cases = {
      {server_.Url("/res/fileinfo.xml"), "<FileInfo/>", ""},
      {engine::net::PathToFileUrl((dir_ / "plain.txt").string()), "local text", ""},
      // The form the content loader builds: "file:///" put in front of an absolute path.
      {"file:///" + (dir_ / "plain.txt").string(), "local text", ""},
      {server_.Url("/missing.ui"), "", "HTTP error 404"},
      {resetting.Url("/res/ui/x.ui"), "", engine::net::kConnectionResetError},
      {engine::net::PathToFileUrl((dir_ / "absent.ui").string()), "", "Couldn't open file"},
      {"ftp://127.0.0.1/x", "", "Unsupported address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto loader = Loader::Fetch(c.url);
    Frames(e, *loader);
    ASSERT_TRUE(loader->IsDone());
    if (c.error.empty()) {
      EXPECT_EQ(loader->Error(), "");
      EXPECT_EQ(loader->Text(), c.text);
    } else {
      EXPECT_NE(loader->Error().find(c.error), std::string::npos) << loader->Error();
      // A failed loader gives empty bytes and no package, so a caller that skips the error check
      // gets nothing rather than the body of a 404 page.
      EXPECT_TRUE(loader->GetBytes().empty());
      EXPECT_FALSE(loader->GetPackage());
    }
  }
}

TEST_F(LoaderTest, BytesThatAreNoPackageSayWhy) {
  engine::Engine e;
  auto loader = Loader::Fetch(server_.Url("/res/fileinfo.xml"));
  Frames(e, *loader);
  // The fetch itself succeeds, because the loader accepts whatever bytes arrive. Asking for a
  // package is what fails, and that failure then shows up in Error.
  ASSERT_TRUE(loader->Ok());
  EXPECT_FALSE(loader->GetPackage());
  EXPECT_FALSE(loader->Error().empty());
}

// A routine waits on the loader like on any other wait.
class Fetcher : public engine::Component {
 public:
  std::string url;
  std::string result;
  bool finished = false;
  // The loader is a local of the coroutine, so it lives in the coroutine frame across the wait.
  // The flag is set last, so whoever sees finished also sees result.
  engine::Routine Run() {
    auto loader = Loader::Fetch(url);
    co_await *loader;
    result = loader->Ok() ? loader->Text() : loader->Error();
    finished = true;
  }
};

TEST_F(LoaderTest, RoutinesAwaitLoaders) {
  engine::Engine e;
  engine::Node* n = engine::Node::Create("AssetLoader");
  auto* f = n->AddComponent<Fetcher>();
  // Set before Run is called, since the routine reads url when it starts the fetch.
  f->url = server_.Url("/res/fileinfo.xml");
  f->StartRoutine(f->Run());
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Only the engine's own frames pump the request here.
  while (!f->finished && std::chrono::steady_clock::now() < end) {
    e.StepFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(f->result, "<FileInfo/>");
}

TEST_F(LoaderTest, BadTemplatesFailThePackage) {
  struct Case {
    const char* what;
    nlohmann::json tree;
    const char* reason;
  };
  // Each tree breaks one rule, and the reason is a word the error must contain. Layer 99 is a
  // number but out of range, while "left" has the wrong type.
  const std::vector<Case> cases = {
      {"no name", {{"layer", 1}}, "name"},
      {"unknown component", {{"name", "A"}, {"components", {{{"type", "NoSuchThing"}}}}}, "unknown component"},
      {"bad position", {{"name", "A"}, {"position", "left"}}, "position"},
      {"bad layer", {{"name", "A"}, {"layer", 99}}, "layer"},
      {"child without name", {{"name", "A"}, {"children", {{{"layer", 1}}}}}, "child"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PackageWriter w;
    w.AddTemplate("T", c.tree);
    // Saving has to succeed: the writer stores the tree as given, and the fault is found when the
    // package is read.
    ASSERT_TRUE(w.Save(dir_ / "bad.ui"));
    std::string error;
    EXPECT_FALSE(Package::FromFile(dir_ / "bad.ui", &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
