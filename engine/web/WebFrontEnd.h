// The browser's front end (Emscripten): a WebGL2 context on the page's canvas, which fills the
// viewport at the device's pixel ratio with the picture filling it (FitPicture: a portrait one
// centred on a phone held sideways) and the UI clear of the page's safe-area insets; fingers, the
// mouse and the keyboard as touch; the browser's back gesture and Escape as the back key; text
// from a hidden input that raises the phone's keyboard; sound through the browser's OpenAL; and
// the frame loop on the browser's animation frames.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/platform/Input.h"

namespace eng {

class World;
class GlyphFallback;

// The browser's own fonts, for the characters the game's font subset lacks (WebGlyphs.cpp).
std::unique_ptr<GlyphFallback> MakeBrowserGlyphs();

// Vibration through the page's vibration call where the browser has one; web pages open in a
// new tab; the keyboard is the hidden input of the page, focused while a text input edits. A text
// is shared through the browser's share sheet (the Web Share API) where it has one, else copied
// to the clipboard; the browser answers later, and the answer is passed on in a frame's Input
// phase (DeliverShares).
class WebDevice : public Device {
 public:
  void Vibrate() override;
  void OpenURL(const std::string& url) override;
  void SetKeyboardVisible(bool visible) override;
  void Share(const std::string& text, ShareDone done) override;
  std::string PageAddress() const override;
  // Whether the browser has answered a share not yet passed on, and passing those answers on.
  bool ShareAnswered() const;
  void DeliverShares();

 private:
  struct PendingShare {
    int id;
    ShareDone done;
  };
  std::vector<PendingShare> pending_;
  int nextShare_ = 1;
};

class WebFrontEnd {
 public:
  WebFrontEnd();
  ~WebFrontEnd();
  // Makes the WebGL2 context on the page's canvas ("#canvas") and prepares the renderer. False
  // with one line in `error` when the browser has no WebGL2.
  bool Open(std::string& error);
  // Feeds the world's input in its Input phase and draws it in its Render phase; gives it the
  // browser's device and sound.
  void Attach(World& world);
  // Runs `frame` on the page's animation frames from now on, as often as the world wants frames:
  // on every display refresh while anything moves or a finger is down, at the idle's rate while
  // only a looping animation plays, and at rest only when input arrives or a timed job falls due
  // (at least four times a second); between them the page asks the browser for nothing.
  void Run(std::function<void(double now)> frame);
  // One frame of the world, for `frame` above to call: `now` is the page's clock in seconds.
  void Frame(World& world, double now);
  // The page hidden (another tab, the phone's home screen) or shown again. While hidden the world
  // is not run at all, so game time stands still; shown again it goes on from where it was, with
  // no leap over the time it was away, and the picture is drawn whole.
  void SetHidden(bool hidden);
  bool hidden() const;
  // Where a point of the game picture (pixels, origin bottom left) lies on the page, in CSS
  // pixels from the canvas's top left (what a touch event's client position is).
  Vec2 PageFromPicture(Vec2 picture) const;
  // The last frame's cost on the page's own timer (milliseconds), and its running average.
  double lastFrameMs() const;
  double averageFrameMs() const;
  // World frames that drew the picture, and those that found nothing changed and drew nothing.
  uint64_t framesDrawn() const;
  uint64_t framesSkipped() const;
  // World frames that came at the moving pace (each after a frame in which something moved or a
  // finger was down), and the seconds from the frame before each to it: their rate is how smooth
  // what moves looks, whatever the idle's lower rate between moves.
  uint64_t movingFrames() const;
  double movingSeconds() const;
  // Drawing on a rasterizer that runs on the CPU (the cheaper pictures apply).
  bool software() const;

  // The front end's state; named here so that the page's calls into the module can reach it.
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
