#include "engine/web/WebFrontEnd.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gl/GLRenderer.h"
#include "engine/platform/PointerTouches.h"
#include "engine/frame/RenderList.h"
#include "engine/text/Font.h"

namespace eng {

namespace {

constexpr const char* kCanvas = "#canvas";
// A looping animation alone (an idle) is drawn at this rate, and at kSoftwareAmbientFps on a
// software rasterizer. There every frame the page shows costs the browser's processes some 15 to
// 30 ms of CPU time whatever little changed (the browser composes the whole page again on the
// CPU, and the rasterizer's threads wake for it): the tab at rest costs in proportion to the
// frames it shows, 34 % of a core at 10 a second, 26 % at 7.5 and 20 % at 6, against some 60 % for
// a page that only clears its canvas at every animation frame (bench/web_bench.mjs). 7.5 is every
// eighth refresh of a 60 Hz display.
constexpr double kAmbientFps = 30;
constexpr double kSoftwareAmbientFps = 7.5;
constexpr double kSoftwareFps = 30;  // the most world frames a second on a software rasterizer
// The most canvas pixels per CSS pixel on a software rasterizer, where every pixel drawn costs CPU
// time: a phone of ratio 3 gets the picture of ratio 2 (still sharp text), drawn for half the
// pixels; at rest on the home screen (the idle at 10 a second) that cost 29 % of a core instead
// of 36 %.
constexpr double kSoftwareMostRatio = 2;
constexpr double kLongestRest = 0.25;  // even at rest the world ticks this often, cheaply
constexpr double kLongestStep = 0.25;  // a tab that slept does not leap further ahead
constexpr double kSlack = 0.004;       // animation frames come at about the display's rate

// The page's side of the keyboard and of web pages (see app/web/index.html).
EM_JS(void, WebShowKeyboard, (int visible), {
  if (typeof window.fernlockKeyboard === "function") window.fernlockKeyboard(!!visible);
});
EM_JS(void, WebOpenPage, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });
EM_JS(int, WebVibrate, (int ms), {
  if (navigator.vibrate) return navigator.vibrate(ms) ? 1 : 0;
  return 0;
});

// A share: the browser's share sheet where it has one, else the clipboard. The answer waits in
// window.fernlockShares[id] for the game's frame to read it (WebShareAnswer): 0 shared, 1 copied,
// 2 cancelled by the player, 3 impossible; -1 while the browser has not answered.
EM_JS(void, WebShare, (int id, const char* text), {
  var t = UTF8ToString(text);
  var box = window.fernlockShares || (window.fernlockShares = {});
  box[id] = -1;
  function copy() {
    if (!navigator.clipboard || !navigator.clipboard.writeText) { box[id] = 3; return; }
    navigator.clipboard.writeText(t).then(function() { box[id] = 1; }, function() { box[id] = 3; });
  }
  if (typeof navigator.share !== "function") { copy(); return; }
  navigator.share({ text: t }).then(function() { box[id] = 0; }, function(e) {
    // Closed by the player: nothing was shared. Refused for another reason (no share target,
    // not allowed here): the clipboard still serves.
    if (e && e.name === "AbortError") box[id] = 2; else copy();
  });
});
EM_JS(int, WebShareAnswer, (int id), {
  var box = window.fernlockShares;
  if (!box || !(id in box) || box[id] < 0) return -1;
  var answer = box[id];
  delete box[id];
  return answer;
});
EM_JS(int, WebSharePending, (), {
  var box = window.fernlockShares;
  if (!box) return 0;
  for (var k in box) if (box[k] >= 0) return 1;
  return 0;
});
// The page's own address, without its query or fragment; empty for a page not on the web.
EM_JS(char*, WebPageAddress, (), {
  var l = window.location;
  var a = (l.protocol === "https:" || l.protocol === "http:") ? l.origin + l.pathname : "";
  return stringToNewUTF8(a);
});

// The name of the rasterizer behind the browser's WebGL, which WebGL itself calls only "WebKit
// WebGL": the unmasked renderer of WEBGL_debug_renderer_info, asked of a small context of its
// own that is let go at once (the game's context takes attributes that depend on the answer).
EM_JS(char*, WebRasterizerName, (), {
  var name = "";
  try {
    var gl = document.createElement("canvas").getContext("webgl2");
    if (gl) {
      var info = gl.getExtension("WEBGL_debug_renderer_info");
      name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || "");
      var lose = gl.getExtension("WEBGL_lose_context");
      if (lose) lose.loseContext();
    }
  } catch (e) {}
  return stringToNewUTF8(name);
});

