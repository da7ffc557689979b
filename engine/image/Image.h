// RGBA images on the CPU: decoding picture files (PNG and the other formats stb_image reads) and
// writing PNG files (screenshots).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // RGBA, top row first
  void FlipVertically();
};

bool LoadImage(const std::string& path, Image& out, std::string& error);
bool WritePng(const std::string& path, const Image& img, std::string& error);

}  // namespace eng
