// tolvash-cli: the headless runner. See README.md for the request format.
#include <cstring>
#include <iostream>
#include <string>

#include "cli/CliRunner.h"

namespace {

void print_help() {
  std::cout
      << "Usage: tolvash-cli [--user-data DIR] [--res DIR]\n"
         "Reads one JSON request per line on standard input and prints one JSON answer per line.\n"
         "Requests: {\"op\":\"ping\"}, new_game, dispatch, preview, snapshot, state, to_save, load_save,\n"
         "save, load. Logs go to standard error.\n";
}

}  // namespace

// Flags are read left to right and the first bad one ends the run, so `--bad --help` returns 2
// without printing the help.
int main(int argc, char** argv) {
  tv::cli::CliRunner::Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      print_help();
      return 0;
    }
    // A flag given last has no value and falls through to the error below: `--res` alone returns
    // 2.
    if ((arg == "--user-data" || arg == "--res") && i + 1 < argc) {
      (arg == "--user-data" ? options.user_data_dir : options.res_dir) = argv[++i];
      continue;
    }
    std::cerr << "tolvash-cli: unknown or incomplete flag '" << arg << "' (see --help)\n";
    return 2;
  }
  // Must come before the runner touches the streams: the standard only guarantees its effect ahead
  // of any input or output.
  std::ios::sync_with_stdio(false);
  tv::cli::CliRunner runner(options);
  return runner.run(std::cin, std::cout);
}
