// Fuzzes the headless runner's request parser: every input line must get
// exactly one JSON answer line with "ok", and the runner must go on answering.
// The bytes also go through the runner's own line reader, as a stream.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "cli/CliRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"

namespace {

tv::cli::CliRunner& runner() {
  static std::unique_ptr<tv::cli::CliRunner> r = [] {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tolvash_fuzz_cli_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    tv::log::set_sink([](tv::log::Level, const std::string&) {});
    tv::cli::CliRunner::Options options;
    options.user_data_dir = dir.string();
    options.res_dir = TOLVASH_FUZZ_RES_DIR;
    auto made = std::make_unique<tv::cli::CliRunner>(options);
    made->handle_line(R"({"op":"new_game"})");
    return made;
  }();
  return *r;
}

void expect_answer(const std::string& answer) {
  const auto parsed = tv::parse_json(answer);
  if (!parsed || !parsed->is_object() || !parsed->contains("ok") || answer.find('\n') != std::string::npos) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tv::cli::CliRunner& r = runner();
  const std::string line(reinterpret_cast<const char*>(data), size);
  // "save"/"load" touch the disk; keep the fuzzer on the parser and the game.
  if (line.find("\"save\"") != std::string::npos || line.find("\"load\"") != std::string::npos) return 0;
  expect_answer(r.handle_line(line));
  expect_answer(r.handle_line(R"({"op":"ping"})"));
  std::istringstream in(line + "\n{\"op\":\"ping\"}\n");
  std::ostringstream out;
  if (r.run(in, out) != 0) std::abort();
  std::istringstream answers(out.str());
  std::string answer, last;
  while (std::getline(answers, answer)) {
    expect_answer(answer);
    last = answer;
  }
  if (last != R"({"ok":true,"result":"pong"})") std::abort();  // the request after the bytes is answered
  return 0;
}
