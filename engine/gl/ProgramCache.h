// Linked shader programs kept on disk between runs, in the driver's own binary form.
//
// Compiling GLSL makes a driver build its compiler's tables; Mesa's software rasterizer keeps
// them (some 6 MB) for as long as the program runs. A program read back from its binary needs no
// compiler at all, and it is ready sooner. A binary is offered to the driver only for the same
// driver (vendor, renderer, version) and the same shader text; one the driver refuses anyway
// (another build of it), or a file that was cut short or changed, is compiled again and replaced.
//
// File: "<folder>/<key as 16 hex digits>.bin": a header (magic, layout version, key, the driver's
// binary format, the payload's length and checksum), then the payload. Written beside its place
// and renamed over it, without waiting for the disk: a file lost to a crash is only compiled again.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

class ProgramCache {
 public:
  // `folder` "" keeps nothing. Needs the GL context current: it asks the driver whether it can
  // give programs back as binaries at all.
  explicit ProgramCache(std::string folder);
  bool enabled() const { return enabled_; }
  // The key of a program made from these shaders on the current driver.
  uint64_t KeyOf(std::string_view vertexSource, std::string_view fragmentSource) const;
  // A linked program read from the folder, or 0 (nothing kept, or nothing the driver accepts).
  unsigned Load(uint64_t key) const;
  // To be called before glLinkProgram of a program that will be stored: asks the driver to keep
  // its binary.
  void PrepareForStore(unsigned program) const;
  // Keeps a program linked from source. Failures are silent: the next run compiles again.
  void Store(uint64_t key, unsigned program) const;

 private:
  std::string PathOf(uint64_t key) const;
  std::string folder_;
  std::string driver_;  // vendor, renderer and version of the GL, one a line
  bool enabled_ = false;
};

}  // namespace eng
