/*
 * Looks up a key by its exact name among this frame's keys, and records and logs vibrations and
 * opened pages.
 */
#include "engine/platform/Input.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

bool Input::GetKeyDown(const std::string& name) const {
  return std::find(keys_.begin(), keys_.end(), name) != keys_.end();
}

void Device::Vibrate() {
  ++vibrations;
  Log("vibrate");
}

void Device::OpenURL(const std::string& url) {
  openedUrls.push_back(url);
  Log("open web page ", url);
}

}  // namespace eng
