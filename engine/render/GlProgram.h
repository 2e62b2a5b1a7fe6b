#pragma once
// GlProgram: a linked GLSL ES 3.00 shader program and its uniform locations (renderer-internal;
// needs the GL context current). Shaders are the engine's own source text, so a compile or link
// failure is a bug and asserts with the driver's log.

#include <string>
#include <string_view>
#include <unordered_map>

namespace qf {

class GlProgram {
 public:
  GlProgram() = default;
  /// Compiles and links the two stages.
  GlProgram(std::string_view vertexSource, std::string_view fragmentSource, std::string_view name);
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  GlProgram(GlProgram&& other) noexcept;
  GlProgram& operator=(GlProgram&& other) noexcept;

  /// Makes the program current.
  void use() const;
  /// Location of a uniform (-1 when the shader has none by that name; setting -1 is a no-op).
  [[nodiscard]] int uniform(const char* name);
  [[nodiscard]] unsigned id() const { return program_; }

 private:
  unsigned program_ = 0;
  std::unordered_map<std::string, int> uniforms_;
};

}  // namespace qf
