#pragma once
// A linked GLSL ES 3.00 program with cached uniform locations. Needs a
// current GL context; main thread only.

#include <string>
#include <string_view>
#include <unordered_map>

namespace tv::gfx {

class Shader {
 public:
  Shader() = default;
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  /// Compiles and links; false with the compiler's log in `error` on failure.
  bool build(std::string_view vertex_src, std::string_view fragment_src, std::string& error);
  bool valid() const { return program_ != 0; }
  unsigned program() const { return program_; }
  void use() const;
  /// Location of a uniform (-1 when absent), cached.
  int uniform(const std::string& name);

 private:
  unsigned program_ = 0;
  std::unordered_map<std::string, int> locations_;
};

}  // namespace tv::gfx
