/*
 * Decodes PNG and JPEG files into tightly packed RGBA rows and writes such rows back as PNG,
 * leaving the formats to stb. The two implementation macros place stb's function bodies here, so a
 * second source defining them would clash at link time. Failures return false with a message in
 * `error`.
 */
#include "engine/image/Image.h"

#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace eng {

void Bitmap::FlipVertically() {
  size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> tmp(row);
  // Stops at the middle: with height 5, rows 0 and 4 then 1 and 3 trade places, and row 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = pixels.data() + y * row;
    uint8_t* b = pixels.data() + (height - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

bool LoadImage(const std::string& path, Bitmap& out, std::string& error) {
  int w, h, n;
  // The final 4 has stb convert to RGBA whatever the file holds; `n` receives the file's own
  // channel count.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    error = "cannot read image " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    return false;
  }
  out.width = w;
  out.height = h;
  out.pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return true;
}

bool ReadImageSize(const std::string& path, int& width, int& height, std::string& error) {
  int channels = 0;
  if (!stbi_info(path.c_str(), &width, &height, &channels)) {
    error = "cannot read image " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    return false;
  }
  return true;
}

bool WritePng(const std::string& path, const Bitmap& img, std::string& error) {
  // stb is not told the buffer's length, so a short one must be refused first: 10 by 10 needs 400
  // bytes.
  if (img.width <= 0 || img.height <= 0 || img.pixels.size() < static_cast<size_t>(img.width) * img.height * 4) {
    error = "no picture to write to " + path;
    return false;
  }
  if (!stbi_write_png(path.c_str(), img.width, img.height, 4, img.pixels.data(), img.width * 4)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace eng
