// The content compiler's table step on the real sources: what it writes, the dump back to sources,
// and sources it must reject with a message naming file, row and field.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "data/tables/global_config.h"
#include "proto/messages.h"
#include "table_binding.h"
#include "table_sources.h"
#include "table_step.h"
#include "support/table_test_util.h"

namespace {

namespace fs = std::filesystem;
using tabletest::ReadBytes;
using tabletest::ReadText;
using tabletest::ScratchDir;
using tabletest::WriteText;

// Puts each message on a line of its own. RejectedSource searches its regular expression in this
// joined text, so one matching message is enough, whatever else the compiler reported beside it.
std::string Joined(const std::vector<std::string>& errors) {
  std::string s;
  for (const auto& e : errors) s += e + "\n";
  return s;
}

// A copy of the real sources to break one thing in.
class Sources {
 public:
  // Without the recursive option the copy takes the files directly in the folder and no
  // subfolders. Each object has a folder of its own, so what one case breaks does not reach the
  // next.
  Sources() { fs::copy(tabletest::SourceTables(), dir_.path()); }
  const fs::path& path() const { return dir_.path(); }
  std::string Read(const std::string& file) const { return ReadText(path() / file); }
  void Write(const std::string& file, const std::string& text) const { WriteText(path() / file, text); }
  // Replaces the first occurrence; the test fails when there is none.
  void Replace(const std::string& file, const std::string& from, const std::string& to) const {
    // ASSERT_NE leaves only this function, not the calling test. After a failed search the file
    // stays as it was and the caller goes on, so an "is missing its error" failure further down
    // may have its cause here.
    std::string text = Read(file);
    auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << " has no " << from;
    Write(file, text.replace(at, from.size(), to));
  }
  // The row lands before the first closing root tag, which makes it the last row of the file.
  // Cases about row order depend on that place.
  void Append(const std::string& file, const std::string& row) const {
    Replace(file, "</ReferenceData>", row + "\n</ReferenceData>");
  }
  // Removes the whole line holding `marker`.
  void RemoveLine(const std::string& file, const std::string& marker) const {
    std::string text = Read(file);
    auto at = text.find(marker);
    ASSERT_NE(at, std::string::npos) << file << " has no " << marker;
    // When the marker is in the first line, rfind gives npos and adding 1 wraps it to 0, the start
    // of the text. For "abc\ndef\n" with the marker "e" at 5, begin is 4 and end is 8, so "def\n"
    // goes with its line break.
    auto begin = text.rfind('\n', at) + 1;
    auto end = text.find('\n', at) + 1;
    Write(file, text.erase(begin, end - begin));
  }

