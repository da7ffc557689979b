// The browser's persistent data path: a folder of the module's file system kept in the page's
// IndexedDB (Emscripten's IDBFS). Its files are read back from IndexedDB before the game starts,
// and every change to them (a database commit, the preference store's durable write) is copied
// back at the end of the frame that made it, so a reload or a closed tab keeps what was saved.
// When the browser keeps nothing (private mode, no room left) the player is told once and the
// game goes on with saves that last until the page closes.
#pragma once
#include <functional>
#include <string>

namespace eng {

class WebStorage {
 public:
  // Mounts the folder and loads it from IndexedDB; `ready` runs once that is done, or failed
  // (after the one message), from the browser's event loop.
  static void Mount(const std::string& folder, std::function<void()> ready);
  // Copies the folder to IndexedDB if anything in it changed since the last copy (one copy at a
  // time; changes made meanwhile are copied right after it).
  static void SyncIfChanged();
  // Copies done and the changes still waiting (for the test page and the benchmarks).
  static int syncsDone();
  static bool changesPending();
};

}  // namespace eng
