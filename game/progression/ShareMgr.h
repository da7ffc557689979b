// Sharing the game with friends: the home screen's and the won summary's share buttons offer a
// short text (the level reached and the game's address) through the device, which shares it or
// copies it. A share that went through counts for the day's share mission ("mission2"); one the
// player gave up counts nothing.
//
// The address is the setting "address" of the built-in file "Json/Share"; left empty, it is the
// page's own address in a browser and the game's site elsewhere.
#pragma once
#include <string>

#include "engine/platform/Input.h"

namespace Varnok {

class ShareMgr {
 public:
  static constexpr const char* kCopied = "已复制，快去分享吧";
  static constexpr const char* kFailed = "暂时无法分享，请稍后再试";
  static ShareMgr& Instance();

  // "我在 Fernlock 闯到了第 N 关！" with N the current level, then the address.
  std::string ShareText();
  std::string Address();
  // Offers the text. A second tap while the device has not answered the first is ignored.
  void Share();
  // The device's answer: the mission counted for a share or a copy, the player told of a copy or
  // of a failure.
  void OnShared(eng::ShareOutcome outcome);
  bool pending() const { return _pending; }

 private:
  bool _pending = false;
  bool _loaded = false;
  std::string _address;  // the setting, read on first use
};

}  // namespace Varnok