 private:
  ScratchDir dir_;
};

// Compiles in this process and compares with the file the build left on disk. It fails when that
// file is stale and also when two compilations of the same rows differ in a single byte.
TEST(TableCompiler, TheBuildWroteWhatTheSourcesCompileTo) {
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> errors;
  ASSERT_TRUE(contentc::CompileTables(tabletest::SourceTables(), bytes, errors)) << Joined(errors);
  EXPECT_EQ(bytes, ReadBytes(tabletest::BuiltReferenceData()));
}

// Dump and compile have to undo each other: built file to XML to bytes again, with no byte
// changed. A field the dump left out or wrote differently would show up in the last comparison.
TEST(TableCompiler, DumpedSourcesCompileToTheSameFile) {
  ScratchDir dumped;
  std::ostringstream out, log;
  const auto original = ReadBytes(tabletest::BuiltReferenceData());
  ASSERT_EQ(contentc::RunDumpStep(tabletest::BuiltReferenceData(), dumped.path(), out, log), 0) << log.str();
  EXPECT_TRUE(fs::exists(dumped.path() / "tower.xml"));
  EXPECT_TRUE(fs::exists(dumped.path() / "language.xml"));
  std::vector<std::uint8_t> again;
  std::vector<std::string> errors;
  ASSERT_TRUE(contentc::CompileTables(dumped.path(), again, errors)) << Joined(errors);
  EXPECT_EQ(again, original);

  // Without a folder the dump is one document holding every row.
  std::ostringstream doc;
  // The empty path selects the other form of the dump, in which the XML goes to the stream instead
  // of into a folder.
  ASSERT_EQ(contentc::RunDumpStep(tabletest::BuiltReferenceData(), {}, doc, log), 0);
  // The same bytes go through the game's own loader, to have a row count to hold against the
  // dump's.
  GlobalConfig::InitBin();
  ASSERT_TRUE(GlobalConfig::AnalyzeBin(original));
  const std::string text = doc.str();
  // Starting rfind at position 0 allows a match at the very start only, so this is a prefix test.
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  std::size_t rows = 0;
  // The trailing space makes this count opening row tags alone: <TowerReference id="1" matches
  // once, while <ReferenceData> and a closing </TowerReference> do not match.
  for (auto at = text.find("Reference "); at != std::string::npos; at = text.find("Reference ", at + 1)) ++rows;
  // The store drops the settlement and chapter-reward rows; the dump shows them.
  EXPECT_GT(rows, tabletest::TotalRows());
  EXPECT_NE(text.find("<SettlementReference "), std::string::npos);
}

TEST(TableCompiler, ADamagedFileDoesNotDump) {
  ScratchDir dir;
  auto bytes = ReadBytes(tabletest::BuiltReferenceData());
  // Cutting at the end leaves the start of the file intact, so the dump has to notice that the
  // data stops short instead of accepting the rows it could read.
  bytes.resize(bytes.size() - 2);
  // The iterator pair carries zero bytes over. A string built from a plain char pointer would end
  // at the first one.
  WriteText(dir.path() / "cut.bytes", std::string(bytes.begin(), bytes.end()));
  std::ostringstream out, log;
  EXPECT_EQ(contentc::RunDumpStep(dir.path() / "cut.bytes", {}, out, log), 1);
  EXPECT_NE(log.str().find("cut.bytes"), std::string::npos) << log.str();
}

// Texts the dump must carry whole: control characters come back from their character
// references; a NUL or bytes that are not UTF-8 stop the dump, naming the row and field.
TEST(TableCompiler, TextsAreDumpedWholeOrNotAtAll) {
  // The tested text goes into the second row, behind a harmless first one, so the "row 2" in the
  // expected message proves that rows are really counted. The lambda returns a value, which rules
  // out the ASSERT macros inside it.
  const auto file_with = [](const std::string& text, const fs::path& dir) {
    proto::ReferenceManager root;
    auto row = root.add_language_res();
    row->set_id(1);
    row->set_english_name("plain");
    auto second = root.add_language_res();
    second->set_id(2);
    second->set_chinese_name(text);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(root.ByteSize()));
    EXPECT_TRUE(root.Serialize(bytes, 0));
    WriteText(dir / "reference.bytes", std::string(bytes.begin(), bytes.end()));
    return bytes;
  };
  {
    ScratchDir dir, dumped;
    // The literal is split after \x01 because a hex escape takes every hex digit that follows:
    // "\x01b" would be the single character 0x1b. Tab, line feed and carriage return are here
    // because an XML parser turns them into other white space in an attribute unless they are
    // written as character references.
    const auto bytes = file_with("a\x01" "b\tc\nd\re <&\"> \x1f \xE7\xAE\xAD", dir.path());
    std::ostringstream out, log;
    ASSERT_EQ(contentc::RunDumpStep(dir.path() / "reference.bytes", dumped.path(), out, log), 0) << log.str();
    std::vector<std::string> errors;
    // Reads and encodes directly instead of calling CompileTables, which also checks the content
    // and would refuse a language table of two rows for its missing texts.
    const contentc::DataSet back = contentc::ReadTableSources(dumped.path(), contentc::TableInfos(), errors);
    ASSERT_TRUE(errors.empty()) << Joined(errors);
    EXPECT_EQ(contentc::EncodeReferenceData(back), bytes);
  }
  // The text is a std::string with a given length so that the NUL case keeps all its 3 bytes. The
  // last case, U+FFFF, is well-formed UTF-8 but outside the characters XML allows, hence a reason
  // of its own.
  const struct {
    std::string text;
    const char* why;
  } refused[] = {
      {std::string("a\0b", 3), "holds a NUL character"},
      {"a\xFF", "is not UTF-8"},
      {"\xC0\x80", "is not UTF-8"},          // an over-long NUL
      {"\xED\xA0\x80", "is not UTF-8"},      // a surrogate
      {"\xE7\xAE", "is not UTF-8"},          // cut inside a character
      {"\xEF\xBF\xBF", "holds a character XML cannot hold"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.why);
    ScratchDir dir, dumped;
    file_with(r.text, dir.path());
    // Both forms of the dump must refuse alike, with exit code 1 and the same message.
    for (const bool to_folder : {true, false}) {
      std::ostringstream out, log;
      EXPECT_EQ(contentc::RunDumpStep(dir.path() / "reference.bytes", to_folder ? dumped.path() : fs::path(), out, log), 1);
      EXPECT_NE(log.str().find(std::string("LanguageReference row 2: field \"chinese_name\": the text ") + r.why),
                std::string::npos)
          << log.str();
      // Row 1 could have been printed before row 2 was found bad, so an empty stream shows that
      // the texts are checked before output begins.
      EXPECT_TRUE(out.str().empty());
    }
    EXPECT_FALSE(fs::exists(dumped.path() / "language.xml"));
  }
}

