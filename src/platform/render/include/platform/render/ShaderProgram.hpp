#pragma once
// A linked GLSL program; compile and link errors are logged and leave it invalid.
#include <string>

#include <glm/glm.hpp>

namespace vq {

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // `name` only labels log lines.
  bool Build(const char* name, const char* vertexSource, const char* fragmentSource);
  bool Valid() const { return program_ != 0; }
  void Use() const;
  int Uniform(const char* name) const;

  void Set(int location, int value) const;
  void Set(int location, float value) const;
  void Set(int location, const glm::vec2& value) const;
  void Set(int location, const glm::vec3& value) const;
  void Set(int location, const glm::vec4& value) const;
  void Set(int location, const glm::mat4& value) const;

 private:
  unsigned program_ = 0;
};

}  // namespace vq