// The safe-area insets of the page (env(safe-area-inset-*), CSS pixels), which the page keeps
// in window.fernlockInsets: left, top, right, bottom.
EM_JS(double, WebInset, (int side), {
  var i = window.fernlockInsets;
  return i ? Number(i[side]) || 0 : 0;
});

// The page's side of the frame loop: at most one animation frame asked for at a time; a frame
// wanted later waits on a timer first, so that a game at rest asks the browser for no animation
// frames at all, and input that arrives meanwhile (a delay of 0) cancels the timer and asks for
// the next animation frame at once.
EM_JS(void, WebAskFrame, (double delayMs), {
  var s = Module.fernlockFrames || (Module.fernlockFrames = { raf: 0, timer: 0 });
  if (s.raf) return;
  if (s.timer) clearTimeout(s.timer);
  s.timer = 0;
  var run = function () { s.raf = 0; Module._fernlock_web_frame(); };
  // A frame within a few display refreshes is asked of the display; one later of a timer that
  // leaves a refresh or so to spare.
  if (delayMs < 40) s.raf = requestAnimationFrame(run);
  else s.timer = setTimeout(function () { s.timer = 0; s.raf = requestAnimationFrame(run); }, delayMs - 12);
});

bool IsSoftwareRasterizer(const std::string& name) {
  return name.find("SwiftShader") != std::string::npos || name.find("llvmpipe") != std::string::npos ||
         name.find("softpipe") != std::string::npos;
}

}  // namespace

void WebDevice::Vibrate() {
  ++vibrations;
  WebVibrate(40);
}

void WebDevice::OpenURL(const std::string& url) {
  openedUrls.push_back(url);
  // Only web addresses: a javascript: or data: address would run in the game's own page.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
    Log("not opening ", url, ": not a web address");
    return;
  }
  WebOpenPage(url.c_str());
}

void WebDevice::Share(const std::string& text, ShareDone done) {
  sharedTexts.push_back(text);
  int id = nextShare_++;
  pending_.push_back({id, std::move(done)});
  WebShare(id, text.c_str());
}

std::string WebDevice::PageAddress() const {
  char* a = WebPageAddress();
  std::string address = a ? a : "";
  std::free(a);
  return address;
}

bool WebDevice::ShareAnswered() const { return !pending_.empty() && WebSharePending(); }

void WebDevice::DeliverShares() {
  if (pending_.empty()) return;
  constexpr ShareOutcome kOutcomes[] = {ShareOutcome::shared, ShareOutcome::copied, ShareOutcome::cancelled,
                                        ShareOutcome::failed};
  // Answers taken out first: a listener may share again.
  std::vector<std::pair<ShareDone, ShareOutcome>> answered;
  for (auto it = pending_.begin(); it != pending_.end();) {
    int a = WebShareAnswer(it->id);
    if (a < 0) {
      ++it;
      continue;
    }
    answered.emplace_back(std::move(it->done), kOutcomes[std::clamp(a, 0, 3)]);
    it = pending_.erase(it);
  }
  for (auto& [done, outcome] : answered) {
    if (outcome == ShareOutcome::failed) Log("the browser could neither share nor copy the text");
    if (done) done(outcome);
  }
}

void WebDevice::SetKeyboardVisible(bool visible) {
  if (visible != keyboardVisible()) WebShowKeyboard(visible ? 1 : 0);
  Device::SetKeyboardVisible(visible);
}

