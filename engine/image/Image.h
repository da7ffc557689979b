// RGBA bitmaps on the CPU: decoding picture files (PNG and the other formats stb_image reads)
// and writing PNG files (screenshots). Named Bitmap, not Image: eng::Image is the UI toolkit's
// on-screen control (engine/ui/Graphics.h), and one name must mean one class.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // RGBA, top row first
  void FlipVertically();
};

bool LoadImage(const std::string& path, Bitmap& out, std::string& error);
// The picture's size from its file's header, without decoding its pixels.
bool ReadImageSize(const std::string& path, int& width, int& height, std::string& error);
bool WritePng(const std::string& path, const Bitmap& img, std::string& error);

}  // namespace eng
