/*
 * Turns shader names and JSON text into materials. A name is tried first as one of the own shader
 * names, then through the settings' built-in table. Both factories fix the shader at construction
 * and fill in parameters through the setters afterwards; a null result means that no shader was
 * found or the text was unusable.
 */
#include "engine/render/material.h"
#include "engine/core/json_number.h"
#include "engine/core/settings.h"

#include <nlohmann/json.hpp>

namespace engine::render {

namespace {
std::optional<Shader> OwnShader(std::string_view name) {
  if (name == "Default") return Shader::Default;
  if (name == "Grayscale") return Shader::Grayscale;
  if (name == "HoleMask") return Shader::HoleMask;
  return std::nullopt;
}
}  // namespace

std::optional<Shader> ShaderNamed(std::string_view name) {
  if (auto own = OwnShader(name)) return own;
  const auto& builtin = Settings().materials.builtin;
  // The mapped value goes to OwnShader, not back to this function, so aliases do not chain and a
  // circular table cannot loop.
  if (auto it = builtin.find(name); it != builtin.end()) return OwnShader(it->second);
  return std::nullopt;
}

std::shared_ptr<Material> Material::Builtin(const std::string& name) {
  const auto shader = ShaderNamed(name);
  if (!shader) return nullptr;
  auto m = std::make_shared<Material>(name, *shader);
  if (*shader == Shader::HoleMask) {
    m->SetVector(Settings().materials.hole_center, {0, 0, 0, 0});
    m->SetFloat(Settings().materials.hole_radius, 0);
  }
  return m;
}

std::shared_ptr<Material> Material::FromJson(const std::string& name, const std::string& json) {
  // The `false` turns parse exceptions off; bad text gives a discarded value, tested next.
  auto doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return nullptr;
  const auto it = doc.find("shader");
  if (it != doc.end() && !it->is_string()) return nullptr;
  const auto shader = it == doc.end() ? std::optional<Shader>(Shader::Default) : ShaderNamed(it->get<std::string>());
  if (!shader) return nullptr;
  auto m = std::make_shared<Material>(name, *shader);
  if (doc.contains("floats") && doc["floats"].is_object())
    for (auto& [k, v] : doc["floats"].items())
      if (float x; JsonToFloat(v, x)) m->SetFloat(k, x);
  if (doc.contains("vectors") && doc["vectors"].is_object())
    for (auto& [k, v] : doc["vectors"].items()) {
      if (!v.is_array()) continue;
      // Components not given stay 0, so [3, 4] is stored as 3, 4, 0, 0; elements past the fourth
      // are ignored.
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
