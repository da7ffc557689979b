// The template reader on any JSON text: a template is built or an error thrown, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlohmann::json j = nlohmann::json::parse(data, data + size, nullptr, false);
  if (j.is_discarded()) return 0;
  try {
    auto t = eng::Template::FromJson(j, "Fuzz", "fuzz.json", [](const std::string&) { return nullptr; });
    (void)t;
  } catch (const std::exception&) {
  }
  return 0;
}
