#include "engine/platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace eng {

namespace {

// Reads errno, so it must run before the cleanup calls close and unlink, which can change it.
bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

// Flushes a folder's entries (the rename) to the disk. Best effort: some file systems refuse.
void SyncFolder(const char* folder) {
  int fd = ::open(folder, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string FolderOf(const std::string& path) {
  std::string folder = fs::path(path).parent_path().string();
  // A bare file name has no parent part; it lies in the current folder.
  return folder.empty() ? "." : folder;
}

}  // namespace

bool WriteFileDurably(const std::string& path, std::string_view bytes, std::string* error) {
  // The temporary sits in the same folder because rename cannot cross file systems.
  return WriteFileDurably(path, path + ".tmp", FolderOf(path), bytes, error);
}

bool WriteFileDurably(const std::string& path, const std::string& tmp, const std::string& folder,
                      std::string_view bytes, std::string* error) {
  // The temporary name is this writer's own: whatever lies there is a leftover, and a FIFO or a
  // link left there would have the write wait for a reader or land somewhere else.
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(error, "cannot create " + tmp);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(error, "cannot write " + tmp);
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    Fail(error, "cannot flush " + tmp);
    ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::close(fd) != 0) {
    Fail(error, "cannot close " + tmp);
    ::unlink(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    Fail(error, "cannot rename " + tmp + " to " + path);
    ::unlink(tmp.c_str());
    return false;
  }
  SyncFolder(folder.empty() ? "." : folder.c_str());
  return true;
}

std::string MoveAside(const std::string& path, const std::string& stamp) {
  std::string base = path + ".corrupt-" + stamp;
  std::string target = base;
  std::error_code ec;
  // The first name has no number, the next ones end in -2, -3 and so on. With `ec` a failed lookup
  // ends the search instead of throwing.
  for (int n = 2; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
  // link + unlink instead of rename: link refuses to replace a file that appeared meanwhile.
  if (::link(path.c_str(), target.c_str()) == 0) {
    ::unlink(path.c_str());
  } else if (std::rename(path.c_str(), target.c_str()) != 0) {
    return "";
  }
  SyncFolder(FolderOf(path).c_str());
  return target;
}

namespace {

// Copies `from` into a new file `to` (never over one that exists), with the same permissions;
// false when any step fails, and then no part of a copy is left.
bool CopyToNewFile(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  const int out = ::fstat(in, &st) == 0 ? ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777) : -1;
  if (out < 0) {
    ::close(in);
    return false;
  }
  std::vector<char> buffer(64 * 1024);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) done += w;
    }
    if (!ok) break;
  }
  ok = ::close(out) == 0 && ok;
  ::close(in);
  if (!ok) ::unlink(to.c_str());
  return ok;
}

}  // namespace

std::string CopyAside(const std::string& path, const std::string& stamp) {
  std::string base = path + ".corrupt-" + stamp;
  std::string target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
  // A second name for the same data: WriteFileDurably renames a new file over `path`, so the
  // copy keeps the old bytes. Where links are refused, a plain copy.
  if (::link(path.c_str(), target.c_str()) != 0 && !CopyToNewFile(path, target)) return "";
  SyncFolder(FolderOf(path).c_str());
  return target;
}

std::string FileStamp(const DateTime& t) {
  char buf[32];
  // Zero padding gives the fields a fixed width, so names sort in order of time.
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

std::unique_ptr<MappedFile> MappedFile::Open(const std::string& path, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Fail(error, "cannot open " + path);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Fail(error, "cannot read " + path);
    ::close(fd);
    return nullptr;
  }
  // The constructor is private, out of reach of make_unique.
  std::unique_ptr<MappedFile> f(new MappedFile());
  f->size_ = static_cast<size_t>(st.st_size);
  // mmap refuses a length of 0, so an empty file succeeds with null data and size 0.
  if (f->size_ > 0) {
    void* m = ::mmap(nullptr, f->size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (m != MAP_FAILED) {
      f->map_ = m;
      f->data_ = static_cast<const unsigned char*>(m);
    } else {
      f->copy_.resize(f->size_);
      size_t done = 0;
      while (done < f->size_) {
        ssize_t n = ::read(fd, f->copy_.data() + done, f->size_ - done);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 bytes here means that the file became shorter after its size was taken.
        if (n <= 0) {
          Fail(error, "cannot read " + path);
          ::close(fd);
          return nullptr;
        }
        done += static_cast<size_t>(n);
      }
      // Points into `copy_`, which must not be resized from now on.
      f->data_ = f->copy_.data();
    }
  }
  ::close(fd);  // a mapping outlives its descriptor
  return f;
}

MappedFile::~MappedFile() {
  // Only a mapping needs releasing; `copy_` frees itself.
  if (map_) ::munmap(map_, size_);
}

void MappedFile::ReleasePages() {
#if defined(MADV_DONTNEED) && !defined(__EMSCRIPTEN__)
  // The mapping is private and read-only, so no page of it was ever the process's own: dropping
  // them loses nothing, and a read afterwards faults the file's bytes in again.
  if (map_) ::madvise(map_, size_, MADV_DONTNEED);
#endif
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // A path that cannot be examined counts as absent.
  return fs::exists(path, ec);
}

bool ReadSmallFile(const std::string& path, size_t maxBytes, std::string& out, std::string* error) {
  out.clear();
  // Non-blocking, so that opening a FIFO does not wait for a writer; the type is checked on the
  // descriptor itself, after any link is followed.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail(error, "cannot open " + path);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    Fail(error, "cannot read " + path);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    if (error) *error = path + " is not a regular file";
    ::close(fd);
    return false;
  }
  auto tooLarge = [&] {
    if (error) *error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
    ::close(fd);
    out.clear();
    return false;
  };
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) return tooLarge();
  out.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  for (;;) {
    if (done == out.size()) {
      if (out.size() > maxBytes) return tooLarge();
      out.resize(std::min(maxBytes + 1, out.size() + 4096));  // the file grew since fstat
    }
    ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail(error, "cannot read " + path);
      ::close(fd);
      out.clear();
      return false;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  out.resize(done);
  return true;
}

std::unique_ptr<FolderLock> FolderLock::Take(const std::string& lockPath, Outcome& outcome, std::string* error) {
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    outcome = Outcome::failed;
    Fail(error, "cannot open " + lockPath);
    return nullptr;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    outcome = errno == EWOULDBLOCK ? Outcome::busy : Outcome::failed;
    Fail(error, "cannot lock " + lockPath);
    ::close(fd);
    return nullptr;
  }
  outcome = Outcome::taken;
  return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets the lock go
}

std::string ExecutablePath() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

}  // namespace eng
