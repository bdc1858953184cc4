// The resource list file: what is read, how it is written, and which paths it may name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/content/xml_resource_list.h"

namespace {

// The text opens with a UTF-8 byte order mark, which the reader has to skip, and one item sits
// inside a Group to show that depth does not matter.
TEST(ResourceList, ReadsEveryItemBelowTheRootInDocumentOrder) {
  const char* text =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>"
      "<FileInfo>"
      "<Item Path=\"res/ui/LoginPanel.ui\" Size=\"120\" Version=\"3\" Md5=\"ab\" Deleted=\"False\"/>"
      "<Group><Item Path=\"res/models/monster.model\" Size=\"7\" Version=\"1\" Md5=\"\" Deleted=\"true\"/></Group>"
      "<Item Path=\"res/ui/loginpanel.ui\" Size=\"99\" Version=\"4\" Md5=\"cd\" Deleted=\"FALSE\"/>"
      "<Item Path=\"res/bins/reference.bytes\" Size=\"x\" Version=\"\" Md5=\"ef\" Deleted=\"False\"/>"
      "</FileInfo>";
  XmlResourceList list;
  ASSERT_TRUE(list.ReadFromXml(text));
  // Four items are read but the third repeats the path of the first in another case, so three
  // remain and the newer values take the first place.
  ASSERT_EQ(list.GetCount(), 3);
  const auto items = list.GetAllItems();
  // A later item with the same path (in any case) replaces the earlier one in place.
  EXPECT_EQ(items[0].Path, "res/ui/loginpanel.ui");
  EXPECT_EQ(items[0].Version, 4);
  EXPECT_EQ(items[0].Size, 99);
  EXPECT_EQ(items[0].Md5, "cd");
  EXPECT_FALSE(items[0].Deleted);
  EXPECT_EQ(items[1].Path, "res/models/monster.model");
  // Deleted is read in any case: "true" here, "False" and "FALSE" in the others.
  EXPECT_TRUE(items[1].Deleted);
  // Unreadable numbers read as 0.
  EXPECT_EQ(items[2].Size, 0);
  EXPECT_EQ(items[2].Version, 0);

  ASSERT_NE(list.GetItem("RES/UI/LOGINPANEL.UI"), nullptr);
  // An unknown path gives a null pointer, so callers must test the result before using it.
  EXPECT_EQ(list.GetItem("res/ui/none.ui"), nullptr);
  // Deleted items are not found by extension.
  EXPECT_EQ(list.FindItem(".model").size(), 0u);
  // The leading dot may be left out. One match remains, since the two login panel entries were
  // merged.
  EXPECT_EQ(list.FindItem("ui").size(), 1u);
}

TEST(ResourceList, KindsGoByExtension) {
  XmlResourceList list;
  // Names that merely contain the text are mixed in: ambientsound ends in the right letters but
  // has no dot, so only hit.sound is of that kind.
  for (const char* path : {"res/ui/a.ui", "res/UI/B.UI", "res/ui/c.gui", "res/ui/d.ui.bak", "res/ui.old/e.json",
                           "res/sounds/ambientsound", "res/sounds/hit.sound"})
    list.AddToItems({false, "", path, 1, 1});
  auto paths = [&](std::string_view ext) {
    std::vector<std::string> out;
    for (const auto& item : list.FindItem(ext)) out.push_back(item.Path);
    return out;
  };
  EXPECT_EQ(paths(".ui"), (std::vector<std::string>{"res/ui/a.ui", "res/UI/B.UI"}));
  EXPECT_EQ(paths("ui"), paths(".ui"));
  EXPECT_EQ(paths("sound"), (std::vector<std::string>{"res/sounds/hit.sound"}));
  EXPECT_EQ(paths(".json"), (std::vector<std::string>{"res/ui.old/e.json"}));
  // An empty extension finds nothing, not even ambientsound, which has none.
  EXPECT_TRUE(paths("").empty());
}

TEST(ResourceList, WritesDeclarationRootAndAttributesInOrder) {
  XmlResourceList list;
  // The fields are given as deleted, md5, path, size and version, which is not the order in which
  // the attributes are written.
  list.AddToItems({false, "0cc175b9", "res/ui/TipPanel.ui", 10, 2});
  list.AddToItems({true, "", "res/old.model", 0, 7});
  EXPECT_EQ(list.ToXml(),
            "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>"
            "<FileInfo>"
            "<Item Path=\"res/ui/TipPanel.ui\" Size=\"10\" Version=\"2\" Md5=\"0cc175b9\" Deleted=\"False\"/>"
            "<Item Path=\"res/old.model\" Size=\"0\" Version=\"7\" Md5=\"\" Deleted=\"True\"/>"
            "</FileInfo>");
  // What is written reads back the same.
  XmlResourceList back;
  ASSERT_TRUE(back.ReadFromXml(list.ToXml()));
  // Comparing the two texts covers the order of the items and all their attributes at once.
  EXPECT_EQ(back.ToXml(), list.ToXml());
}

TEST(ResourceList, NoXmlLeavesTheListEmpty) {
  XmlResourceList list;
  // This item makes the check meaningful: a count of 0 after a failed read shows that the old
  // content was dropped, not merely that nothing was added.
  list.AddToItems({false, "", "res/a.ui", 1, 1});
  for (const char* text : {"", "not xml", "<FileInfo><Item Path=\"a\"", "\xEF\xBB\xBF"}) {
    EXPECT_FALSE(list.ReadFromXml(text)) << text;
    EXPECT_EQ(list.GetCount(), 0) << text;
  }
}

// Paths are accepted only in plain form, with forward slashes and no empty, "." or ".." parts. So
// res//a.ui and ./res/a.ui fail although they lead nowhere outside, and res/.. fails although it
// only returns to its starting folder.
TEST(ResourceList, PathsMustStayInsideTheContentFolder) {
  struct Case {
    const char* path;
    bool safe;
  } cases[] = {
      {"res/ui/loginpanel.ui", true},
      {"res/bins/reference.bytes", true},
      {"../escape.txt", false},
      {"res/../../escape.txt", false},
      {"res/..", false},
      {"/etc/passwd", false},
      {"res\\ui\\a.ui", false},
      {"C:/x.ui", false},
      {"res//a.ui", false},
      {"./res/a.ui", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(XmlResourceList::IsSafePath(c.path), c.safe) << c.path;
}

}  // namespace
