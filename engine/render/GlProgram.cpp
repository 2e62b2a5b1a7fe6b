/*
 * Turns two pieces of GLSL text into a linked program that owns one GL name. The constructor
 * compiles each stage through a local helper, links them and asserts with the driver's log on
 * failure; after that `use` and `uniform` work on the finished name. Moves hand over the name
 * together with its cached locations and leave 0 behind, so one object deletes it.
 */
#include "engine/render/GlProgram.h"

#include "engine/render/Gl.h"
#include <fmt/format.h>

#include "engine/core/Assert.h"

namespace qf {
namespace {

GLuint compile(GLenum stage, std::string_view source, std::string_view name) {
  const GLuint s = glCreateShader(stage);
  const char* text = source.data();
  // A string_view need not end in a zero byte, so the length goes along with the pointer.
  const GLint length = static_cast<GLint>(source.size());
  glShaderSource(s, 1, &text, &length);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    QF_ASSERT(false, fmt::format("shader {} ({}) does not compile: {}", name, stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log).c_str());
  }
  return s;
}

}  // namespace

GlProgram::GlProgram(std::string_view vertexSource, std::string_view fragmentSource, std::string_view name) {
  const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, name);
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, name);
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // Deleting an attached shader only marks it; GL frees it once the program goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    QF_ASSERT(false, fmt::format("shader {} does not link: {}", name, log).c_str());
  }
}

GlProgram::~GlProgram() {
  if (program_) glDeleteProgram(program_);
}

GlProgram::GlProgram(GlProgram&& other) noexcept : program_(other.program_), uniforms_(std::move(other.uniforms_)) {
  other.program_ = 0;
}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
  if (this != &other) {
    if (program_) glDeleteProgram(program_);
    program_ = other.program_;
    uniforms_ = std::move(other.uniforms_);
    other.program_ = 0;
  }
  return *this;
}

void GlProgram::use() const { glUseProgram(program_); }

int GlProgram::uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  const int loc = glGetUniformLocation(program_, name);
  // A miss is stored too, as -1, so GL is asked once per name.
  uniforms_.emplace(name, loc);
  return loc;
}

}  // namespace qf
