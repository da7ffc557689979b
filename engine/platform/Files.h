// File operations that must not lose data: a write that leaves either the old or the new file
// on disk whatever happens, and setting an unreadable file aside instead of deleting it.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Time.h"

namespace eng {

// Replaces the file at `path` with `bytes`: writes a temporary file beside it, flushes it to the
// disk, renames it over `path` and flushes the folder. A kill at any moment leaves either the old
// or the new file. Returns false (and sets `error`) when any step fails; the old file is then
// untouched.
bool WriteFileDurably(const std::string& path, std::string_view bytes, std::string* error = nullptr);
// The same with the temporary file's name and the folder given, for a file written often: the
// call then allocates nothing unless it fails.
bool WriteFileDurably(const std::string& path, const std::string& tmpPath, const std::string& folder,
                      std::string_view bytes, std::string* error = nullptr);

// Renames `path` to `path` + ".corrupt-" + `stamp`, with "-2", "-3", ... appended when that name
// is taken, so that nothing is ever overwritten. Returns the new path, or "" when the rename
// failed (the file then stays where it was).
std::string MoveAside(const std::string& path, const std::string& stamp);

// Keeps a copy of `path` under the name MoveAside would give it, leaving `path` in place (the
// copy shares the file's data until the next durable write replaces `path`). Returns the copy's
// path, or "" when no copy could be made.
std::string CopyAside(const std::string& path, const std::string& stamp);

bool FileExists(const std::string& path);

// The whole of a small regular file, read without ever holding more than `maxBytes` of it: a
// FIFO, a device (a link to /dev/zero), a folder or a file larger than `maxBytes` is refused
// without reading it, and so is a file that grows past the limit while it is read. False with
// `error` set when refused or unreadable.
bool ReadSmallFile(const std::string& path, size_t maxBytes, std::string& out, std::string* error = nullptr);

// One owner at a time for a folder: an advisory lock (flock) on a file in it, held for the
// life of the object. The system lets the lock go when the process ends, however it ends, so a
// killed owner never leaves a stale lock behind; the file itself stays and means nothing.
class FolderLock {
 public:
  enum class Outcome { taken, busy, failed };
  // Takes the lock on `lockPath` (made when missing) without waiting: `busy` when another
  // process holds it, `failed` (with `error`) when the file cannot be made or locked.
  static std::unique_ptr<FolderLock> Take(const std::string& lockPath, Outcome& outcome, std::string* error = nullptr);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// A file's bytes, read-only, for large files read in scattered places (the CJK font): mapped
// where the platform can, so that only the pages touched are read and resident, and the system
// may drop them again; read whole into memory where mapping fails.
class MappedFile {
 public:
  // nullptr (with `error` set) when the file cannot be opened or read.
  static std::unique_ptr<MappedFile> Open(const std::string& path, std::string* error = nullptr);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  const unsigned char* data() const { return data_; }
  size_t size() const { return size_; }
  // Lets go of the mapped pages this process holds (they stay in the system's file cache, and a
  // later read brings them back): a large file read in scattered places keeps most of itself
  // resident otherwise, since every fault maps the pages around it too. Nothing to do for a file
  // that could not be mapped and was read into memory.
  void ReleasePages();

 private:
  MappedFile() = default;
  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
  void* map_ = nullptr;  // the mapping, or null when the bytes live in `copy_`
  std::vector<unsigned char> copy_;
};

// The running program's own file, with links resolved; "" where the platform cannot tell.
std::string ExecutablePath();

// A moment as it appears in file names: "YYYYMMDD-HHMMSS".
std::string FileStamp(const DateTime& t);

}  // namespace eng
