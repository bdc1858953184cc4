// Decoded texts live in their parse's arena: they must outlive the root,
// survive copies and moves of their message, and read like std::string.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "proto/messages.h"
#include "reference_peer.pb.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Language rows with the given texts, encoded by the peer.
Bytes LanguageFile(const std::vector<std::string>& texts) {
  peer::Tables t;
  int id = 0;
  for (const auto& s : texts) {
    auto* r = t.add_language_res();
    r->set_id(++id);
    r->set_chinese_name(s);
    r->set_english_name(s + "!");
  }
  return ToBytes(t.SerializeAsString());
}

TEST(Texts, RowsKeepTheirTextsAfterTheRootIsGone) {
  std::shared_ptr<const proto::LanguageReference> row;
  {
    const Bytes file = LanguageFile({"first row", std::string(40, 'x') + "\xE7\xAE\xAD"});
    proto::ReferenceManager root;
    ASSERT_TRUE(root.Parse(file, 0, static_cast<int32_t>(file.size())));
    row = root.language_res(1);
  }  // the root and the bytes are gone
  EXPECT_EQ(row->chinese_name(), std::string(40, 'x') + "\xE7\xAE\xAD");
  EXPECT_EQ(row->english_name(), std::string(40, 'x') + "\xE7\xAE\xAD!");
}

TEST(Texts, CopiesAndMovesOwnTheirTexts) {
  const Bytes file = LanguageFile({"a text longer than any small-string buffer"});
  auto root = std::make_unique<proto::ReferenceManager>();
  ASSERT_TRUE(root->Parse(file, 0, static_cast<int32_t>(file.size())));
  proto::LanguageReference copy = *root->language_res(0);
  proto::LanguageReference moved = std::move(*root->language_res(0));
  proto::LanguageReference assigned;
  assigned = *root->language_res(0);
  root.reset();  // the last holder of the arena
  for (const auto* m : {&copy, &moved, &assigned}) {
    EXPECT_EQ(m->chinese_name(), "a text longer than any small-string buffer");
    EXPECT_TRUE(m->has_chinese_name());
  }
  // A message parsed on its own holds its texts itself, also when moved.
  proto::LanguageReference row;
  const Bytes one{0x08, 0x01, 0x12, 0x05, 'h', 'e', 'l', 'l', 'o'};
  ASSERT_TRUE(row.Parse(one, 0, static_cast<int32_t>(one.size())));
  proto::LanguageReference taken = std::move(row);
  row.Clear();
  EXPECT_EQ(taken.chinese_name(), "hello");
  // A second parse replaces the texts; a copy of the first keeps them.
  const proto::LanguageReference before = taken;
  const Bytes two{0x12, 0x02, 'h', 'i'};
  ASSERT_TRUE(taken.Parse(two, 0, static_cast<int32_t>(two.size())));
  EXPECT_EQ(taken.chinese_name(), "hi");
  EXPECT_EQ(before.chinese_name(), "hello");
}

TEST(Texts, ManyLongTextsAcrossArenaChunksReadExactly) {
  // Texts from empty to past the largest chunk, far more bytes than the
  // first chunk holds, each one distinct.
  std::mt19937 rng(3);
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) {
    const size_t n = i % 500 == 7 ? 70000 + rng() % 1000 : i % 97 == 0 ? 30000 : rng() % 220;
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    texts.push_back(s);
  }
  const Bytes file = LanguageFile(texts);
  proto::ReferenceManager root;
  ASSERT_TRUE(root.Parse(file, 0, static_cast<int32_t>(file.size())));
  ASSERT_EQ(root.language_res_size(), static_cast<int32_t>(texts.size()));
  for (size_t i = 0; i < texts.size(); ++i) {
    const auto& row = *root.language_res(static_cast<int32_t>(i));
    ASSERT_EQ(row.chinese_name(), texts[i]) << i;
    ASSERT_EQ(row.english_name(), texts[i] + "!") << i;
    ASSERT_EQ(row.chinese_name().c_str()[texts[i].size()], '\0') << i;
  }
}

TEST(Texts, ReadLikeAConstString) {
  proto::MessageHead head;
  head.set_session_id(std::string("sess-1"));
  head.set_user_id("user");
  const std::string s = head.session_id();
  const std::string& bound = head.user_id();
  const std::string_view v = head.session_id();
  EXPECT_EQ(s, "sess-1");
  EXPECT_EQ(bound, "user");
  EXPECT_EQ(v, "sess-1");
  EXPECT_TRUE(head.session_id() == std::string("sess-1"));
  EXPECT_TRUE(std::string("sess-1") == head.session_id());
  EXPECT_TRUE(head.session_id() != head.user_id());
  EXPECT_TRUE(head.session_id() < head.user_id());
  EXPECT_EQ(head.session_id() + "/" + head.user_id(), "sess-1/user");
  EXPECT_EQ("<" + head.user_id() + '>', "<user>");
  EXPECT_EQ(head.session_id().size(), 6u);
  EXPECT_EQ(std::string_view(head.session_id().c_str()), "sess-1");
  EXPECT_EQ(head.session_id().rfind("sess", 0), 0u);
  EXPECT_EQ(head.session_id().substr(5), "1");
  std::ostringstream out;
  out << head.user_id();
  EXPECT_EQ(out.str(), "user");
  for (const bool have : {true, false}) {
    const std::string picked = have ? head.user_id() : "";
    EXPECT_EQ(picked, have ? "user" : "");
  }
  std::map<std::string, int> by_name{{head.user_id(), 1}};
  EXPECT_EQ(by_name.count(head.user_id()), 1u);
  std::string assigned;
  assigned = head.user_id();
  assigned += head.session_id();
  EXPECT_EQ(assigned, "usersess-1");
  // Texts set by hand are copies: the source may go away.
  {
    std::string gone(50, 'g');
    head.set_user_id(gone);
  }
  EXPECT_EQ(head.user_id(), std::string(50, 'g'));
  head.set_user_id(head.user_id());  // from itself
  EXPECT_EQ(head.user_id(), std::string(50, 'g'));
  head.set_user_id(head.session_id());
  EXPECT_EQ(head.user_id(), "sess-1");
  head.set_user_id(nullptr);
  EXPECT_FALSE(head.has_user_id());
  EXPECT_TRUE(head.user_id().empty());
  EXPECT_EQ(head.user_id().c_str()[0], '\0');
}

TEST(Texts, ADecodedTextIsNulTerminatedWhereTheBytesGoOn) {
  // The text's bytes are followed by more of the file, not by a NUL.
  const Bytes b{0x12, 0x03, 'a', 'b', 'c', 0x1A, 0x01, 'z'};
  proto::LanguageReference row;
  ASSERT_TRUE(row.Parse(b, 0, static_cast<int32_t>(b.size())));
  EXPECT_STREQ(row.chinese_name().c_str(), "abc");
  EXPECT_STREQ(row.english_name().c_str(), "z");
}

}  // namespace