struct WebFrontEnd::Impl {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  std::unique_ptr<GLRenderer> renderer = std::make_unique<GLRenderer>();
  RenderListBuilder builder;
  RenderFrame frame;
  DamageTracker damage;
  World* world = nullptr;
  WebDevice* device = nullptr;  // the world's device, which the front end made
  PictureRect picture;
  int fbW = 0, fbH = 0;
  double ratio = 1;  // device pixels per CSS pixel
  Input::Insets safe;  // device pixels
  bool resized = true;  // the page's size may have changed: read it at the next frame
  // Where the picture is composed. A software rasterizer (SwiftShader, where every pixel copied
  // costs CPU time) composes it in the canvas's own buffer, which the browser is asked to keep
  // (preserveDrawingBuffer): a frame draws only what changed and copies nothing. Elsewhere the
  // picture is kept in the renderer's layers and copied whole into the canvas at every drawn
  // frame (the browser hands the page a new buffer after each composite), and a multisampled
  // scene is drawn whole whenever anything changed: ANGLE's resolve of a multisampled part fills
  // more than the part, and on a GPU the whole frame costs little.
  bool kept = false;
  bool multisampled = false;

  // The first finger (or the mouse) is the game's touch; more fingers only add to the count.
  PointerTouches pointer;
  std::vector<Touch> touches;  // the frame's touches: the pointer's and the other fingers'
  long primaryFinger = -1;  // the identifier of the finger that makes the touch; -1 none
  bool mouseDown = false;
  std::vector<long> otherFingers;
  Vec2 cursor{};  // the pointer's last place, picture pixels

  PendingInput pending;  // keys, text and wheel since the last frame

  bool forceDraw = true;  // the canvas was resized: draw even an unchanged frame
  bool drewChange = false;
  bool gotEvent = false;
  double last = -1, nextFrameAt = 0;
  double lastMs = 0, averageMs = 0;
  uint64_t drawn = 0, skipped = 0;  // world frames that drew and that found nothing changed
  bool busy = false;  // the last frame found something moving: the next comes at the moving pace
  uint64_t movingFrames = 0;  // world frames that came at that pace, and the time they took
  double movingSeconds = 0;
  bool hidden = false;
  std::function<void(double)> loop;  // the page's frame, run on its animation frames

  // Something happened that the next frame must see: it is asked for at once.
  void Wake() {
    gotEvent = true;
    if (loop && !hidden) WebAskFrame(0);
  }
  // After a frame: when the next is wanted, in milliseconds from `now` (seconds); nothing while
  // the page is hidden.
  void AskNext(double now) {
    if (hidden) return;
    WebAskFrame(gotEvent || forceDraw ? 0 : std::max(0.0, (nextFrameAt - now) * 1000));
  }

  static Impl* Of(void* user) { return static_cast<Impl*>(user); }

