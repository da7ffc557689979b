#include "engine/desktop/DesktopFrontEnd.h"

#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>
#include <dlfcn.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/core/World.h"
#include "engine/gl/GLRenderer.h"
#include "engine/image/Image.h"
#include "engine/platform/PointerTouches.h"
#include "engine/frame/RenderList.h"

extern char** environ;

namespace eng {
namespace {
constexpr int kHighestFps = 60;
constexpr int kSoftwareFps = 30;  // the cap chosen for a software rasterizer
constexpr int kSmallWindowPixels = 720 * 1280;  // up to this, two software rasterizer threads
// A looping animation alone (an idle) is drawn at this rate, or at the cap when it is lower:
// half the usual cap.
constexpr double kAmbientFps = 30, kSoftwareAmbientFps = 15;
constexpr double kLongestRest = 0.25;  // even at rest the world ticks this often, cheaply
constexpr double kLongestStep = 0.25;  // a stalled window does not leap further ahead
std::string g_glfwError;
// GLX's copy of part of the back buffer into the window (GLX_MESA_copy_sub_buffer), and GLFW's
// handles it needs; found at run time, since a GLFW built for Wayland alone has no GLX.
using CopySubBufferFn = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);
using GlxDisplayFn = void* (*)();
using GlxWindowFn = unsigned long (*)(GLFWwindow*);
using InternAtomFn = unsigned long (*)(void* display, const char* name, int onlyIfExists);

// Whether the X display may name a PulseAudio server (a server publishes its address in the
// PULSE_SERVER property of the root window): true when that property's name exists at all on the
// display. Without an X display (GLFW built for Wayland) there is nothing to name one.
bool DisplayNamesPulseServer() {
  auto display = reinterpret_cast<GlxDisplayFn>(dlsym(RTLD_DEFAULT, "glfwGetX11Display"));
  auto intern = reinterpret_cast<InternAtomFn>(dlsym(RTLD_DEFAULT, "XInternAtom"));
  void* d = display ? display() : nullptr;
  if (!d) return false;
  return !intern || intern(d, "PULSE_SERVER", /*onlyIfExists=*/1) != 0;
}
void OnGlfwError(int, const char* text) { g_glfwError = text ? text : "unknown error"; }
}  // namespace

void DesktopDevice::Vibrate() {
  ++vibrations;
  Log("vibrate (no vibration on the desktop)");
}

void DesktopDevice::OpenURL(const std::string& url) {
  openedUrls.push_back(url);
  // Only web addresses: anything else could make the opener run or open a local file.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
    Log("not opening ", url, ": not a web address");
    return;
  }
  char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    Log("cannot open ", url, ": xdg-open is missing");
    return;
  }
  Log("open web page ", url);
  // The opener returns at once after handing the address to the browser; reap it without blocking
  // the frame for long.
  int status = 0;
  waitpid(pid, &status, WNOHANG);
}

void DesktopDevice::Share(const std::string& text, ShareDone done) {
  sharedTexts.push_back(text);
  ShareOutcome outcome = ShareOutcome::failed;
  if (window_) {
    glfwSetClipboardString(window_, text.c_str());
    // The clipboard read back: a display without one (or another program refusing it) leaves
    // something else there, and the player must not be told it was copied.
    const char* now = glfwGetClipboardString(window_);
    if (now && text == now) outcome = ShareOutcome::copied;
  }
  if (outcome == ShareOutcome::failed) Log("cannot copy the text to share to the clipboard");
  if (done) done(outcome);
}

