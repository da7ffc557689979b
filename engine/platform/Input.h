// Touch input as the game reads it: the number of touches and each touch's phase and position
// (pixels, origin bottom left, y up). Front ends feed it once per frame; the mouse is one touch.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{};
  Vec2 deltaPosition{};
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int i) const { return touches_.at(static_cast<size_t>(i)); }
  // Front-end side: the touches of the coming frame.
  // The setters copy into storage kept from frame to frame: a frame's input allocates nothing.
  void SetTouches(const std::vector<Touch>& t) { touches_.assign(t.begin(), t.end()); }
  void ClearTouches() { touches_.clear(); }
  // Screen size in pixels (the front end's drawable area of the game picture).
  Vec2 screenSize() const { return screen_; }
  void SetScreenSize(Vec2 s) { screen_ = s; }
  // The parts of the screen's edges that a phone's notch, rounded corners or home bar may cover,
  // pixels from each edge (none on the desktop and headless).
  struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Insets&) const = default;
  };
  const Insets& safeInsets() const { return safe_; }
  void SetSafeInsets(const Insets& i) { safe_ = i; }
  // Keys pressed this frame, by name ("Escape", "Left", ...), and typed text.
  const std::vector<std::string>& keysDown() const { return keys_; }
  void SetKeysDown(const std::vector<std::string>& k) { keys_ = k; }
  bool GetKeyDown(const std::string& name) const;
  // UTF-8 text typed this frame, for the focused text input.
  const std::string& typedText() const { return typed_; }
  void SetTypedText(const std::string& t) { typed_ = t; }
  // The back key was pressed this frame: Escape on the desktop (the browser's back button and a
  // phone's back gesture later).
  bool backKeyDown() const { return back_; }
  void SetBackKeyDown(bool b) { back_ = b; }
  // Front-end side: forgets the keys, the typed text and the back key after their frame.
  void ClearKeys() {
    keys_.clear();
    typed_.clear();
    back_ = false;
  }
  // Mouse wheel turned this frame, in notches (y > 0 away from the player, x > 0 right), and
  // where the mouse pointer stands (pixels, origin bottom left) whether or not a button is held.
  // Touch screens leave both at zero.
  Vec2 scrollDelta() const { return scroll_; }
  void SetScrollDelta(Vec2 d) { scroll_ = d; }
  Vec2 pointerPosition() const { return pointer_; }
  void SetPointerPosition(Vec2 p) { pointer_ = p; }

 private:
  std::vector<Touch> touches_;
  std::vector<std::string> keys_;
  std::string typed_;
  bool back_ = false;
  Vec2 scroll_{}, pointer_{};
  Vec2 screen_{1080, 1920};
  Insets safe_;
};

// What became of a text offered for sharing: passed on by the system's share sheet, copied to
// the clipboard for the player to paste, given up by the player, or impossible here.
enum class ShareOutcome { shared, copied, cancelled, failed };
// "share", "copy", "cancel" or "fail" (what the headless device answers); nothing for another word.
std::optional<ShareOutcome> ParseShareOutcome(std::string_view word);
std::string_view ToString(ShareOutcome outcome);

// Vibration, web pages, sharing, quitting and the on-screen keyboard. The headless device writes
// one log line for each vibration, web page and share.
class Device {
 public:
  using ShareDone = std::function<void(ShareOutcome)>;
  virtual ~Device() = default;
  virtual void Vibrate();
  virtual void OpenURL(const std::string& url);
  // Offers `text` for sharing: the system's share sheet where there is one, else the clipboard.
  // `done` hears the outcome once, on the frame loop's thread (in a later frame when the system
  // answers later). The headless device keeps the text and answers `headlessShare` at once.
  virtual void Share(const std::string& text, ShareDone done);
  // The address of the page the game runs in; empty outside a browser.
  virtual std::string PageAddress() const { return {}; }
  // A text input asks for the keyboard while it has the focus and lets it go after. A phone's
  // browser shows its keyboard; the desktop has a real one and meanwhile stops turning letter and
  // arrow keys into swipes.
  virtual void SetKeyboardVisible(bool visible) { keyboardVisible_ = visible; }
  bool keyboardVisible() const { return keyboardVisible_; }
  int vibrations = 0;
  std::vector<std::string> openedUrls;
  std::vector<std::string> sharedTexts;  // every text offered, in order
  ShareOutcome headlessShare = ShareOutcome::shared;

 private:
  bool keyboardVisible_ = false;
};

}  // namespace eng
