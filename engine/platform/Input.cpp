/*
 * Looks up the frame's pressed keys and gives Device its headless behaviour: each request is
 * recorded in a public member and logged, and a share is answered from `headlessShare`.
 */
#include "engine/platform/Input.h"

#include <algorithm>
#include <utility>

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

namespace {
constexpr std::pair<ShareOutcome, std::string_view> kShareWords[] = {
    {ShareOutcome::shared, "share"}, {ShareOutcome::copied, "copy"},
    {ShareOutcome::cancelled, "cancel"}, {ShareOutcome::failed, "fail"}};
}  // namespace

// The match is exact: "copy" gives `copied`, while "copied" gives nullopt.
std::optional<ShareOutcome> ParseShareOutcome(std::string_view word) {
  for (auto& [outcome, w] : kShareWords)
    if (w == word) return outcome;
  return std::nullopt;
}

std::string_view ToString(ShareOutcome outcome) {
  for (auto& [o, w] : kShareWords)
    if (o == outcome) return w;
  return "";
}

void Device::Share(const std::string& text, ShareDone done) {
  sharedTexts.push_back(text);
  Log("share (", ToString(headlessShare), "): ", text);
  // Runs before Share returns, so the caller must be ready for the answer by then; an empty `done`
  // is skipped.
  if (done) done(headlessShare);
}

}  // namespace eng