struct DesktopFrontEnd::Impl {
  GLFWwindow* window = nullptr;
  std::unique_ptr<GLRenderer> renderer = std::make_unique<GLRenderer>();
  RenderListBuilder builder;
  RenderFrame frame;
  DamageTracker damage;
  PointerTouches pointer;
  PendingInput pending;  // keys, text and wheel since the last frame
  World* world = nullptr;
  // The window's framebuffer and window sizes, the picture's place in the framebuffer and the
  // cursor, as the window's events last gave them: the frames read them here instead of asking
  // the window system, a round trip to the X server each time (three or four a frame).
  PictureRect picture;
  int fbW = 0, fbH = 0;
  int winW = 0, winH = 0;
  double cursorX = 0, cursorY = 0;
  int cap = kHighestFps;
  double ambientFps = kAmbientFps;
  bool forceDraw = true;     // the window was exposed or resized: draw even an unchanged frame
  bool drewChange = false;   // the last frame changed the picture
  bool gotEvent = false;     // input or a window event arrived while resting
  int64_t drawn = 0, skipped = 0;
  bool drawOnlyScreenshots = false;
  // Presenting by copying the changed part of the back buffer into the window instead of
  // swapping: the back buffer then always holds the whole picture.
  CopySubBufferFn copySub = nullptr;
  void* x11Display = nullptr;
  unsigned long glxWindow = 0;
  // A back buffer that is only ever copied from is not made again when the window's size
  // changes: the rasterizer takes the new size after a swap. A copy larger than the old buffer is
  // an X error that ends the program, so at a new size, and for a moment after it while the
  // window may still be changing size, the picture is drawn whole and swapped.
  static constexpr double kResizeSettle = 0.25;  // seconds
  int keptW = 0, keptH = 0;  // the framebuffer size the frames are copied at
  double resizedAt = -1;     // when the framebuffer last took a new size
  bool swapNext = false;     // present the frame being drawn by a swap