  // Sizes the canvas's drawing buffer to its place on the page at the device's pixel ratio.
  // Only after the page said its size changed (and at the first frame): a frame at rest asks the
  // page nothing.
  void UpdateSize() {
    if (!resized) return;
    resized = false;
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    ratio = std::max(0.5, emscripten_get_device_pixel_ratio());
    if (renderer->software()) ratio = std::min(ratio, kSoftwareMostRatio);
    int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    if (w != fbW || h != fbH) {
      emscripten_set_canvas_element_size(kCanvas, w, h);
      fbW = w;
      fbH = h;
      forceDraw = true;
      damage.Invalidate();  // a resized canvas starts empty: everything is drawn again
    }
    picture = FitPicture(fbW, fbH);
    // The insets are the page's; the picture may already stand clear of some of them.
    auto inset = [&](int side, int clear) {
      return static_cast<float>(std::max(0.0, WebInset(side) * ratio - clear));
    };
    const Input::Insets now{inset(0, picture.x), inset(1, fbH - picture.y - picture.height),
                            inset(2, fbW - picture.x - picture.width), inset(3, picture.y)};
    if (!(now == safe)) {
      safe = now;
      forceDraw = true;
    }
  }
  static EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* user) {
    Of(user)->resized = true;
    Of(user)->Wake();
    return EM_FALSE;
  }
  // A CSS position on the canvas in the picture's pixels, origin bottom left.
  Vec2 FromPage(double x, double y) const {
    float fx = static_cast<float>(x * ratio), fy = static_cast<float>(fbH - y * ratio);
    return {fx - static_cast<float>(picture.x), fy - static_cast<float>(picture.y)};
  }


  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    Impl* s = Of(user);
    s->Wake();
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      Vec2 at = s->FromPage(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
      bool lifted = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        if (s->primaryFinger < 0 && !s->mouseDown) {
          s->primaryFinger = t.identifier;
          s->cursor = at;
          s->pointer.Press(at);
        } else {
          s->otherFingers.push_back(t.identifier);
        }
      } else if (t.identifier == s->primaryFinger) {
        s->cursor = at;
        if (lifted) {
          s->pointer.Release(at);
          s->primaryFinger = -1;
        } else {
          s->pointer.MoveTo(at);
        }
      } else if (lifted) {
        auto& o = s->otherFingers;
        o.erase(std::remove(o.begin(), o.end(), t.identifier), o.end());
      }
    }
    // Taken here: the page neither scrolls nor zooms, nor makes mouse events of the touch.
    return EM_TRUE;
  }

  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    Impl* s = Of(user);
    s->Wake();
    Vec2 at = s->FromPage(static_cast<double>(e->targetX), static_cast<double>(e->targetY));
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
      s->cursor = at;
      if (s->mouseDown) s->pointer.MoveTo(at);
      return EM_FALSE;
    }
    if (e->button != 0) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && s->primaryFinger < 0) {
      s->mouseDown = true;
      s->cursor = at;
      s->pointer.Press(at);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && s->mouseDown) {
      s->mouseDown = false;
      s->pointer.Release(at);
    }
    return EM_TRUE;
  }

  static EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void* user) {
    Impl* s = Of(user);
    s->Wake();
    // Notches as the desktop counts them: pixels and lines turned into steps, away from the
    // player positive.
    double per = e->deltaMode == DOM_DELTA_PIXEL ? 100.0 : e->deltaMode == DOM_DELTA_LINE ? 3.0 : 1.0;
    s->pending.wheel.x += static_cast<float>(e->deltaX / per);
    s->pending.wheel.y -= static_cast<float>(e->deltaY / per);
    return EM_TRUE;
  }

  static EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void* user) {
    Impl* s = Of(user);
    s->Wake();
    const std::string key = e->key;
    const bool typing = s->world && s->world->device().keyboardVisible();
    Vec2 screen{static_cast<float>(s->picture.width), static_cast<float>(s->picture.height)};
    const char* name = nullptr;
    Vec2 swipe{};
    if (key == "Escape") name = "Escape";
    else if (key == "Backspace") name = "Backspace";
    else if (key == "Enter") name = "Return";
    else if (key == "ArrowUp" || (!typing && (key == "w" || key == "W"))) name = "Up", swipe = {0, 1};
    else if (key == "ArrowDown" || (!typing && (key == "s" || key == "S"))) name = "Down", swipe = {0, -1};
    else if (key == "ArrowLeft" || (!typing && (key == "a" || key == "A"))) name = "Left", swipe = {-1, 0};
    else if (key == "ArrowRight" || (!typing && (key == "d" || key == "D"))) name = "Right", swipe = {1, 0};
    if (!name) return EM_FALSE;  // letters go on to the page's text input
    // The hidden input edits nothing of its own: its text arrives through its input events.
    if (typing && (key == "Backspace" || key == "Enter")) {
      s->pending.keys.push_back(name);
      return EM_TRUE;
    }
    s->pending.keys.push_back(name);
    if (key == "Escape" && !e->repeat) s->pending.back = true;
    if ((swipe.x != 0 || swipe.y != 0) && !e->repeat && !typing) s->pointer.Swipe(swipe, screen);
    return EM_TRUE;
  }

  // Builds the frame and draws again the parts of the picture that changed; nothing when it
  // shows exactly what is on the canvas already (the browser keeps showing the last picture).
  bool DrawIfChanged() {
    builder.Build(*world, Aspect(picture), frame);
    Damage d = damage.Compare(frame, picture.width, picture.height);
    drewChange = d.any();
    if (!drewChange && !forceDraw) {
      ++skipped;
      return false;
    }
    ++drawn;
    if (multisampled) d.scene = d.ui = {0, 0, picture.width, picture.height};
    renderer->Render(*world, frame, fbW, fbH, picture, d, kept && !forceDraw);
    forceDraw = false;
    return true;
  }
};

namespace {
WebFrontEnd::Impl* g_active = nullptr;  // the page's text and back-button calls reach it
}  // namespace

WebFrontEnd::WebFrontEnd() : impl_(std::make_unique<Impl>()) {}

WebFrontEnd::~WebFrontEnd() {
  if (g_active == impl_.get()) g_active = nullptr;
  impl_->renderer.reset();
  if (impl_->context) emscripten_webgl_destroy_context(impl_->context);
}

