// Runs the built game binary as a separate process and collects what it printed.
#pragma once
#include <string>
#include <vector>

namespace testing_support {

struct GameRun {
  int exitCode = -1;
  std::string out, err;
};

// Runs `fernlock` with `args` (each passed as its own argument); `script` goes to its standard
// input when not empty.
GameRun RunGame(const std::vector<std::string>& args, const std::string& script = "");
// Runs any program (command[0], looked up on PATH) the same way.
GameRun RunCommand(const std::vector<std::string>& command, const std::string& script = "");

}  // namespace testing_support
