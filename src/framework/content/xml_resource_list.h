#pragma once
// A resource list ("res/fileinfo.xml"): every content file with its size, version, digest and
// deleted flag, keyed by lower-cased path in the order keys were first added.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class XmlResourceList {
 public:
  struct Item {
    bool Deleted = false;
    std::string Md5;
    std::string Path;  // as written
    int Size = 0;
    int Version = 0;
  };

  // Replaces the list with the "Item" elements found anywhere below the document element.
  // False (list left empty) when the text is no XML document.
  bool ReadFromXml(std::string_view text);
  // Adds or replaces, in place, under the lower-cased path.
  void AddToItems(const Item& item);
  void Clear();
  int GetCount() const { return static_cast<int>(order_.size()); }
  std::vector<Item> GetAllItems() const;
  // Case-insensitive; null when missing.
  const Item* GetItem(std::string_view path) const;
  // Items of one kind that are not deleted, in list order: those whose extension is `ext`
  // (ContentPath; the leading dot may be left out, so "ui" finds "res/ui/a.ui" but not "a.gui").
  std::vector<Item> FindItem(std::string_view ext) const;
  // The list as its file text: declaration, "FileInfo", one "Item" per entry, no indentation.
  std::string ToXml() const;
  // Replaces `filePath` with ToXml() through a temporary file, so a failed write leaves the old
  // list whole; makes the folder when missing. False with the reason in `error` on failure.
  bool Save(const std::string& filePath, std::string* error = nullptr) const;

  static std::string Lower(std::string_view text);
  // A list path must be relative and stay inside the content folder: no "..", no leading "/",
  // no "\\", no ":" and no empty part.
  static bool IsSafePath(std::string_view path);

 private:
  std::vector<std::string> order_;
  std::unordered_map<std::string, Item> itemDir;
};