bool WebFrontEnd::Open(std::string& error) {
  char* nameText = WebRasterizerName();
  const std::string rasterizer = nameText ? nameText : "";
  free(nameText);
  impl_->kept = IsSoftwareRasterizer(rasterizer);
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.antialias = EM_FALSE;  // the renderer multisamples its own scene layer and copies it over
  attrs.premultipliedAlpha = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  attrs.preserveDrawingBuffer = impl_->kept ? EM_TRUE : EM_FALSE;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(kCanvas, &attrs);
  if (ctx <= 0) {
    error = "this browser has no WebGL2";
    return false;
  }
  impl_->context = ctx;
  emscripten_webgl_make_context_current(ctx);
  Impl* s = impl_.get();
  emscripten_set_touchstart_callback(kCanvas, s, EM_TRUE, Impl::OnTouch);
  emscripten_set_touchmove_callback(kCanvas, s, EM_TRUE, Impl::OnTouch);
  emscripten_set_touchend_callback(kCanvas, s, EM_TRUE, Impl::OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, s, EM_TRUE, Impl::OnTouch);
  emscripten_set_mousedown_callback(kCanvas, s, EM_TRUE, Impl::OnMouse);
  // Moves and the release anywhere on the page, so that a drag leaving the canvas still ends.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, s, EM_TRUE, Impl::OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, s, EM_TRUE, Impl::OnMouse);
  emscripten_set_wheel_callback(kCanvas, s, EM_TRUE, Impl::OnWheel);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, s, EM_TRUE, Impl::OnKey);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, s, EM_FALSE, Impl::OnResize);
  if (!impl_->renderer->Init(true, error, false, rasterizer)) {
    error = "cannot draw with this WebGL: " + error;
    return false;
  }
  Log("drawing with ", rasterizer.empty() ? "an unnamed WebGL" : rasterizer,
      impl_->renderer->software() ? " (software: the scene at half resolution, composed in the canvas)" : "");
  impl_->multisampled = impl_->renderer->samples() > 0;
  impl_->renderer->ComposeInWindow(impl_->kept);
  impl_->UpdateSize();
  g_active = s;
  return true;
}

void WebFrontEnd::Attach(World& world) {
  Impl* s = impl_.get();
  s->world = &world;
  auto device = std::make_unique<WebDevice>();
  s->device = device.get();
  world.SetDevice(std::move(device));
  world.Single<Fonts>().SetFallback(MakeBrowserGlyphs());
  std::string audioError;
  if (auto audio = MakeOpenALBackend(audioError))
    world.Single<Audio>().SetBackend(std::move(audio));
  else
    Log(audioError, ": the game goes on without sound");
  world.AddSystem(Phase::Input, [s](float) {
    if (s->device) s->device->DeliverShares();
    s->UpdateSize();
    Input& in = s->world->input();
    in.SetScreenSize({static_cast<float>(s->picture.width), static_cast<float>(s->picture.height)});
    in.SetSafeInsets(s->safe);
    std::vector<Touch>& touches = s->touches;
    touches = s->pointer.Next();
    if (!touches.empty())
      for (size_t i = 0; i < s->otherFingers.size(); ++i)
        touches.push_back(Touch{static_cast<int>(i + 1), touches[0].position, {}, TouchPhase::Stationary});
    if (s->pending.HandOver(in, touches, s->cursor, s->pointer.held())) s->world->activity().Moving();
  });
  world.AddSystem(Phase::Render, [s](float) { s->DrawIfChanged(); });
}

void WebFrontEnd::SetHidden(bool hidden) {
  Impl* s = impl_.get();
  if (s->hidden == hidden) return;
  s->hidden = hidden;
  if (hidden) return;
  s->last = -1;  // the first frame back takes no time
  s->forceDraw = true;
  s->damage.Invalidate();
  s->Wake();
}

void WebFrontEnd::Run(std::function<void(double now)> frame) {
  impl_->loop = std::move(frame);
  WebAskFrame(0);
}

bool WebFrontEnd::hidden() const { return impl_->hidden; }

