#include <iostream>
#include <string>
#include <vector>

#include "app/Runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  bool help = false;
  auto options = Varnok::ParseOptions(args, error, help);
  if (help) {
    std::cout << Varnok::UsageText();
    return 0;
  }
  if (!options) {
    std::cerr << Varnok::Printable(error) << "\n";
    return 2;
  }
  Varnok::Runner runner(std::move(*options));
  return runner.Run();
}
