// Content kinds by extension: the part after the last dot of the path's last part.
#include "framework/content/content_path.h"

#include <gtest/gtest.h>

namespace {

// Each row pairs a path with the extension and stem expected from it, so one loop checks both
// functions on the same input. The extension keeps its dot and only the last dot splits:
// boom.wav.sound gives boom.wav and .sound. A path that ends in a slash has an empty last part, so
// both results are empty.
TEST(ContentPath, ExtensionAndStemOfTheLastPart) {
  struct Case {
    const char* path;
    const char* extension;
    const char* stem;
  } cases[] = {
      {"res/ui/loginpanel.ui", ".ui", "loginpanel"},
      {"res/sounds/button.sound", ".sound", "button"},
      {"res/sounds/boom.wav.sound", ".sound", "boom.wav"},
      {"res/ui.old/readme", "", "readme"},  // a dot in a folder is no extension
      {"res/sounds/.sound", ".sound", ""},
      {"plain", "", "plain"},
      {"res/ui/", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ContentPath::Extension(c.path), c.extension);
    EXPECT_EQ(ContentPath::Stem(c.path), c.stem);
  }
}

TEST(ContentPath, KindIgnoresCaseAndTextElsewhere) {
  EXPECT_TRUE(ContentPath::HasExtension("res/UI/LoginPanel.UI", ContentPath::kUI));
  EXPECT_TRUE(ContentPath::HasExtension("res/spriteatlases/common.spriteatlas", ContentPath::kSpriteAtlas));
  for (const char* notUi : {"res/ui/a.gui", "res/ui/a.ui.bak", "res/ui.old/a.json", "res/ui/aui", "res/ui/a."}) {
    SCOPED_TRACE(notUi);
    EXPECT_FALSE(ContentPath::HasExtension(notUi, ContentPath::kUI));
  }
  // A path without an extension must not match an empty argument, although both sides are empty
  // strings.
  EXPECT_FALSE(ContentPath::HasExtension("res/ui/a", ""));
}

// The whole last part has to equal the name, in any case and below any folder. As a folder name,
// in res/fileinfo.xml/x.ui, it does not count.
TEST(ContentPath, TheResourceListByItsName) {
  for (const char* path : {"res/fileinfo.xml", "RES/FileInfo.XML", "fileinfo.xml", "other/fileinfo.xml"})
    EXPECT_TRUE(ContentPath::IsResourceList(path)) << path;
  for (const char* path : {"res/fileinfo.xml.bak", "res/myfileinfo.xml", "res/fileinfo.xml/x.ui", "res/ui/a.ui"})
    EXPECT_FALSE(ContentPath::IsResourceList(path)) << path;
}

}  // namespace