  // A software rasterizer pays for every pixel copied: there the window gets only the changed
  // part. A GPU swaps whole frames, in step with the display.
  void ChoosePresent() {
    if (!renderer->software() || !glfwExtensionSupported("GLX_MESA_copy_sub_buffer")) return;
    auto display = reinterpret_cast<GlxDisplayFn>(dlsym(RTLD_DEFAULT, "glfwGetX11Display"));
    auto glxWin = reinterpret_cast<GlxWindowFn>(dlsym(RTLD_DEFAULT, "glfwGetGLXWindow"));
    auto copy = reinterpret_cast<CopySubBufferFn>(glfwGetProcAddress("glXCopySubBufferMESA"));
    if (!display || !glxWin || !copy) return;
    x11Display = display();
    glxWindow = glxWin(window);
    if (x11Display && glxWindow) copySub = copy;
    renderer->ComposeInWindow(copySub != nullptr);
  }
  void Present() {
    if (!copySub || swapNext) {
      glfwSwapBuffers(window);
    } else {
      for (int i = 0; i < renderer->changedPartCount(); ++i) {
        const PixelRect& r = renderer->changedPart(i);
        if (!r.empty()) copySub(x11Display, glxWindow, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
      }
    }
  }

  // Reads the sizes and the cursor from the window once; its events keep them up to date after.
  void ReadGeometry() {
    glfwGetFramebufferSize(window, &fbW, &fbH);
    glfwGetWindowSize(window, &winW, &winH);
    glfwGetCursorPos(window, &cursorX, &cursorY);
    picture = FitPicture(fbW, fbH);
  }
  // Cursor position in the picture's pixels, origin bottom left.
  Vec2 Cursor() const {
    float sx = winW > 0 ? static_cast<float>(fbW) / winW : 1, sy = winH > 0 ? static_cast<float>(fbH) / winH : 1;
    float fx = static_cast<float>(cursorX) * sx, fy = static_cast<float>(fbH) - static_cast<float>(cursorY) * sy;
    return {fx - picture.x, fy - picture.y};
  }
  void Draw() {
    builder.Build(*world, Aspect(picture), frame);
    damage.Invalidate();
    renderer->Render(*world, frame, fbW, fbH, picture, damage.Compare(frame, picture.width, picture.height));
  }
  // Builds the frame and draws again the parts of the picture that changed; nothing when it
  // shows exactly what is on screen already. An exposed window gets the kept picture again.
  bool DrawIfChanged() {
    builder.Build(*world, Aspect(picture), frame);
    const Damage d = damage.Compare(frame, picture.width, picture.height);
    drewChange = d.any();
    if (copySub) {
      const double now = glfwGetTime();
      if (fbW != keptW || fbH != keptH) {
        if (keptW > 0) resizedAt = now;  // (the first frame's buffer has the window's size)
        keptW = fbW, keptH = fbH;
        forceDraw = true;
      }
      const bool settling = resizedAt >= 0 && now - resizedAt < kResizeSettle;
      // Frames are drawn whole while settling, and once more into the buffer the last swap made.
      if (settling || swapNext) forceDraw = true;
      swapNext = settling;
    }
    if (!drewChange && !forceDraw) {
      ++skipped;
      return false;
    }
    renderer->Render(*world, frame, fbW, fbH, picture, d, copySub && !forceDraw);
    forceDraw = false;
    ++drawn;
    return true;
  }

  // The picture in the window's back buffer, without the bars around it, as a PNG.
  bool WritePicture(const std::string& path, std::string& error) {
    Bitmap img;
    img.width = picture.width;
    img.height = picture.height;
    img.pixels = renderer->ReadPixels(picture);
    return WritePng(path, img, error);
  }

  static Impl* Of(GLFWwindow* w) { return static_cast<Impl*>(glfwGetWindowUserPointer(w)); }
  static void OnMouse(GLFWwindow* w, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_1) return;
    Impl* s = Of(w);
    s->gotEvent = true;
    if (action == GLFW_PRESS) s->pointer.Press(s->Cursor());
    if (action == GLFW_RELEASE) s->pointer.Release(s->Cursor());
  }
  static void OnKey(GLFWwindow* w, int key, int, int action, int) {
    if (action != GLFW_PRESS && action != GLFW_REPEAT) return;
    Impl* s = Of(w);
    s->gotEvent = true;
    Vec2 screen{static_cast<float>(s->picture.width), static_cast<float>(s->picture.height)};
    const char* name = nullptr;
    Vec2 swipe{};
    switch (key) {
      case GLFW_KEY_ESCAPE: name = "Escape"; break;
      case GLFW_KEY_BACKSPACE: name = "Backspace"; break;
      case GLFW_KEY_ENTER: case GLFW_KEY_KP_ENTER: name = "Return"; break;
      case GLFW_KEY_UP: case GLFW_KEY_W: name = "Up", swipe = {0, 1}; break;
      case GLFW_KEY_DOWN: case GLFW_KEY_S: name = "Down", swipe = {0, -1}; break;
      case GLFW_KEY_LEFT: case GLFW_KEY_A: name = "Left", swipe = {-1, 0}; break;
      case GLFW_KEY_RIGHT: case GLFW_KEY_D: name = "Right", swipe = {1, 0}; break;
      default: break;
    }
    if (name) s->pending.keys.push_back(name);
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) s->pending.back = true;
    // While a text input has the focus the letters are text, not steps.
    bool typing = s->world && s->world->device().keyboardVisible();
    if ((swipe.x != 0 || swipe.y != 0) && action == GLFW_PRESS && !typing) s->pointer.Swipe(swipe, screen);
  }
  static void OnWheel(GLFWwindow* w, double dx, double dy) {
    Impl* s = Of(w);
    s->gotEvent = true;
    s->pending.wheel.x += static_cast<float>(dx);
    s->pending.wheel.y += static_cast<float>(dy);
  }
  static void OnChar(GLFWwindow* w, unsigned int cp) {
    Of(w)->gotEvent = true;
    AppendUtf8(Of(w)->pending.typed, static_cast<char32_t>(cp));
  }
  static void OnCursor(GLFWwindow* w, double x, double y) {
    Impl* s = Of(w);
    s->gotEvent = true;
    s->cursorX = x, s->cursorY = y;
  }
  // Uncovered, resized or otherwise damaged: the picture must be drawn again even if unchanged.
  static void OnDamage(GLFWwindow* w) {
    Of(w)->gotEvent = true;
    Of(w)->forceDraw = true;
  }
  static void OnResize(GLFWwindow* w, int width, int height) {
    Impl* s = Of(w);
    s->fbW = width, s->fbH = height;
    s->picture = FitPicture(width, height);
    OnDamage(w);
  }
  static void OnWindowSize(GLFWwindow* w, int width, int height) { Of(w)->winW = width, Of(w)->winH = height; }
};

