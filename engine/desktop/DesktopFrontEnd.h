// The desktop front end: a GLFW window with an OpenGL ES 3.0 context (desktop GL 3.3 where ES is
// missing), the picture filling it (FitPicture: a portrait one centred in a window wider than
// 3:4), the mouse and keyboard as touch, swipes, text and the back key, the desktop device, and
// drawing the world in the frame's Render phase.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/Input.h"
#include "engine/frame/RenderList.h"

struct GLFWwindow;

namespace eng {

class World;

struct DesktopOptions {
  int width = 540, height = 960;  // window size in screen coordinates
  std::string title = "Fernlock";
  // The frame-rate cap; never above 60 nor the display's refresh. 0: the front end's own
  // choice, 60, or 30 on a software rasterizer, where every frame costs CPU time.
  int maxFps = 0;
  // A still picture (a screenshot run): multisampled and at full resolution even on a software
  // rasterizer, which otherwise draws moving pictures' scene at one sample a pixel and half the
  // resolution.
  bool stillPicture = false;
  // Frames are run but not drawn; only Screenshot draws (scripted pictures, which would
  // otherwise render every frame of the script in software under a virtual display).
  bool drawOnlyScreenshots = false;
};

// Vibration logs one line; web pages open with the desktop's usual opener (xdg-open), the
// address passed as its own argument and never through a shell; a shared text goes to the
// clipboard (the desktop has no share sheet), for the player to paste where they like.
class DesktopDevice : public Device {
 public:
  explicit DesktopDevice(GLFWwindow* window = nullptr) : window_(window) {}
  void Vibrate() override;
  void OpenURL(const std::string& url) override;
  void Share(const std::string& text, ShareDone done) override;

 private:
  GLFWwindow* window_;
};

class DesktopFrontEnd {
 public:
  DesktopFrontEnd();
  ~DesktopFrontEnd();
  // Opens the window and its GL context and prepares the renderer. False with one line in
  // `error` when there is no display or no usable GL.
  bool Open(const DesktopOptions& options, std::string& error);
  // Feeds the world's input in its Input phase, draws it in its Render phase and gives it the
  // desktop device. Closing the window asks the world to quit.
  void Attach(World& world);
  // The paced frame loop, for `seconds` of real time (forever when negative) or until the world
  // asks to quit. Frames come no faster than the cap; a frame that would show the same picture
  // as the one on screen is not drawn; while nothing moves the loop sleeps until input arrives
  // or the next timed job falls due, and a looping animation alone is drawn at a lower rate.
  void Run(World& world, double seconds);
  // Seconds since the window opened (real time).
  double Now() const;
  // The frame-rate cap in use (frames per second).
  int frameRateCap() const;
  // Frames drawn and frames run without drawing since the window opened.
  int64_t drawnFrames() const;
  int64_t skippedFrames() const;
  // Draws the world once more and writes the picture (without the bars around it) as a PNG.
  bool Screenshot(World& world, const std::string& path, std::string& error);
  // Writes the picture as the window shows it, brought up to date the way the frame loop does it
  // (only what changed drawn again): after it a Screenshot of the same moment must be the same.
  bool ShownScreenshot(World& world, const std::string& path, std::string& error);
  // Draw calls and triangles of the last frame drawn (the shadow pass's included when it ran).
  const FrameStats& lastStats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
