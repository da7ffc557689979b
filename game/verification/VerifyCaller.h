// What opens the real-name check and waits for it: the loading screen, which lies above the
// check and goes on once the player may play.
#pragma once

namespace Varnok {

class VerifyCaller {
 public:
  virtual void AfterVerify() = 0;

 protected:
  ~VerifyCaller() = default;
};

}  // namespace Varnok
