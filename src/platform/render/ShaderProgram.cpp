/*
 * Compiles and links a vertex and a fragment shader into one GL program and sets its uniforms.
 * Build must succeed before Use or Uniform means anything, and Use must come before Set, because
 * Set writes to whichever program is current.
 */
#include "platform/render/ShaderProgram.hpp"

#include <epoxy/gl.h>
#include <spdlog/spdlog.h>

#include <glm/gtc/type_ptr.hpp>

namespace vq {
namespace {

// Returns 0 on failure, which is never a valid shader name. The failed shader is already deleted,
// so Build only cleans up the other one.
GLuint Compile(const char* name, GLenum stage, const char* source) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    spdlog::error("shader {} ({}) failed to compile: {}", name, stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
  if (program_ != 0) glDeleteProgram(program_);
}

bool ShaderProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource) {
  // Both stages are compiled before either is checked, so errors in both are logged in one run.
  const GLuint vertex = Compile(name, GL_VERTEX_SHADER, vertexSource);
  const GLuint fragment = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
  if (vertex == 0 || fragment == 0) {
    if (vertex != 0) glDeleteShader(vertex);
    if (fragment != 0) glDeleteShader(fragment);
    return false;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // An attached shader is only marked for deletion and lives until the program is deleted.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof(log), nullptr, log);
    spdlog::error("shader {} failed to link: {}", name, log);
    glDeleteProgram(program);
    return false;
  }
  // The old program is replaced only after a successful link, so a failed rebuild leaves it
  // usable. Uniform locations must be looked up again after a successful one.
  if (program_ != 0) glDeleteProgram(program_);
  program_ = program;
  return true;
}

void ShaderProgram::Use() const { glUseProgram(program_); }
// Gives -1 for a name that is not an active uniform; GL silently ignores a Set to that location.
int ShaderProgram::Uniform(const char* name) const { return glGetUniformLocation(program_, name); }
void ShaderProgram::Set(int location, int value) const { glUniform1i(location, value); }
void ShaderProgram::Set(int location, float value) const { glUniform1f(location, value); }
void ShaderProgram::Set(int location, const glm::vec2& value) const {
  glUniform2fv(location, 1, glm::value_ptr(value));
}
void ShaderProgram::Set(int location, const glm::vec3& value) const {
  glUniform3fv(location, 1, glm::value_ptr(value));
}
void ShaderProgram::Set(int location, const glm::vec4& value) const {
  glUniform4fv(location, 1, glm::value_ptr(value));
}
void ShaderProgram::Set(int location, const glm::mat4& value) const {
  // glm stores matrices by column, as GL expects, so no transpose is requested.
  glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(value));
}

}  // namespace vq
