#pragma once
// Environment variables of the process. Reads and writes go through one lock,
// so a test that sets a variable never races a reader on another thread that
// also uses these calls.

#include <optional>
#include <string>
#include <string_view>

namespace tv::env {

/// The variable's value, or nullopt when it is not present. A present but
/// empty variable answers an empty string. Names that are empty or hold '='
/// or a NUL byte are never present.
std::optional<std::string> get(std::string_view name);
/// True when the variable is present and not empty.
bool is_set(std::string_view name);
/// Sets (overwrites) a variable; false for an invalid name or a value holding a NUL byte.
bool set(std::string_view name, std::string_view value);
/// Removes a variable; false for an invalid name.
bool unset(std::string_view name);

}  // namespace tv::env
