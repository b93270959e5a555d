/*
 * Compiles a vertex and a fragment source, links them and hands out uniform locations by name. A
 * rebuild replaces the held program and empties the location cache only after linking succeeds, so
 * a failed one leaves the previous program usable.
 */
#include "engine/gfx/Shader.h"

#include <GLES3/gl3.h>

#include <vector>

namespace tv::gfx {

namespace {
GLuint compile(GLenum type, std::string_view src, std::string& error) {
  GLuint s = glCreateShader(type);
  const char* p = src.data();
  // The explicit length lets src be a view without a terminating zero.
  GLint len = GLint(src.size());
  glShaderSource(s, 1, &p, &len);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint n = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
    // At least one zeroed byte, so an empty log still reads as a valid C string.
    std::vector<char> log(size_t(std::max(n, 1)));
    glGetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
    error = std::string(type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

Shader::~Shader() {
  if (program_) glDeleteProgram(program_);
}

bool Shader::build(std::string_view vs, std::string_view fs, std::string& error) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return false;
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // While attached, the shaders are only flagged for deletion; GL frees them along with the
  // program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint n = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &n);
    std::vector<char> log(size_t(std::max(n, 1)));
    glGetProgramInfoLog(p, GLsizei(log.size()), nullptr, log.data());
    error = std::string("link: ") + log.data();
    glDeleteProgram(p);
    return false;
  }
  if (program_) glDeleteProgram(program_);
  program_ = p;
  locations_.clear();
  return true;
}

void Shader::use() const { glUseProgram(program_); }

int Shader::uniform(const std::string& name) {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  // A miss is cached as -1 too, even before the first build; the next successful build clears it.
  int loc = program_ ? glGetUniformLocation(program_, name.c_str()) : -1;
  locations_.emplace(name, loc);
  return loc;
}

}  // namespace tv::gfx
