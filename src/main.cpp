// tolvash: the game binary.
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--help") {
      std::cout << "Usage: tolvash [--offscreen] [--screenshot FILE] [--route NAME] [--frames N]\n"
                   "               [--user-data DIR] [--res DIR]\n";
      return 0;
    }
  }
  return 0;
}
