#pragma once
// Project settings: named switches ("quorvel/save/async_enabled") whose
// packaged defaults live in res://project_settings.json, a flat JSON object of
// setting name -> value. The file is read on first use; `set` and `erase`
// change the values for this run only, and `reset` drops those changes and
// reads the file again (from the current res root). A missing or broken file
// gives no settings and one error line. Safe from any thread.
//
// Also the two build/run flags the game asks about: a debug build (NDEBUG not
// defined) and a run without a display.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace tv::project_settings {

inline constexpr std::string_view SETTINGS_PATH = "res://project_settings.json";

/// True when the setting exists (packaged or set this run).
bool has(std::string_view name);
/// The setting's value, or `def` when it does not exist.
Value get(std::string_view name, const Value& def = nullptr);
/// Typed reads: `def` when missing or of another type (see Value.h getters).
bool get_bool(std::string_view name, bool def = false);
int64_t get_int(std::string_view name, int64_t def = 0);
std::string get_string(std::string_view name, const std::string& def = {});
/// Sets a value for this run (a null value is kept as null; use erase to remove).
void set(std::string_view name, const Value& value);
/// Removes a setting for this run, so `has` answers false.
void erase(std::string_view name);
/// Drops every change of this run and reads the packaged file again.
void reset();

/// True in a debug build (compiled without NDEBUG).
bool is_debug_build();
/// True when the game runs without a display (the headless runner, --offscreen).
bool is_headless();
void set_headless(bool headless);

}  // namespace tv::project_settings
