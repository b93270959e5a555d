/*
 * Wraps getenv, setenv and unsetenv behind one name check and one mutex, locked only once the
 * NUL-terminated copies are built.
 */
#include "engine/core/Env.h"

#include <cstdlib>
#include <mutex>

namespace tv::env {

namespace {

std::mutex& env_mutex() {
  static std::mutex m;
  return m;
}

bool valid_name(std::string_view name) {
  // A NUL would end c_str() early, so HOME, NUL, X would act on HOME.
  return !name.empty() && name.find('=') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<std::string> get(std::string_view name) {
  if (!valid_name(name)) return std::nullopt;
  std::string key(name);
  std::lock_guard<std::mutex> lock(env_mutex());
  const char* value = std::getenv(key.c_str());
  if (value == nullptr) return std::nullopt;
  // Copied while the lock is held, since a later setenv or unsetenv may invalidate getenv's
  // pointer.
  return std::string(value);
}

bool is_set(std::string_view name) {
  auto value = get(name);
  return value.has_value() && !value->empty();
}

bool set(std::string_view name, std::string_view value) {
  if (!valid_name(name) || value.find('\0') != std::string_view::npos) return false;
  std::string key(name);
  std::string text(value);
  std::lock_guard<std::mutex> lock(env_mutex());
  return ::setenv(key.c_str(), text.c_str(), 1) == 0;
}

bool unset(std::string_view name) {
  if (!valid_name(name)) return false;
  std::string key(name);
  std::lock_guard<std::mutex> lock(env_mutex());
  // Removing a variable that is not present also succeeds, so the answer is true.
  return ::unsetenv(key.c_str()) == 0;
}

}  // namespace tv::env
