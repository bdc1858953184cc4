#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>

namespace engine::render {

using Vector4 = std::array<float, 4>;

// How the renderer draws an element that carries the material.
enum class Shader {
  Default,    // texture times colour
  Gray,       // desaturated texture times colour
  GuideMask,  // the element's colour everywhere except a round hole
};

// A drawing mode with float and vector parameters. The hole of GuideMask is
// centred at "_Center" (x, y in the local space of the canvas the element is
// on, units of the canvas) with radius "_Silder" (canvas units).
class Material {
 public:
  explicit Material(std::string name, Shader shader = Shader::Default)
      : name_(std::move(name)), shader_(shader) {}

  // The materials the renderer implements: "Gray" and "GuideMask" (a fresh
  // instance each call). Null for any other name.
  static std::shared_ptr<Material> Builtin(const std::string& name);
  // {"shader": "Gray"|"GuideMask"|"Default", "floats": {...}, "vectors": {"k": [x,y,z,w]}}.
  // Null when the text is not such an object.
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
