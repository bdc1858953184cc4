/*
 * Reads, edits and writes the resource list, held as a map from lower-cased path to item plus a
 * vector of the same keys in order. AddToItems and Clear change both together, which is what lets
 * the listing methods walk the vector and look each key up without a test. Reading feeds every
 * element through AddToItems, and Save writes the text that ToXml builds.
 */
#include "framework/content/xml_resource_list.h"

#include <pugixml.hpp>

#include <sstream>

#include "engine/log/log.h"
#include "engine/platform/paths.h"
#include "framework/content/content_path.h"

namespace {

bool ReadBool(const char* text) {
  // "TRUE" and "true" both count; other texts, "1" among them, read as false.
  return XmlResourceList::Lower(text) == "true";
}

int ReadInt(const char* text) {
  try {
    // stoi throws when no number leads the text or it does not fit an int, and both become 0.
    // Trailing text is ignored, so "12kb" reads as 12.
    return std::stoi(text);
  } catch (...) {
    return 0;
  }
}

}  // namespace

std::string XmlResourceList::Lower(std::string_view text) {
  std::string out(text);
  // Only ASCII letters change, whatever the locale, so the bytes of multi-byte UTF-8 characters
  // stay intact and keys are the same on every machine.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool XmlResourceList::IsSafePath(std::string_view path) { return engine::platform::IsContainedRelativePath(path); }

bool XmlResourceList::ReadFromXml(std::string_view text) {
  Clear();
  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8)) return false;
  pugi::xml_node root = doc.document_element();
  if (!root) return false;
  for (const pugi::xpath_node& xn : root.select_nodes(".//Item")) {
    pugi::xml_node n = xn.node();
    Item item;
    // A missing attribute does not reject the element: it falls back to empty text, 0 or not
    // deleted.
    item.Path = n.attribute("Path").as_string();
    item.Size = ReadInt(n.attribute("Size").as_string("0"));
    item.Version = ReadInt(n.attribute("Version").as_string("0"));
    item.Md5 = n.attribute("Md5").as_string();
    item.Deleted = ReadBool(n.attribute("Deleted").as_string("False"));
    AddToItems(item);
  }
  return true;
}

void XmlResourceList::AddToItems(const Item& item) {
  std::string key = Lower(item.Path);
  // Adding "Res/A.ui", "res/b.ui" and then "res/a.ui" leaves two entries: the first keeps its
  // place but now holds the third item. The key is pushed only when new, or the item would be
  // listed twice.
  auto [it, added] = itemDir.insert_or_assign(key, item);
  if (added) order_.push_back(std::move(key));
}

void XmlResourceList::Clear() {
  order_.clear();
  itemDir.clear();
}

std::vector<XmlResourceList::Item> XmlResourceList::GetAllItems() const {
  std::vector<Item> out;
  out.reserve(order_.size());
  for (const auto& k : order_) out.push_back(itemDir.at(k));
  return out;
}

const XmlResourceList::Item* XmlResourceList::GetItem(std::string_view path) const {
  auto it = itemDir.find(Lower(path));
  // The pointer leads into the map: it stays valid while other items are added, but Clear or
  // ReadFromXml ends it, and replacing the same path changes what it shows.
  return it == itemDir.end() ? nullptr : &it->second;
}

std::vector<XmlResourceList::Item> XmlResourceList::FindItem(std::string_view ext) const {
  // "ui" and ".ui" both become ".ui", while an empty extension stays empty.
  const std::string kind = !ext.empty() && ext.front() != '.' ? "." + std::string(ext) : std::string(ext);
  std::vector<Item> out;
  for (const auto& k : order_) {
    const Item& item = itemDir.at(k);
    if (!item.Deleted && ContentPath::HasExtension(item.Path, kind)) out.push_back(item);
  }
  return out;
}

std::string XmlResourceList::ToXml() const {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  decl.append_attribute("standalone") = "yes";
  pugi::xml_node root = doc.append_child("FileInfo");
  for (const auto& k : order_) {
    const Item& item = itemDir.at(k);
    pugi::xml_node n = root.append_child("Item");
    // The path goes out as it was written, not as the lower-cased key, so its casing survives a
    // round trip.
    n.append_attribute("Path") = item.Path.c_str();
    n.append_attribute("Size") = item.Size;
    n.append_attribute("Version") = item.Version;
    n.append_attribute("Md5") = item.Md5.c_str();
    n.append_attribute("Deleted") = item.Deleted ? "True" : "False";
  }
  std::ostringstream out;
  // The declaration node above is written as it stands; no indentation, no byte-order mark.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

bool XmlResourceList::Save(const std::string& filePath, std::string* error) const {
  std::string why;
  // A resource list is no secret: readable like the content it lists.
  if (!engine::platform::WriteFileAtomically(filePath, ToXml(), &why, 0644)) {
    engine::log::Error("cannot write resource list " + why);
    // The caller may pass no error text; the reason is logged either way.
    if (error) *error = why;
    return false;
  }
  return true;
}
