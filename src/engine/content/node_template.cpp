/*
 * Builds a detached node tree from parsed JSON. BuildNodeTemplate checks the root and creates it,
 * then Fill applies a node's own fields and components and recurses into its children in document
 * order. The first error stops the walk: false travels up the recursion, the reason sits in one
 * shared string and the partly built root is dropped.
 */
#include "engine/content/node_template.h"
#include "engine/core/json_number.h"

#include <nlohmann/json.hpp>

#include <limits>

#include "engine/core/component_registry.h"
#include "engine/core/node.h"

namespace engine::content {
namespace {

// Bounds Fill's recursion, and with it the stack that nested input can use. The root is depth 0,
// so depth 64 is accepted and 65 refused.
constexpr int kMaxDepth = 64;

// Templates are downloaded content: a number no float can hold is refused, not cast.
bool AsFloat(const nlohmann::json& v, float* out) { return JsonToFloat(v, *out); }

// A missing key is a success that leaves *out alone, so the node keeps its current value. Elements
// are gathered in `v` first, so a bad one leaves *out alone too.
bool ReadVec3(const nlohmann::json& j, const char* key, Vec3* out, std::string* error) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_array() || it->size() < 2 || it->size() > 3) {
    *error = std::string("\"") + key + "\" must be an array of 2 or 3 numbers";
    return false;
  }
  float v[3] = {0, 0, 0};
  // With two numbers the third comes from these defaults, not from the node: "scale" [2, 3] gives
  // (2, 3, 1), while "position" [2, 3] gives (2, 3, 0).
  if (std::string(key) == "scale") v[2] = 1;
  for (std::size_t i = 0; i < it->size(); ++i) {
    if (!AsFloat((*it)[i], &v[i])) {
      *error = std::string("\"") + key + "\" must hold numbers";
      return false;
    }
  }
  *out = Vec3(v[0], v[1], v[2]);
  return true;
}

// Applies `j` to a node that already has its name. `error` must not be null and must start out
// empty, because the child step tests it for emptiness.
bool Fill(Node& node, const nlohmann::json& j, int depth, std::string* error) {
  const std::string where = "node \"" + node.Name() + "\": ";
  if (depth > kMaxDepth) {
    *error = where + "nested too deep";
    return false;
  }
  // A tag of the wrong type is skipped, whereas a bad layer fails the template.
  if (auto it = j.find("tag"); it != j.end() && it->is_string()) node.SetTag(it->get<std::string>());
  if (auto it = j.find("layer"); it != j.end()) {
    // The range is tested as long long before the value is narrowed to int, so 4294967296 is
    // refused instead of turning into 0.
    if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 31) {
      *error = where + "\"layer\" must be an integer 0..31";
      return false;
    }
    node.SetLayer(it->get<int>());
  }
  Vec3 p = node.LocalPosition(), s = node.LocalScale();
  std::string why;
  if (!ReadVec3(j, "position", &p, &why) || !ReadVec3(j, "scale", &s, &why)) {
    *error = where + why;
    return false;
  }
  node.SetLocalPosition(p);
  node.SetLocalScale(s);
  if (auto it = j.find("rotation"); it != j.end()) {
    float degrees = 0;
    if (!AsFloat(*it, &degrees)) {
      *error = where + "\"rotation\" must be a number";
      return false;
    }
    node.SetLocalRotation(degrees);
  }
  if (auto it = j.find("components"); it != j.end()) {
    if (!it->is_array()) {
      *error = where + "\"components\" must be an array";
      return false;
    }
    for (const auto& c : *it) {
      const auto type = c.is_object() ? c.find("type") : c.end();
      if (!c.is_object() || type == c.end() || !type->is_string()) {
        *error = where + "a component needs a \"type\"";
        return false;
      }
      const std::string type_name = type->get<std::string>();
      // Checked before creation so that an unregistered name gets a message of its own.
      if (!ComponentRegistry::Global().Has(type_name)) {
        *error = where + "unknown component type \"" + type_name + "\"";
        return false;
      }
      const auto fields = c.find("fields");
      const nlohmann::json* fields_ptr = fields != c.end() ? &*fields : nullptr;
      if (!node.AddComponentByName(type_name, fields_ptr)) {
        *error = where + "component \"" + type_name + "\" could not be made";
        return false;
      }
    }
  }
  if (auto it = j.find("children"); it != j.end()) {
    if (!it->is_array()) {
      *error = where + "\"children\" must be an array";
      return false;
    }
    for (const auto& child : *it) {
      const auto name = child.is_object() ? child.find("name") : child.end();
      if (!child.is_object() || name == child.end() || !name->is_string()) {
        *error = where + "a child needs a \"name\"";
        return false;
      }
      Node* c = Node::Create(name->get<std::string>(), &node);
      if (!c || !Fill(*c, child, depth + 1, error)) {
        // A failed inner Fill has already named the deeper node; this text covers a null from
        // Create.
        if (error->empty()) *error = where + "child could not be made";
        return false;
      }
    }
  }
  // Last, so a hidden child of a template is built like the others.
  if (auto it = j.find("active"); it != j.end() && it->is_boolean() && !it->get<bool>()) node.SetActive(false);
  return true;
}

}  // namespace

std::shared_ptr<Node> BuildNodeTemplate(const nlohmann::json& tree, std::string* error) {
  // Fill writes its reason without a null check, so it gets this local even when the caller passed
  // no `error`.
  std::string why;
  const auto name = tree.is_object() ? tree.find("name") : tree.end();
  if (!tree.is_object() || name == tree.end() || !name->is_string()) {
    if (error) *error = "a template is an object with a \"name\"";
    return nullptr;
  }
  auto root = Node::CreateDetached(name->get<std::string>());
  if (!Fill(*root, tree, 0, &why)) {
    if (error) *error = why;
    return nullptr;
  }
  return root;
}

}  // namespace engine::content
