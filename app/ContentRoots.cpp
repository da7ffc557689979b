/*
 * Tries a few folder layouts in a fixed order and returns the first whose folders carry the marker
 * paths, noting each candidate in `looked` whether it passes or not. The checks use the error_code
 * overloads, so a missing or unreadable path counts as false instead of throwing.
 */
#include "app/ContentRoots.h"

#include <filesystem>
#include <system_error>

#include "game/Game.h"

namespace fs = std::filesystem;

namespace Varnok {

namespace {

// A folder of hand-made content holds the configuration tables; one of generated content holds
// the board templates the build writes.
bool HasBuiltin(const fs::path& root) {
  std::error_code ec;
  return fs::is_regular_file(root / "builtin" / "Json" / "LevelInfo.json", ec);
}
bool HasGenerated(const fs::path& root) {
  std::error_code ec;
  return fs::is_directory(root / "catalogue" / "templates", ec);
}

}  // namespace

ContentRoots FindContentRoots(const std::string& exePath) {
  ContentRoots found;
  auto tryLayout = [&found](std::vector<fs::path> roots) {
    bool ok = !roots.empty() && HasBuiltin(roots.front());
    for (size_t i = 1; i < roots.size(); ++i) ok = ok && HasGenerated(roots[i]);
    // A lone folder has to pass both tests, because the merged layout has no second folder to hold
    // the generated part.
    if (roots.size() == 1) ok = ok && HasGenerated(roots.front());
    for (auto& r : roots) found.looked.push_back(r.lexically_normal().string());
    if (!ok) return false;
    for (auto& r : roots) found.roots.push_back(r.lexically_normal().string());
    return true;
  };
  if (!exePath.empty()) {
    fs::path bin = fs::path(exePath).parent_path();
    if (tryLayout({bin / ".." / "share" / "fernlock"})) return found;
    if (tryLayout({bin / "assets", bin / "generated"})) return found;
  }
  std::vector<fs::path> dev;
  for (auto& r : DefaultAssetRoots()) dev.emplace_back(r);
  tryLayout(dev);
  return found;
}

}  // namespace Varnok
