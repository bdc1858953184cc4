#pragma once
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Node;
}

namespace engine::content {

// Builds a detached node tree from its JSON form (docs/content-format.md).
// Components are made by registered type name and read their fields; no hook
// runs until a copy is instantiated. Null with a reason on bad input.
std::shared_ptr<Node> BuildNodeTemplate(const nlohmann::json& tree, std::string* error = nullptr);

}  // namespace engine::content