// One way to spoil the sources. The text in what also becomes the test's name, so it must stay
// unique once its punctuation is replaced. breakIt is a plain function pointer, which a lambda
// converts to only while it captures nothing.
struct BadSource {
  const char* what;
  void (*breakIt)(const Sources&);
  const char* expect;  // a regular expression the message must contain
};

// Each case changes one spot in a copy of the real tables and gives the message expected for it.
// The searched snippets are exact source text, so editing those table values means editing the
// case too, or Replace reports that the file "has no" such text. Row numbers count from 1; \d+
// stands where the number depends on the table's size. The out-of-range case uses 3000000000
// because a signed 32-bit field ends at 2147483647.
const BadSource kBadSources[] = {
    {"unknown field",
     [](const Sources& s) { s.Append("language.xml", R"(<LanguageReference id="500" chinese_name="x" english_name="y" colour="red"/>)"); },
     R"(language\.xml:\d+: LanguageReference row \d+: field "colour" is not a field)"},
    {"malformed number", [](const Sources& s) { s.Replace("tower.xml", R"(atk="10")", R"(atk="ten")"); },
     R"(tower\.xml:\d+: TowerReference row 1: field "atk": "ten" is not a 32-bit integer)"},
    {"number out of range", [](const Sources& s) { s.Replace("shop.xml", R"(item_count="1000")", R"(item_count="3000000000")"); },
     R"(shop\.xml:\d+: ShopReference row 1: field "item_count")"},
    {"unknown row", [](const Sources& s) { s.Append("wave.xml", R"(<Monster id="1"/>)"); },
     R"(wave\.xml:\d+: <Monster> is not a table row)"},
    {"XML syntax", [](const Sources& s) { s.Replace("item.xml", "</ReferenceData>", "<ItemReference id=\"9\""); },
     R"(item\.xml:\d+: XML error)"},
    {"repeated text id", [](const Sources& s) { s.Replace("language.xml", R"(<LanguageReference id="2" )", R"(<LanguageReference id="1" )"); },
     R"(language\.xml:\d+: LanguageReference row 2: field "id": the same as row 1)"},
    {"missing text", [](const Sources& s) { s.RemoveLine("language.xml", R"(<LanguageReference id="55" )"); },
     R"(text 55 is missing)"},
    {"gap in a level's waves", [](const Sources& s) { s.Replace("wave.xml", R"(custom="2" wave="3")", R"(custom="2" wave="4")"); },
     R"(waves of level 2: number 3 is missing)"},
    {"wave of an unknown monster", [](const Sources& s) { s.Replace("wave.xml", R"(monster_id="103")", R"(monster_id="999")"); },
     R"(wave\.xml:\d+: WaveReference row \d+: field "monster_id": no PVE monster has id 999)"},
    {"levels out of order", [](const Sources& s) {
       // Appended rows come last, here behind the rows of level 30, so a row of level 1 breaks the
       // rising order of levels.
       s.Append("wave.xml", R"(<WaveReference id="9901" custom="1" wave="3" monster_id="101" monster_count="1"/>)");
     },
     R"(WaveReference row \d+: field "custom": level 1 follows level 30)"},
    {"cell outside the footprint", [](const Sources& s) { s.Replace("tower.xml", R"(box_through="1")", R"(box_through="5")"); },
     R"(TowerReference row \d+: field "box_through": "5" is not a cell of footprint 2)"},
    {"footprint out of range", [](const Sources& s) { s.Replace("tower.xml", R"(box_type="6")", R"(box_type="9")"); },
     R"(TowerReference row \d+: field "box_type": 9 is outside 1\.\.6)"},
    {"unlock of an unknown tower", [](const Sources& s) { s.Replace("condition.xml", "104,110,114", "104,110,999"); },
     R"(condition\.xml:\d+: ConditionReference row 1: field "unlock_tower": tower 999 has no level-1 row)"},
    {"upgrade id equal to a monster id", [](const Sources& s) { s.Replace("condition.xml", R"(id="1001")", R"(id="201")"); },
     R"(ConditionReference row 1: field "id": 201 is the id of a PVP monster)"},
    {"monster without training", [](const Sources& s) { s.RemoveLine("condition.xml", R"(<ConditionReference id="206" )"); },
     R"(PVP monster 206 has no training row)"},
    {"gap in building levels", [](const Sources& s) { s.RemoveLine("building_level.xml", R"(id="103")"); },
     R"(levels of building type 1: number 3 is missing)"},
    {"main base without hit points", [](const Sources& s) { s.Replace("building_level.xml", R"(hp="100")", R"(hp="0")"); },
     R"(BuildingLevelReference row 1: field "hp": 0 is outside)"},
    {"walking monster without speed", [](const Sources& s) { s.Replace("pve_monster.xml", R"(spd="40")", R"(spd="0")"); },
     R"(PVEMonsterReference row 1: field "spd": 0 is outside 1\.\.)"},
    {"shift cage with one group", [](const Sources& s) { s.Replace("tower.xml", R"(box_through="0,1|1,3")", R"(box_through="0,1")"); },
     R"(field "box_through": a shift cage needs two groups)"},
};

