// Small effect routines: the gold counter rolling to its stored value, coins flying from a reward
// to the gold label over every screen, the screen-size factor of those coins, and a deep copy.
#pragma once
#include <concepts>
#include <type_traits>

#include "engine/math/Math.h"

namespace eng {
class Text;
}

namespace Varnok {

class Utils {
 public:
  // Rolls `text` from `startValue` to the gold stored now, in 1.5 s, showing whole numbers
  // (counted in integers, exact over the whole int range). A roll still running on the same
  // text is dropped for the new one.
  static void ScrollNum(eng::Text* text, int startValue);
  // Seven coins from pool `ui` ("Gold" when null) leave one by one, 1.5 / 7 s apart, from the
  // anchored position `startPos` on the top layer's canvas, fly to the world position `endPos`
  // in 1 s and go back to their pool.
  static void PlayCollectEff(eng::Vec3 startPos, eng::Vec3 endPos, const char* ui = nullptr);
  // (screen height × 1080) / (screen width × 1920) in whole numbers: 1 on portrait phones from
  // 9:16 to 9:32, 0 on screens relatively wider than 9:16.
  static float GetScreenRate();
  // An independent copy. Game records are values (maps, vectors, texts), so copying them is deep;
  // raw pointers would share what they point at and are refused.
  template <class T>
    requires std::copyable<T> && (!std::is_pointer_v<T>)
  static T DeepCopy(const T& src) {
    return T(src);
  }
};

}  // namespace Varnok
