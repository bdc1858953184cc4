#pragma once
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine::render {

using Vector4 = std::array<float, 4>;

// How the renderer draws an element that carries the material.
enum class Shader {
  Default,    // texture times colour
  Grayscale,  // desaturated texture times colour
  HoleMask,   // the element's colour everywhere except a round hole
};

// The shader of that name ("Default", "Grayscale", "HoleMask"), else the shader of the built-in
// material of that name (EngineSettings::materials); none for anything else.
std::optional<Shader> ShaderNamed(std::string_view name);

// A drawing mode with float and vector parameters. The hole of HoleMask is
// centred at the vector named by EngineSettings::materials.hole_center (x, y in
// the local space of the canvas the element is on, units of the canvas) with
// the radius named by hole_radius (canvas units).
class Material {
 public:
  explicit Material(std::string name, Shader shader = Shader::Default)
      : name_(std::move(name)), shader_(shader) {}

  // A fresh material of a shader's name or of a built-in material's name
  // (ShaderNamed); a hole mask starts with its hole at 0, 0 of radius 0. Null for
  // any other name.
  static std::shared_ptr<Material> Builtin(const std::string& name);
  // {"shader": <ShaderNamed name>, "floats": {...}, "vectors": {"k": [x,y,z,w]}}
  // (no shader: Default). Null when the text is not such an object or names no shader.
  static std::shared_ptr<Material> FromJson(const std::string& name, const std::string& json);

  const std::string& Name() const { return name_; }
  Shader GetShader() const { return shader_; }

  void SetFloat(const std::string& key, float v) { floats_[key] = v; }
  float GetFloat(const std::string& key, float fallback = 0) const;
  bool HasFloat(const std::string& key) const { return floats_.count(key) != 0; }
  void SetVector(const std::string& key, Vector4 v) { vectors_[key] = v; }
  Vector4 GetVector(const std::string& key, Vector4 fallback = {0, 0, 0, 0}) const;
  bool HasVector(const std::string& key) const { return vectors_.count(key) != 0; }

 private:
  std::string name_;
  Shader shader_;
  std::map<std::string, float> floats_;
  std::map<std::string, Vector4> vectors_;
};

}  // namespace engine::render
