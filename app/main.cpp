/*
 * Turns the arguments into options, answers help and version directly, and otherwise hands the
 * options to a Runner whose result is the exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/Runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  Varnok::Request request = Varnok::Request::run;
  auto options = Varnok::ParseOptions(args, error, request);
  // A bad option leaves options empty, so it is reported below even if help was requested too.
  if (options && request == Varnok::Request::help) {
    std::cout << Varnok::UsageText(*options);
    return Varnok::kExitDone;
  }
  if (options && request == Varnok::Request::version) {
    std::cout << Varnok::VersionText();
    return Varnok::kExitDone;
  }
  if (!options) {
    std::cerr << Varnok::Printable(error) << "\n";
    return Varnok::kExitBadInput;
  }
  Varnok::Runner runner(std::move(*options));
  return runner.Run();
}