DesktopFrontEnd::DesktopFrontEnd() : impl_(std::make_unique<Impl>()) {}

DesktopFrontEnd::~DesktopFrontEnd() {
  if (impl_->window) {
    impl_->renderer.reset();  // GL objects go while the context still exists
    glfwDestroyWindow(impl_->window);
    glfwTerminate();
  }
}

bool DesktopFrontEnd::Open(const DesktopOptions& o, std::string& error) {
  // Mesa's software rasterizer starts a thread per core and wakes them all for every batch of
  // work; the game's frames are small (a character's rectangle, a half-resolution scene), so a
  // few threads do them as fast and the rest only cost CPU time in waking and waiting. A choice
  // already made in the environment stands; GPU drivers do not read it.
  setenv("LP_NUM_THREADS", o.width * o.height > kSmallWindowPixels ? "4" : "2", /*overwrite=*/0);
  glfwSetErrorCallback(OnGlfwError);
  if (!glfwInit()) {
    error = "cannot open a window: " + (g_glfwError.empty() ? std::string("no display") : g_glfwError);
    return false;
  }
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  // Neither stencil nor multisampling in the window itself: the renderer draws the scene into a
  // layer of its own (multisampled, with its depth). On a software rasterizer it composes the
  // picture in the window, and the canvases' models test against the window's 16-bit depth there
  // (it costs memory only where they draw); elsewhere it composes in a layer and copies that.
  glfwWindowHint(GLFW_DEPTH_BITS, 16);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  bool gles = true;
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  GLFWwindow* w = glfwCreateWindow(o.width, o.height, o.title.c_str(), nullptr, nullptr);
  if (!w) {
    // No OpenGL ES on this desktop: desktop GL 3.3 runs the same shaders.
    gles = false;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    glfwWindowHint(GLFW_DEPTH_BITS, 16);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    w = glfwCreateWindow(o.width, o.height, o.title.c_str(), nullptr, nullptr);
  }
  if (!w) {
    error = "cannot make a GL context: " + g_glfwError;
    glfwTerminate();
    return false;
  }
  impl_->window = w;
  glfwMakeContextCurrent(w);
  glfwSwapInterval(1);
  glfwSetWindowAspectRatio(w, GLFW_DONT_CARE, GLFW_DONT_CARE);
  glfwSetWindowUserPointer(w, impl_.get());
  glfwSetMouseButtonCallback(w, Impl::OnMouse);
  glfwSetKeyCallback(w, Impl::OnKey);
  glfwSetCharCallback(w, Impl::OnChar);
  glfwSetScrollCallback(w, Impl::OnWheel);
  glfwSetCursorPosCallback(w, Impl::OnCursor);
  glfwSetWindowRefreshCallback(w, Impl::OnDamage);
  glfwSetFramebufferSizeCallback(w, Impl::OnResize);
  glfwSetWindowSizeCallback(w, Impl::OnWindowSize);
  impl_->ReadGeometry();
  impl_->drawOnlyScreenshots = o.drawOnlyScreenshots;
  if (!impl_->renderer->Init(gles, error, o.stillPicture)) {
    error = "cannot draw with this GL: " + error;
    return false;
  }
#ifdef __GLIBC__
  // A driver that compiled shaders may have let go of its compiler's data just now: the heap's
  // pages it held go back to the system instead of waiting, resident, for the game's content.
  malloc_trim(0);
#endif
  // Never faster than the display refreshes, nor than 60 Hz where vsync is ignored (Xvfb, some
  // drivers), nor than the cap asked for. Without one, a software rasterizer gets a lower cap.
  const bool software = impl_->renderer->software();
  int cap = std::clamp(o.maxFps > 0 ? o.maxFps : (software ? kSoftwareFps : kHighestFps), 1, kHighestFps);
  if (GLFWmonitor* m = glfwGetPrimaryMonitor())
    if (const GLFWvidmode* mode = glfwGetVideoMode(m); mode && mode->refreshRate > 0)
      cap = std::min(cap, mode->refreshRate);
  impl_->cap = cap;
  impl_->ambientFps = software ? kSoftwareAmbientFps : kAmbientFps;
  impl_->ChoosePresent();
  return true;
}

