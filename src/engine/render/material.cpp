#include "engine/render/material.h"
#include "engine/core/json_number.h"

#include <nlohmann/json.hpp>

namespace engine::render {

std::shared_ptr<Material> Material::Builtin(const std::string& name) {
  if (name == "Gray") return std::make_shared<Material>(name, Shader::Gray);
  if (name == "GuideMask") {
    auto m = std::make_shared<Material>(name, Shader::GuideMask);
    m->SetVector("_Center", {0, 0, 0, 0});
    m->SetFloat("_Silder", 0);
    return m;
  }
  return nullptr;
}

std::shared_ptr<Material> Material::FromJson(const std::string& name, const std::string& json) {
  auto doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return nullptr;
  Shader shader = Shader::Default;
  std::string s = doc.value("shader", std::string("Default"));
  if (s == "Gray") shader = Shader::Gray;
  else if (s == "GuideMask") shader = Shader::GuideMask;
  auto m = std::make_shared<Material>(name, shader);
  if (doc.contains("floats") && doc["floats"].is_object())
    for (auto& [k, v] : doc["floats"].items())
      if (float x; JsonToFloat(v, x)) m->SetFloat(k, x);
  if (doc.contains("vectors") && doc["vectors"].is_object())
    for (auto& [k, v] : doc["vectors"].items()) {
      if (!v.is_array()) continue;
      Vector4 out{0, 0, 0, 0};
      for (std::size_t i = 0; i < 4 && i < v.size(); ++i)
        JsonToFloat(v[i], out[i]);
      m->SetVector(k, out);
    }
  return m;
}

float Material::GetFloat(const std::string& key, float fallback) const {
  auto it = floats_.find(key);
  return it == floats_.end() ? fallback : it->second;
}

Vector4 Material::GetVector(const std::string& key, Vector4 fallback) const {
  auto it = vectors_.find(key);
  return it == vectors_.end() ? fallback : it->second;
}

}  // namespace engine::render
