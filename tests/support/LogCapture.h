#pragma once
// Takes the log's lines while alive and always puts the sink before it back,
// also when a failed assertion leaves the test early: a sink left pointing into
// a finished test crashes whichever test logs next in the same process.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace tv::test {

class LogCapture {
 public:
  LogCapture() {
    previous_ =
        log::set_sink([this](log::Level level, const std::string& text) { lines.emplace_back(level, text); });
  }
  ~LogCapture() { log::set_sink(std::move(previous_)); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// The texts logged at `level`, in order.
  std::vector<std::string> at(log::Level level) const {
    std::vector<std::string> out;
    for (const auto& [l, text] : lines)
      if (l == level) out.push_back(text);
    return out;
  }
  std::vector<std::string> warnings() const { return at(log::Level::Warning); }
  std::vector<std::string> errors() const { return at(log::Level::Error); }
  void clear() { lines.clear(); }

  std::vector<std::pair<log::Level, std::string>> lines;

 private:
  log::Sink previous_;
};

}  // namespace tv::test
