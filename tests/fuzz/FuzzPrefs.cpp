#include "engine/platform/PrefStore.h"
// The preference store's reader on any bytes: it parses or throws, never crashes; and whatever it
// keeps, the store writes back as a file it reads again entry for entry, nothing left out.
#include <cstddef>
#include <cstdint>
#include <string>


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, eng::PrefStore::Value> values;
  try {
    values = eng::PrefStore::Parse(text);
  } catch (const std::exception&) {
    return 0;
  }
  std::vector<std::string> skipped;
  auto again = eng::PrefStore::Parse(eng::PrefStore::Serialize(values), &skipped);
  if (!skipped.empty() || again != values) __builtin_trap();
  return 0;
}
