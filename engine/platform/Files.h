// File operations that must not lose data: a write that leaves either the old or the new file
// on disk whatever happens, and setting an unreadable file aside instead of deleting it.
#pragma once
#include <string>
#include <string_view>

#include "engine/core/Time.h"

namespace eng {

// Replaces the file at `path` with `bytes`: writes a temporary file beside it, flushes it to the
// disk, renames it over `path` and flushes the folder. A kill at any moment leaves either the old
// or the new file. Returns false (and sets `error`) when any step fails; the old file is then
// untouched.
bool WriteFileDurably(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Renames `path` to `path` + ".corrupt-" + `stamp`, with "-2", "-3", ... appended when that name
// is taken, so that nothing is ever overwritten. Returns the new path, or "" when the rename
// failed (the file then stays where it was).
std::string MoveAside(const std::string& path, const std::string& stamp);

// Keeps a copy of `path` under the name MoveAside would give it, leaving `path` in place (the
// copy shares the file's data until the next durable write replaces `path`). Returns the copy's
// path, or "" when no copy could be made.
std::string CopyAside(const std::string& path, const std::string& stamp);

bool FileExists(const std::string& path);

// The running program's own file, with links resolved; "" where the platform cannot tell.
std::string ExecutablePath();

// A moment as it appears in file names: "YYYYMMDD-HHMMSS".
std::string FileStamp(const DateTime& t);

}  // namespace eng