void DesktopFrontEnd::Attach(World& world) {
  Impl* s = impl_.get();
  s->world = &world;
  world.SetDevice(std::make_unique<DesktopDevice>(s->window));
  world.activity().SetAmbientRate(s->ambientFps);
  std::string audioError;
  if (auto audio = MakeOpenALBackend(audioError, kOpenALLibrary, DisplayNamesPulseServer()))
    world.Single<Audio>().SetBackend(std::move(audio));
  else
    Log(audioError, ": the game goes on without sound");
  world.AddSystem(Phase::Input, [s](float) {
    glfwPollEvents();
    Input& in = s->world->input();
    in.SetScreenSize({static_cast<float>(s->picture.width), static_cast<float>(s->picture.height)});
    if (s->pointer.held()) s->pointer.MoveTo(s->Cursor());
    // The pointer owns the touch only while it makes one, so touches a script sets stay intact.
    const auto& touches = s->pointer.Next();
    if (s->pending.HandOver(in, touches, s->Cursor(), s->pointer.held())) s->world->activity().Moving();
    if (glfwWindowShouldClose(s->window)) s->world->RequestQuit();
  });
  world.AddSystem(Phase::Render, [s](float) {
    if (!s->drawOnlyScreenshots && s->DrawIfChanged()) s->Present();
  });
}

void DesktopFrontEnd::Run(World& world, double seconds) {
  Impl* s = impl_.get();
  const double end = seconds < 0 ? FrameActivity::kNever : Now() + seconds;
  double last = Now();
  while (!world.quitRequested()) {
    const double start = Now();
    if (start >= end) break;
    world.Frame(static_cast<float>(std::clamp(start - last, 0.0, kLongestStep)));
    last = start;
    // How long until the next frame: the cap's interval while anything moves, the lower rate
    // while only a looping animation does, else rest until input or the next timed job.
    const FrameActivity& a = world.activity();
    const bool busy = a.moving() || s->pointer.held() || (s->drewChange && !a.ambient());
    const bool resting = !busy && !s->drewChange;
    double wait = 1.0 / s->cap;
    if (resting)
      wait = std::min(kLongestRest, a.wakeIn());
    else if (!busy)
      wait = std::max(wait, 1.0 / s->ambientFps);
    const double deadline = std::min(start + wait, end);
    s->gotEvent = false;
    for (;;) {
      double left = deadline - Now();
      if (left <= 0 || (resting && s->gotEvent)) break;
      if (left < 0.002) {  // the event wait counts whole milliseconds: finish with a plain sleep
        std::this_thread::sleep_for(std::chrono::duration<double>(left));
        break;
      }
      glfwWaitEventsTimeout(left);
    }
  }
}

int DesktopFrontEnd::frameRateCap() const { return impl_->cap; }
int64_t DesktopFrontEnd::drawnFrames() const { return impl_->drawn; }
int64_t DesktopFrontEnd::skippedFrames() const { return impl_->skipped; }

double DesktopFrontEnd::Now() const { return glfwGetTime(); }

const FrameStats& DesktopFrontEnd::lastStats() const { return impl_->renderer->lastStats(); }

bool DesktopFrontEnd::Screenshot(World& world, const std::string& path, std::string& error) {
  impl_->world = &world;
  impl_->Draw();
  return impl_->WritePicture(path, error);
}

bool DesktopFrontEnd::ShownScreenshot(World& world, const std::string& path, std::string& error) {
  impl_->world = &world;
  if (impl_->DrawIfChanged()) impl_->Present();
  return impl_->WritePicture(path, error);
}

}  // namespace eng
