/*
 * Keeps linked GL programs on disk as driver binaries, one file per key, so that a program can be
 * loaded instead of compiled again. A key from KeyOf names the file that Load reads and Store
 * writes; PrepareForStore belongs before the program's link and Store after it. The constructor
 * asks GL for the driver's strings and binary formats, so a context must be current by then.
 * Failures stay quiet: Load returns 0 and the caller has to compile, while Store simply gives up.
 */
#include "engine/gl/ProgramCache.h"

#include <GLES3/gl3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr char kMagic[4] = {'F', 'L', 'P', 'B'};
constexpr uint32_t kLayout = 1;
// Magic, layout, key, format, length and checksum: 32 bytes, so the payload starts at offset 32.
// The sum and the order of the fields must match the Put calls in Store and the Take calls in
// Load.
constexpr size_t kHeaderBytes = 4 + 4 + 8 + 4 + 4 + 8;
constexpr size_t kLargestPayload = 16u << 20;  // far above any program of ours: anything larger is not ours

// Passing an earlier result as `h` continues that hash: Fnv1a(b, Fnv1a(a)) equals the hash of a
// followed by b.
uint64_t Fnv1a(std::string_view bytes, uint64_t h = 14695981039346656037ull) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

template <typename T>
void Put(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Copies through memcpy because `at` need not be aligned for T. It checks no bounds: Load compares
// the file's size with kHeaderBytes before the first call.
template <typename T>
T Take(const char*& at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  at += sizeof v;
  return v;
}

std::string GlString(GLenum name) {
  const char* s = reinterpret_cast<const char*>(glGetString(name));
  return s ? s : "";
}

}  // namespace

ProgramCache::ProgramCache(std::string folder) : folder_(std::move(folder)) {
#ifndef __EMSCRIPTEN__  // WebGL gives no program binaries
  if (folder_.empty()) return;
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  enabled_ = formats > 0;
  driver_ = GlString(GL_VENDOR) + "\n" + GlString(GL_RENDERER) + "\n" + GlString(GL_VERSION) + "\n";
#endif
}

uint64_t ProgramCache::KeyOf(std::string_view vertexSource, std::string_view fragmentSource) const {
  // The lengths go in too, so that moving text from one shader to the other changes the key.
  std::string lengths = std::to_string(vertexSource.size()) + "/" + std::to_string(fragmentSource.size());
  // The driver's strings are hashed first, so a driver that reports another version gets other
  // keys and never finds the old binaries.
  return Fnv1a(fragmentSource, Fnv1a(vertexSource, Fnv1a(lengths, Fnv1a(driver_))));
}

std::string ProgramCache::PathOf(uint64_t key) const {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(key));
  return (fs::path(folder_) / name).string();
}

unsigned ProgramCache::Load(uint64_t key) const {
#ifdef __EMSCRIPTEN__
  (void)key;
  return 0;
#else
  if (!enabled_) return 0;
  std::ifstream in(PathOf(key), std::ios::binary);
  if (!in) return 0;
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.size() < kHeaderBytes || std::memcmp(file.data(), kMagic, 4) != 0) return 0;
  const char* at = file.data() + 4;
  const auto layout = Take<uint32_t>(at);
  const auto storedKey = Take<uint64_t>(at);
  const auto format = Take<uint32_t>(at);
  const auto length = Take<uint32_t>(at);
  const auto checksum = Take<uint64_t>(at);
  std::string_view payload(at, file.size() - kHeaderBytes);
  // A file of 132 bytes must state a length of 100; a truncated one fails here before the driver
  // sees it.
  if (layout != kLayout || storedKey != key || length != payload.size() || length > kLargestPayload ||
      Fnv1a(payload) != checksum)
    return 0;
  GLint count = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
  std::vector<GLint> formats(static_cast<size_t>(std::max(count, 0)));
  if (count > 0) glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, formats.data());
  bool known = false;
  // glProgramBinary raises a GL error for a format the driver does not list, so such a file is
  // refused beforehand.
  for (GLint f : formats) known = known || static_cast<uint32_t>(f) == format;
  if (!known) return 0;
  GLuint p = glCreateProgram();
  glProgramBinary(p, format, payload.data(), static_cast<GLsizei>(payload.size()));
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  // A driver may reject a binary even in a format it lists, and reports that as a failed link.
  if (!ok) {
    glDeleteProgram(p);
    return 0;
  }
  return p;
#endif
}

void ProgramCache::PrepareForStore(unsigned program) const {
#ifndef __EMSCRIPTEN__
  // The hint takes effect at the next link, so setting it on an already linked program changes
  // nothing for that binary.
  if (enabled_) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#else
  (void)program;
#endif
}

void ProgramCache::Store(uint64_t key, unsigned program) const {
#ifdef __EMSCRIPTEN__
  (void)key, (void)program;
#else
  if (!enabled_) return;
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0 || static_cast<size_t>(length) > kLargestPayload) return;
  std::string payload(static_cast<size_t>(length), '\0');
  GLsizei got = 0;
  GLenum format = 0;
  glGetProgramBinary(program, length, &got, &format, payload.data());
  if (got <= 0) return;
  payload.resize(static_cast<size_t>(got));
  std::string file(kMagic, 4);
  Put(file, kLayout);
  Put(file, key);
  Put(file, static_cast<uint32_t>(format));
  Put(file, static_cast<uint32_t>(payload.size()));
  Put(file, Fnv1a(payload));
  file += payload;

  std::error_code ec;
  fs::create_directories(folder_, ec);
  const std::string path = PathOf(key);
  // The process id keeps two processes storing the same key out of each other's temporary file;
  // the rename then puts only a fully written file under the final name.
  const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    if (!out.flush()) {
      out.close();
      fs::remove(tmp, ec);
      return;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) fs::remove(tmp, ec);
#endif
}

}  // namespace eng