// GoogleTest finds this function through the argument's namespace, so it has to stay beside
// BadSource. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const BadSource& b, std::ostream* os) { *os << b.what; }

class RejectedSource : public ::testing::TestWithParam<BadSource> {};

TEST_P(RejectedSource, NamesFileRowAndField) {
  Sources sources;
  GetParam().breakIt(sources);
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> errors;
  EXPECT_FALSE(contentc::CompileTables(sources.path(), bytes, errors));
  // A refused compilation hands back no bytes at all, so a caller cannot write a half-built table
  // file by mistake.
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(std::regex_search(Joined(errors), std::regex(GetParam().expect))) << Joined(errors);
}

INSTANTIATE_TEST_SUITE_P(Cases, RejectedSource, ::testing::ValuesIn(kBadSources),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           // GoogleTest accepts only letters, digits and underscores here: "gap in
                           // a level's waves" becomes "gap_in_a_level_s_waves". The cast matters
                           // because isalnum is undefined for negative char values.
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// The build runs the executable; a rejected source fails the run and writes nothing.
TEST(TableCompilerProgram, RejectsWithAMessageAndWritesNothing) {
  Sources sources;
  sources.Replace("tower.xml", R"(atk="10")", R"(atk="ten")");
  ScratchDir out;
  const fs::path log = out.path() / "log.txt";
  // The shell runs this line, so the paths are quoted against spaces, and 2> catches the error
  // stream. The log lies beside the "content" folder and not in it, apart from the program's own
  // output.
  std::string cmd = std::string("'") + CONTENTC_PATH + "' tables --src '" + sources.path().string() + "' --out '" +
                    (out.path() / "content").string() + "' 2> '" + log.string() + "'";
  int rc = std::system(cmd.c_str());
  EXPECT_NE(rc, 0);
  EXPECT_NE(ReadText(log).find("field \"atk\""), std::string::npos) << ReadText(log);
  EXPECT_FALSE(fs::exists(out.path() / "content" / contentc::kReferenceDataPath));

  // The second run uses the same output folder with good sources. It shows that the rejection came
  // from the broken table and not from the command line, and that a failed run leaves nothing that
  // hinders the next.
  cmd = std::string("'") + CONTENTC_PATH + "' tables --src '" + tabletest::SourceTables().string() + "' --out '" +
        (out.path() / "content").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(ReadBytes(out.path() / "content" / contentc::kReferenceDataPath), ReadBytes(tabletest::BuiltReferenceData()));
}

}  // namespace
