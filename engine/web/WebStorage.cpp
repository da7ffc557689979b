#include "engine/web/WebStorage.h"

#include <emscripten.h>

#include <utility>

namespace eng {

namespace {

std::function<void()> g_ready;

// The state lives on the module object: the file system's wrapped calls mark the folder as
// changed, the frame's end copies it. A failure is shown once through the page's
// fernlockStorageError and nothing more is tried.
// Each copy is one IndexedDB transaction holding every changed file whole, taken between two
// frames (a database commit never spans frames): a kill during a copy keeps the copy before it
// entire, so at most the changes of the last frames are lost, never the database's consistency.
EM_JS(void, WebStorageMount, (const char* folder), {
  var dir = UTF8ToString(folder);
  var st = Module.fernlockStorage = {dir : dir, dirty : false, busy : false, failed : false, syncs : 0};
  st.fail = function(err) {
    if (st.failed) return;
    st.failed = true;
    var why = err && err.message ? err.message : String(err);
    console.error("saves cannot be kept in this browser: " + why);
    if (typeof window.fernlockStorageError === "function") window.fernlockStorageError(why);
  };
  var under = function(p) {
    if (p && typeof p === "object" && p.parent) p = FS.getPath(p);
    return typeof p === "string" && (p === dir || p.indexOf(dir + "/") === 0);
  };
  var watch = function(name, pathOf) {
    var call = FS[name];
    FS[name] = function() {
      if (!st.dirty && under(pathOf.apply(null, arguments))) st.dirty = true;
      return call.apply(FS, arguments);
    };
  };
  watch("write", function(stream) { return stream && stream.path; });
  watch("rename", function(from) { return from; });
  watch("unlink", function(path) { return path; });
  watch("truncate", function(path) { return path; });
  watch("mkdir", function(path) { return path; });
  watch("rmdir", function(path) { return path; });
  /* A tab put away may never come back: what is pending goes now. */
  document.addEventListener("visibilitychange", function() {
    if (document.visibilityState === "hidden" && !st.busy && st.dirty && !st.failed) {
      st.dirty = false;
      st.busy = true;
      FS.syncfs(false, function(err) {
        st.busy = false;
        if (err) st.fail(err); else st.syncs++;
      });
    }
  });
  var mount = function() {
  var idb = null;
  try {
    idb = window.indexedDB || window.webkitIndexedDB;
  } catch (e) {
  }
  try {
    FS.mkdirTree(dir);
    /* Without IndexedDB the file system would abort the module: the folder stays in memory. */
    if (!idb) throw new Error("IndexedDB is not available");
    FS.mount(IDBFS, {}, dir);
  } catch (e) {
    st.fail(e);
    _fernlock_storage_ready();
    return;
  }
  FS.syncfs(true, function(err) {
    if (err) st.fail(err);
    st.dirty = false;
    /* A copy the browser refuses as a whole (no room left) aborts its transaction with no error
       on any of its requests, and the file system would wait for it forever: the abort, which
       reaches the database from the transaction, ends the copy as a failure. */
    var db = IDBFS.dbs[dir];
    if (db) {
      db.addEventListener("abort", function(e) {
        st.busy = false;
        st.fail(e.target && e.target.error ? e.target.error : new Error("the copy to IndexedDB was aborted"));
      });
    }
    _fernlock_storage_ready();
  });
  };
  /* One tab at a time on these saves: a second would copy its own older folder over the first
     one's. The first holds a lock for its life (the browser lets it go when the tab closes,
     however it closes); a second says so through the page's fernlockAlreadyOpen, writes
     nothing, and starts once the lock is its own. */
  var locks = null;
  try {
    locks = navigator.locks;
  } catch (e) {
  }
  if (!locks || typeof locks.request !== "function") {
    mount();
    return;
  }
  var name = "fernlock-saves:" + dir;
  var told = function(waiting) {
    if (typeof window.fernlockAlreadyOpen === "function") window.fernlockAlreadyOpen(waiting);
  };
  locks.request(name, {ifAvailable : true}, function(lock) {
    if (lock) {
      mount();
      return new Promise(function() {});
    }
    console.error("Fernlock is already running with this data folder (in another tab)");
    told(true);
    return locks.request(name, function() {
      told(false);
      mount();
      return new Promise(function() {});
    });
  });
});

EM_JS(void, WebStorageSync, (), {
  var st = Module.fernlockStorage;
  if (!st || !st.dirty || st.busy || st.failed) return;
  st.dirty = false;
  st.busy = true;
  FS.syncfs(false, function(err) {
    st.busy = false;
    if (err) st.fail(err); else st.syncs++;
  });
});

EM_JS(int, WebStorageSyncs, (), { return Module.fernlockStorage ? Module.fernlockStorage.syncs : 0; });
EM_JS(int, WebStoragePending, (), {
  var st = Module.fernlockStorage;
  return st && !st.failed && (st.dirty || st.busy) ? 1 : 0;
});

}  // namespace

void WebStorage::Mount(const std::string& folder, std::function<void()> ready) {
  g_ready = std::move(ready);
  WebStorageMount(folder.c_str());
}

void WebStorage::SyncIfChanged() { WebStorageSync(); }
int WebStorage::syncsDone() { return WebStorageSyncs(); }
bool WebStorage::changesPending() { return WebStoragePending() != 0; }

}  // namespace eng

extern "C" EMSCRIPTEN_KEEPALIVE void fernlock_storage_ready() {
  if (auto ready = std::move(eng::g_ready)) ready();
}
