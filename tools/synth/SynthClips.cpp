// Writes the game's sound effects (tools/synth/EffectClips.h) into the generated catalogue.
// Usage: fernlock_synth OUTPUT_DIR
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/synth/EffectClips.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fernlock_synth OUTPUT_DIR\n";
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::filesystem::remove(dir / "bgm.wav", ec);  // an older build's music; it only took up room
  std::string error;
  if (!synth::WriteEffectClips(dir.string(), error)) {
    std::cerr << error << "\n";
    return 1;
  }
  return 0;
}