void WebFrontEnd::Frame(World& world, double now) {
  Impl* s = impl_.get();
  if (s->hidden) return;
  // The browser's answer to a share is passed on in the next frame, even at rest.
  if (s->device && s->device->ShareAnswered()) s->gotEvent = true;
  // At rest the world is not run on every animation frame: only when input arrives, the next
  // timed job falls due, or a looping animation's lower rate asks for a picture.
  if (now + kSlack < s->nextFrameAt && !s->gotEvent && !s->forceDraw) return;
  if (s->last < 0) s->last = now;
  const double since = now - s->last;
  world.activity().SetAmbientRate(s->renderer->software() ? kSoftwareAmbientFps : kAmbientFps);
  double started = emscripten_get_now();
  world.Frame(static_cast<float>(std::clamp(since, 0.0, kLongestStep)));
  s->last = now;
  s->lastMs = emscripten_get_now() - started;
  s->averageMs = s->averageMs == 0 ? s->lastMs : s->averageMs * 0.95 + s->lastMs * 0.05;
  const FrameActivity& a = world.activity();
  const bool busy = a.moving() || s->pointer.held() || (s->drewChange && !a.ambient());
  const bool resting = !busy && !s->drewChange;
  // A frame asked for at the moving pace: the rate of those is the smoothness of what moves.
  if (s->busy) {
    ++s->movingFrames;
    s->movingSeconds += since;
  }
  s->busy = busy;
  // On a software rasterizer moving pictures come at most 30 times a second, as in the desktop's
  // window there: every frame's pixels cost CPU time.
  const bool software = s->renderer->software();
  double wait = software ? 1.0 / kSoftwareFps : 0;
  if (resting)
    wait = std::min(kLongestRest, a.wakeIn());
  else if (!busy)
    wait = 1.0 / (software ? kSoftwareAmbientFps : kAmbientFps);
  // A frame that was due keeps the pace from when it was due, not from when it ran: one that came
  // a little late (the page was busy, its animation frame was delayed) leaves the next one's time
  // as it was, where counting from now would put that off by a whole refresh (at 30 a second on
  // a 60 Hz display, a frame 5 ms late made the next come 50 ms after it). One that came far too
  // late is not made up for: the next comes a whole wait after it. A frame that input brought
  // early, and one at rest, count from now.
  const double due = s->nextFrameAt;
  const bool onTime = !resting && now + kSlack >= due;
  s->nextFrameAt = onTime ? std::max(due + wait, now + wait - kSlack) : now + wait;
  s->gotEvent = false;
}

Vec2 WebFrontEnd::PageFromPicture(Vec2 p) const {
  const Impl& s = *impl_;
  double fx = p.x + s.picture.x, fy = p.y + s.picture.y;
  return {static_cast<float>(fx / s.ratio), static_cast<float>((s.fbH - fy) / s.ratio)};
}

double WebFrontEnd::lastFrameMs() const { return impl_->lastMs; }
uint64_t WebFrontEnd::framesDrawn() const { return impl_->drawn; }
uint64_t WebFrontEnd::framesSkipped() const { return impl_->skipped; }
uint64_t WebFrontEnd::movingFrames() const { return impl_->movingFrames; }
double WebFrontEnd::movingSeconds() const { return impl_->movingSeconds; }
bool WebFrontEnd::software() const { return impl_->renderer && impl_->renderer->software(); }
double WebFrontEnd::averageFrameMs() const { return impl_->averageMs; }

}  // namespace eng

// The page's hidden text input hands over what the player typed (composed text included), and
// its back-button watcher the back gesture; its animation frames run the loop.
extern "C" {
EMSCRIPTEN_KEEPALIVE void fernlock_web_frame() {
  eng::WebFrontEnd::Impl* s = eng::g_active;
  if (!s || !s->loop) return;
  const double now = emscripten_get_now() / 1000.0;
  s->loop(now);
  s->AskNext(now);
}
EMSCRIPTEN_KEEPALIVE void fernlock_web_typed(const char* text) {
  if (!eng::g_active || !text) return;
  eng::g_active->pending.typed += text;
  eng::g_active->Wake();
}
EMSCRIPTEN_KEEPALIVE void fernlock_web_back() {
  if (!eng::g_active) return;
  eng::g_active->pending.keys.push_back("Escape");
  eng::g_active->pending.back = true;
  eng::g_active->Wake();
}
}
