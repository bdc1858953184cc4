/*
 * Exercises preferences, atomic file writes, credential stores and the platform layer against real
 * files, environment variables and child processes. Tests that write files do so in a scratch
 * folder that goes when the test ends, and then read the result back through a fresh object or
 * straight from disk. The data paths, engine settings, URL opener, quit request and quit handlers
 * outlive a single test, so a test sets the ones it depends on first, and many put the defaults
 * back at the end. Handlers that capture local variables have to be removed before those variables
 * go.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/settings.h"
#include "engine/platform/paths.h"
#include "engine/platform/platform.h"
#include "engine/storage/credentials.h"
#include "engine/storage/preferences.h"

namespace fs = std::filesystem;
using engine::storage::Preferences;

namespace {

// A new, empty folder that lasts as long as the object. Declare it before anything that still
// writes into the folder when it is destroyed.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/ramparts-storage-XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~TempDir() {
    // With an error code remove_all reports a file system failure instead of throwing, which a
    // destructor must not do.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `body` in a child process that then exits, so nothing it held in
// memory survives; returns the child's exit status.
template <class F>
int InChildProcess(F body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child is a copy of the whole test runner. Leaving through _exit keeps it from returning
    // into the remaining tests and skips exit handlers and static destructors.
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal gives -1, so a crash cannot pass for status 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Preferences, SurviveTheProcess) {
  TempDir dir;
  engine::platform::SetPersistentDataPath(dir.path());
  // The engine is local to the body, so its destructor runs before the child's _exit and does the
  // writing.
  ASSERT_EQ(InChildProcess([] {
              engine::Engine e;
              auto& prefs = Preferences::Device();
              prefs.SetInt("MusicOn", 0);
              prefs.SetInt("SoundOn", 1);
              prefs.SetString("account", "\xe7\x8e\xa9\xe5\xae\xb6 one");
              // Not saved explicitly: the engine's end writes it.
            }),
            0);
  Preferences back(dir.path() / Preferences::kFileName);
  ASSERT_TRUE(back.Load());
  // Each fallback differs from the stored value, so a lost key cannot look like a kept one.
  EXPECT_EQ(back.GetInt("MusicOn", 1), 0);
  EXPECT_EQ(back.GetInt("SoundOn", 0), 1);
  EXPECT_EQ(back.GetString("account"), "\xe7\x8e\xa9\xe5\xae\xb6 one");
  // Defaults for what was never set.
  EXPECT_EQ(back.GetInt("missing", 7), 7);
  EXPECT_EQ(back.GetString("missing", "x"), "x");
  EXPECT_FALSE(back.HasKey("missing"));
  // No temporary file is left next to it.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    ++files;
    EXPECT_EQ(e.path().filename(), Preferences::kFileName);
  }
  EXPECT_EQ(files, 1);
}

// Each engine reads the preferences of the data folder in force when it first asks, keeps them to
// its end, and writes nowhere else: a folder used before (and removed since) is not made again.
TEST(Preferences, EachEngineKeepsThePreferencesOfItsOwnFolder) {
  TempDir dir;
  const fs::path a = dir.path() / "a", b = dir.path() / "b", c = dir.path() / "c";
  {
    engine::Engine first;
    // Set after the engine is made but before its first Device() call, which is when the folder is
    // settled.
    engine::platform::SetPersistentDataPath(a);
    Preferences::Device().SetInt("n", 1);
    {
      // While it lives, the second engine is the current one, and Device() answers with its
      // preferences.
      engine::Engine second;
      engine::platform::SetPersistentDataPath(b);
      EXPECT_FALSE(Preferences::Device().HasKey("n"));
      Preferences::Device().SetInt("n", 2);
      EXPECT_EQ(Preferences::Device().File(), b / Preferences::kFileName);
    }
    // The first engine is current again and still holds its own.
    EXPECT_EQ(Preferences::Device().GetInt("n"), 1);
    EXPECT_EQ(Preferences::Device().File(), a / Preferences::kFileName);
  }
  // Both engines have ended by now, so each file must hold its own engine's number: 1 in a, 2 in
  // b.
  for (const auto& [folder, n] : {std::pair{a, 1}, std::pair{b, 2}}) {
    Preferences back(folder / Preferences::kFileName);
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.GetInt("n"), n) << folder;
  }
  fs::remove_all(a);
  fs::remove_all(b);
  {
    engine::Engine third;
    engine::platform::SetPersistentDataPath(c);
    Preferences::Device().SetString("k", "v");
  }
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
  EXPECT_TRUE(fs::exists(c / Preferences::kFileName));
  // The scratch folder is about to go, so the data path returns to its default.
  engine::platform::SetPersistentDataPath({});
}

TEST(Preferences, KeysHoldOneTypeAndDeleteCleanly) {
  TempDir dir;
  Preferences p(dir.path() / "p.json");
  p.SetInt("k", 3);
  p.SetString("k", "text");  // replaces the int
  // The key now holds text, so asking for an int gives the fallback, as if the key were not there.
  EXPECT_EQ(p.GetInt("k", -1), -1);
  EXPECT_EQ(p.GetString("k"), "text");
  p.SetInt("n", 5);
  p.DeleteKey("k");
  EXPECT_FALSE(p.HasKey("k"));
  ASSERT_TRUE(p.Save());
  EXPECT_FALSE(p.Dirty());
  Preferences q(dir.path() / "p.json");
  ASSERT_TRUE(q.Load());
  EXPECT_FALSE(q.HasKey("k"));
  EXPECT_EQ(q.GetInt("n"), 5);
}

TEST(Preferences, DamagedFilesAreKeptAside) {
  TempDir dir;
  struct Case {
    const char* content;
    bool loads;
  };
  // An empty file, one cut short and one whose top level is not an object fail to load. A bad
  // entry inside a sound object costs only that entry: 99999999999 is above 2147483647, the
  // largest 32-bit int.
  const Case cases[] = {
      {"{\"ints\": {\"a\": 1}, \"strings\": {\"s\": \"v\"}}", true},
      {"", false},
      {"{\"ints\": {\"a\": ", false},
      {"[1, 2]", false},
      // Wrong types and out-of-range numbers are skipped, the rest is kept.
      {"{\"ints\": {\"a\": 1, \"big\": 99999999999, \"f\": \"x\"}, \"strings\": {\"n\": 3}}", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const auto file = dir.path() / "prefs.json";
    // Clears what an earlier case set aside, so the check below can only see this case's file.
    fs::remove(file.string() + ".damaged");
    { std::ofstream(file) << c.content; }
    Preferences p(file);
    EXPECT_EQ(p.Load(), c.loads);
    if (c.loads) {
      EXPECT_EQ(p.GetInt("a"), 1);
      EXPECT_FALSE(p.HasKey("big"));
      EXPECT_FALSE(p.HasKey("n"));
    } else {
      // A file that fails to load is moved, not copied: its path is free again and the bytes are
      // unchanged under the new name.
      EXPECT_FALSE(fs::exists(file));
      EXPECT_EQ(ReadAll(file.string() + ".damaged"), c.content);
    }
  }
}

TEST(Files, AtomicWriteReplacesWholeFiles) {
  TempDir dir;
  // Neither sub nor res exists yet; the first write has to make them.
  const auto file = dir.path() / "sub" / "res" / "fileinfo.xml";
  std::string error;
  ASSERT_TRUE(engine::platform::WriteFileAtomically(file, "first", &error)) << error;
  ASSERT_TRUE(engine::platform::WriteFileAtomically(file, "second", &error)) << error;
  EXPECT_EQ(ReadAll(file), "second");
  EXPECT_FALSE(engine::platform::WriteFileAtomically(dir.path(), "x", &error));  // a folder

  // Private unless asked otherwise.
  namespace fs = std::filesystem;
  // Under mask 022 a file created with the usual 0666 would come out as 0644, so finding 0600
  // shows that the write chose it. The requested 0644 loses nothing to this mask. The mask belongs
  // to the process, hence the restore at the end.
  const mode_t saved = ::umask(022);
  ASSERT_TRUE(engine::platform::WriteFileAtomically(file, "third", &error)) << error;
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  const auto shared = dir.path() / "shared.bin";
  ASSERT_TRUE(engine::platform::WriteFileAtomically(shared, "x", &error, 0644)) << error;
  EXPECT_EQ(fs::status(shared).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  ::umask(saved);
}

TEST(Files, ContainedRelativePaths) {
  using engine::platform::IsContainedRelativePath;
  // A path is refused for its form, not for where it leads: res/../a would stay inside but has a
  // dot-dot part. Empty parts, a trailing slash, backslashes and colons are refused too. The
  // explicit length 3 keeps the zero byte in the string.
  const std::pair<std::string, bool> cases[] = {
      {"res/ui/a.ui", true},         {"a", true},
      {"res/", false},               {"res//a.ui", false},
      {"./a", false},                {"res/../a", false},
      {"..", false},                 {"/abs", false},
      {"res\\a", false},            {"c:a", false},
      {std::string("a\0b", 3), false}, {"", false},
  };
  for (const auto& [path, inside] : cases) EXPECT_EQ(IsContainedRelativePath(path), inside) << path;
}

TEST(Credentials, MemoryStoreKeepsSecretsOutOfFiles) {
  TempDir dir;
  engine::platform::SetPersistentDataPath(dir.path());
  auto store = engine::storage::OpenCredentialStore(engine::storage::CredentialBackend::Memory);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->Backend(), "memory");
  EXPECT_FALSE(store->Lookup("alice").has_value());
  EXPECT_TRUE(store->Store("alice", "s3cret-pw"));
  // Storing under a name already present replaces the secret.
  EXPECT_TRUE(store->Store("alice", "newer-pw"));
  EXPECT_EQ(store->Lookup("alice").value(), "newer-pw");
  EXPECT_TRUE(store->Remove("alice"));
  // The result tells whether there was anything to remove, so the second call gives false.
  EXPECT_FALSE(store->Remove("alice"));
  EXPECT_FALSE(store->Lookup("alice").has_value());
  // Nothing was written to the data folder.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(Credentials, AutomaticChoiceWorksWithOrWithoutAService) {
  auto store = engine::storage::OpenCredentialStore();
  ASSERT_TRUE(store);
  // Without the service another backend is opened, and the rest of the test has nothing to check.
  if (store->Backend() != "secret-service") GTEST_SKIP() << "no secret service on this machine";
  engine::EngineSettings settings;
  settings.credentials.schema = "org.example.EngineTest";
  engine::Configure(settings);
  ASSERT_TRUE(store->Store("engine-test-account", "pw"));
  EXPECT_EQ(store->Lookup("engine-test-account").value_or(""), "pw");
  // Another schema is another application's: it does not see the item.
  settings.credentials.schema = "org.example.OtherTest";
  engine::Configure(settings);
  // The same open store stops finding the item once the settings change, so the schema is looked
  // up at the call and not fixed at opening.
  EXPECT_FALSE(store->Lookup("engine-test-account").has_value());
  // The item can only be found under its own schema; without switching back it would stay in the
  // user's real store.
  settings.credentials.schema = "org.example.EngineTest";
  engine::Configure(settings);
  EXPECT_TRUE(store->Remove("engine-test-account"));
  engine::Configure({});
}

TEST(Platform, ReportsTheNameTheSettingsGive) {
  EXPECT_EQ(engine::platform::Name(), "Linux");
  engine::EngineSettings settings;
  settings.platform_name = "TestOS";
  engine::Configure(settings);
  EXPECT_EQ(engine::platform::Name(), "TestOS");
  engine::Configure({});
  EXPECT_EQ(engine::platform::Name(), "Linux");
}

TEST(Platform, OpenUrlAcceptsOnlyWebAddresses) {
  std::vector<std::string> opened;
  // Records addresses instead of launching anything. It holds a reference to a local, so it is
  // taken out again at the end.
  engine::platform::SetUrlOpener([&](const std::string& u) {
    opened.push_back(u);
    return true;
  });
  struct Case {
    const char* url;
    bool opens;
  };
  // The scheme is matched without regard to case and has to be http or https; a space or a line
  // break rejects the address even then.
  const Case cases[] = {
      {"http://example.org/download", true},
      {"HTTPS://example.org/a?b=c&d=e", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"example.org", false},
      {"http://a b", false},
      {"http://a\n--flag", false},
      {"", false},
      {"; rm -rf /", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    opened.clear();
    EXPECT_EQ(engine::platform::OpenUrl(c.url), c.opens);
    // A refused address must not reach the opener at all; returning false is not enough.
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
  }
  engine::platform::SetUrlOpener({});
}

TEST(Platform, QuitHandlersRunOnceInOrder) {
  engine::platform::ClearQuitRequest();
  std::vector<int> order;
  const int a = engine::platform::AddQuitHandler([&] { order.push_back(1); });
  // A handler that throws must not keep the later ones from running, so 3 still follows 1.
  const int b = engine::platform::AddQuitHandler([&] { throw std::runtime_error("boom"); });
  const int c = engine::platform::AddQuitHandler([&] { order.push_back(3); });
  EXPECT_FALSE(engine::platform::QuitRequested());
  engine::platform::Quit();
  EXPECT_TRUE(engine::platform::QuitRequested());
  engine::platform::RunQuitHandlers();
  // The second run adds nothing, since each handler runs once.
  engine::platform::RunQuitHandlers();
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  for (int id : {a, b, c}) engine::platform::RemoveQuitHandler(id);
  engine::platform::ClearQuitRequest();
}

TEST(Platform, QuitStopsTheEngineAndRunsHandlersAtShutdown) {
  engine::platform::ClearQuitRequest();
  int ran = 0;
  int id = 0;
  {
    engine::Engine e;
    id = engine::platform::AddQuitHandler([&] { ++ran; });
    e.AddFrameSystem(engine::Phase::Update, &ran, [] { engine::platform::Quit(); });
    engine::RunOptions run;
    // Only an upper bound, so the test ends even if the quit is missed. The frame count below 5
    // shows that the quit ended the run.
    run.frames = 100;
    e.Run(run);
    EXPECT_LT(e.GetClock().FrameCount(), 5);
    // Run has returned but the handlers wait; they run when the engine is destroyed at the end of
    // this block.
    EXPECT_EQ(ran, 0);
  }
  EXPECT_EQ(ran, 1);
  engine::platform::RemoveQuitHandler(id);
  engine::platform::ClearQuitRequest();
}

// Without a path set, the folders are named by the settings below the system's places.
TEST(Platform, DefaultFoldersAreNamedByTheSettings) {
  TempDir dir;
  // Copies the value, because the pointer from getenv may not survive a later setenv. An empty
  // optional marks a variable that was not set, as opposed to one set to nothing.
  const auto saveEnv = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto data_home = saveEnv("XDG_DATA_HOME"), tmpdir = saveEnv("TMPDIR");
  ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  ::setenv("TMPDIR", dir.path().c_str(), 1);
  engine::EngineSettings settings;
  settings.folders.data = "neutral-data";
  settings.folders.temporary = "neutral-tmp";
  settings.folders.packaged = "neutral-packaged";
  engine::Configure(settings);
  // Empty paths drop whatever earlier tests set, so the folders come from the settings and the
  // environment again.
  engine::platform::SetPersistentDataPath({});
  engine::platform::SetPackagedDataPath({});
  engine::platform::SetTemporaryCachePath({});
  EXPECT_EQ(engine::platform::PersistentDataPath(), dir.path() / "neutral-data");
  EXPECT_TRUE(fs::is_directory(dir.path() / "neutral-data"));
  // The user's id is part of the name: for user 1000 the folder is neutral-tmp-1000.
  EXPECT_EQ(engine::platform::TemporaryCachePath(), dir.path() / ("neutral-tmp-" + std::to_string(::getuid())));
  EXPECT_EQ(engine::platform::PackagedDataPath().filename(), "neutral-packaged");
  // The link leads to the running program, so the packaged folder is expected right beside it.
  EXPECT_EQ(engine::platform::PackagedDataPath().parent_path(), fs::read_symlink("/proc/self/exe").parent_path());
  engine::Configure({});
  // The data path follows the settings without being set again: the default ones give "engine"
  // below the same data home.
  EXPECT_EQ(engine::platform::PersistentDataPath(), dir.path() / "engine");
  for (const auto& [name, value] : {std::pair{"XDG_DATA_HOME", data_home}, std::pair{"TMPDIR", tmpdir}}) {
    // A variable that was not set before is removed, not left empty.
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  // Done once TMPDIR is restored, so that later tests do not get a path below the scratch folder.
  engine::platform::SetTemporaryCachePath({});
}

TEST(Platform, FoldersExistAndFollowSettings) {
  TempDir dir;
  engine::platform::SetPersistentDataPath(dir.path() / "data");
  engine::platform::SetPackagedDataPath(dir.path() / "packaged");
  EXPECT_EQ(engine::platform::PersistentDataPath(), dir.path() / "data");
  // The test never makes this folder, so the platform layer must have. The packaged one is
  // compared by path only.
  EXPECT_TRUE(fs::is_directory(dir.path() / "data"));
  EXPECT_EQ(engine::platform::PackagedDataPath(), dir.path() / "packaged");
  EXPECT_TRUE(fs::is_directory(engine::platform::TemporaryCachePath()));
}

}  // namespace
