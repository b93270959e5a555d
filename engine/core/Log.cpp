/*
 * Delivers each line of text to the current sink or, when none is set, to standard error, and
 * keeps running totals of warnings and errors. info, warning and error all go through emit, which
 * counts first and then holds one mutex until the line is out. set_sink takes the same mutex, so a
 * swap from another thread waits for the line in progress.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace tv::log {

namespace {

// Recursive so that a sink that logs (or swaps the sink) cannot deadlock.
std::recursive_mutex& log_mutex() {
  // Built on first use, so a log call during static initialisation finds it ready.
  static std::recursive_mutex m;
  return m;
}

Sink& current_sink() {
  static Sink sink;
  return sink;
}

std::atomic<int64_t> g_warnings{0};
std::atomic<int64_t> g_errors{0};

void emit(Level level, std::string_view text) {
  // Counted whichever way the line goes; the totals order no other memory, so relaxed is enough.
  if (level == Level::Warning) g_warnings.fetch_add(1, std::memory_order_relaxed);
  if (level == Level::Error) g_errors.fetch_add(1, std::memory_order_relaxed);
  std::lock_guard<std::recursive_mutex> lock(log_mutex());
  // A copy, so a sink that replaces itself keeps running to its end.
  Sink sink = current_sink();
  if (sink) {
    sink(level, std::string(text));
    return;
  }
  std::string line = format_line(level, text);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void info(std::string_view text) { emit(Level::Info, text); }
void warning(std::string_view text) { emit(Level::Warning, text); }
void error(std::string_view text) { emit(Level::Error, text); }

Sink set_sink(Sink sink) {
  std::lock_guard<std::recursive_mutex> lock(log_mutex());
  Sink old = std::move(current_sink());
  current_sink() = std::move(sink);
  return old;
}

std::string format_line(Level level, std::string_view text) {
  std::string line;
  switch (level) {
    case Level::Info:
      break;
    case Level::Warning:
      line = "WARNING: ";
      break;
    case Level::Error:
      line = "ERROR: ";
      break;
  }
  line.append(text);
  return line;
}

int64_t warning_count() { return g_warnings.load(std::memory_order_relaxed); }
int64_t error_count() { return g_errors.load(std::memory_order_relaxed); }

void reset_counts() {
  g_warnings.store(0, std::memory_order_relaxed);
  g_errors.store(0, std::memory_order_relaxed);
}

}  // namespace tv::log
