#pragma once
// The headless runner: one JSON request per line in, exactly one JSON answer
// per line out. Every failure is an answer ({"ok":false,"error":...}); the
// runner never stops on a bad line, nor on a request that runs out of memory
// (std::bad_alloc becomes an "out of memory" answer). Logs go to standard
// error, never stdout.

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Value.h"

namespace tv {
class AdService;
class GameDataCenter;
}  // namespace tv

namespace tv::cli {

class CliRunner {
 public:
  struct Options {
    std::string user_data_dir;  // empty: the default user folder
    std::string res_dir;        // empty: the default packaged root
  };

  explicit CliRunner(Options options = {});
  ~CliRunner();

  /// Answers one request line (without the newline) with one answer line.
  std::string handle_line(const std::string& line);
  /// Answers one parsed request.
  Value handle_request(const Value& request);
  /// Reads lines until end of input; returns the process status (0).
  int run(std::istream& in, std::ostream& out);
  /// The next line, read in bounded pieces; false at the end of input. A line
  /// longer than MAX_LINE_BYTES is read to its end without being kept:
  /// `too_long` is set and `line` left empty.
  static bool read_line(std::istream& in, std::string& line, bool& too_long);

  /// Longest request line accepted; longer lines are refused, never held whole.
  static constexpr size_t MAX_LINE_BYTES = 16 * 1024 * 1024;
  static constexpr const char* LINE_TOO_LONG = "request line too long";
  static constexpr const char* OUT_OF_MEMORY = "out of memory";
  /// A request whose object names a key twice is refused, at any depth.
  static constexpr const char* REPEATED_KEY = "request names a key twice";
  /// Memory a request line may take at most, per byte, from its parse to its
  /// answer (a save record with its copies): under a memory limit a line that
  /// would not fit in what is left is refused unread.
  static constexpr size_t MEMORY_PER_LINE_BYTE = 48;
  /// Printed as it is when even the answer cannot be built.
  static constexpr const char* OUT_OF_MEMORY_ANSWER = R"({"ok":false,"error":"out of memory"})";

 private:
  using Handler = std::function<Value(const Value& request)>;
  static Value ok(Value result);
  static Value fail(const std::string& error);
  void register_ops();
  /// Hands a new hub the ad service's reward checks and its dispatches.
  void wire_rewards(GameDataCenter& hub);

  Options options_;
  std::map<std::string, Handler> ops_;
  struct Game;  // the game the runner drives, once a new_game has made one
  std::unique_ptr<Game> game_;
  // The desktop's mock ad: watch_ad plays it, the hubs' reward commands check against it.
  std::unique_ptr<AdService> ads_;
};

}  // namespace tv::cli
