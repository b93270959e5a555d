#pragma once
// Log channels. Lines go to standard error as "<tag> text"; tests can capture
// them with a sink. Warnings and errors are counted per channel.
//
// Texts carry their own bracketed tag ("[PERF][SAVE] reason=..."). On standard
// error a warning reads "WARNING: <text>" and an error "ERROR: <text>", so the
// tag stays first after the prefix; info lines are printed as they are. A sink
// receives the text without the prefix (the level says which channel). All
// calls are safe from any thread; lines are never interleaved.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tv::log {

enum class Level { Info, Warning, Error };

void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);

using Sink = std::function<void(Level, const std::string&)>;
/// Replaces where lines go (nullptr restores standard error). Returns the old sink.
Sink set_sink(Sink sink);

/// The line as standard error shows it: "WARNING: " / "ERROR: " + text, or the text.
std::string format_line(Level level, std::string_view text);

/// Warnings and errors logged since start or the last reset_counts() (sink or not).
int64_t warning_count();
int64_t error_count();
void reset_counts();

}  // namespace tv::log
