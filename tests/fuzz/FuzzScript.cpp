// The runner's script reader on any text: every line is taken or refused with a reason, never a
// crash, and no command runs (reading checks the lines before the game starts).
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Varnok::Runner runner{Varnok::RunnerOptions{}};
  std::string error;
  if (!runner.ReadScript(std::string(reinterpret_cast<const char*>(data), size), error) && error.empty())
    __builtin_trap();  // a refusal always says why
  (void)Varnok::Printable(error);
  return 0;
}
