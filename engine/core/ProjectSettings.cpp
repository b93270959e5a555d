/*
 * Keeps one process-wide table of settings behind a mutex and fills it from the packaged JSON when
 * it is first needed. has, get, set and erase take the lock and go through values_locked, which
 * loads the table beforehand, so a later first load can't overwrite a set. The typed getters build
 * on get, and the headless flag is a separate atomic outside the lock.
 */
#include "engine/core/ProjectSettings.h"

#include <atomic>
#include <mutex>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace tv::project_settings {

namespace {

struct Store {
  std::mutex mutex;
  bool loaded = false;
  Value values = Value::object();
};

Store& store() {
  static Store s;
  return s;
}

std::atomic<bool> g_headless{false};

Value read_packaged() {
  auto text = files::read_text(SETTINGS_PATH);
  if (!text) {
    log::error("ProjectSettings: missing " + std::string(SETTINGS_PATH));
    return Value::object();
  }
  auto parsed = parse_json(*text);
  if (!parsed || !parsed->is_object()) {
    log::error("ProjectSettings: invalid JSON " + std::string(SETTINGS_PATH));
    return Value::object();
  }
  return std::move(*parsed);
}

// Caller holds the store's mutex.
Value& values_locked(Store& s) {
  if (!s.loaded) {
    // Runs with the non-recursive mutex held, so nothing called from here may come back into these
    // settings: the thread would deadlock.
    s.values = read_packaged();
    // Set after a failed read too, so a bad file is logged once and the empty table stays until
    // reset.
    s.loaded = true;
  }
  return s.values;
}

}  // namespace

bool has(std::string_view name) {
  Store& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  return tv::has(values_locked(s), name);
}

// Returns a copy, which stays valid after the lock is released and another thread changes the
// table.
Value get(std::string_view name, const Value& def) {
  Store& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  return get_value(values_locked(s), name, def);
}

bool get_bool(std::string_view name, bool def) { return as_bool(get(name), def); }
int64_t get_int(std::string_view name, int64_t def) { return as_int(get(name), def); }
std::string get_string(std::string_view name, const std::string& def) { return as_string(get(name), def); }

void set(std::string_view name, const Value& value) {
  Store& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  values_locked(s)[std::string(name)] = value;
}

void erase(std::string_view name) {
  Store& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  values_locked(s).erase(std::string(name));
}

void reset() {
  Store& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.values = Value::object();
  s.loaded = false;
}

bool is_debug_build() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

bool is_headless() { return g_headless.load(std::memory_order_relaxed); }
void set_headless(bool headless) { g_headless.store(headless, std::memory_order_relaxed); }

}  // namespace tv::project_settings
