#pragma once
// Per-kind decoding of package entries; used by Package.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/asset.h"

namespace engine::content::detail {

// Reads a file of the archive by entry name; nothing when it is missing or too big.
using EntryReader = std::function<std::optional<Bytes>(const std::string& entry, std::string* error)>;

// Decodes one manifest entry ({"name", "kind", "file", ...}).
std::shared_ptr<Asset> DecodeAsset(const nlohmann::json& entry, const EntryReader& read, std::string* error);

}  // namespace engine::content::detail
