// What the stand-in advertising service looks like in a window: while an ad plays, a full-screen
// panel with the seconds left and a close button (closing a rewarded video early pays nothing);
// while a banner is up, a strip along the bottom. Drawn above every other canvas.
#pragma once

namespace eng {

class World;

// Hooks the view into the world's frame loop; it builds its nodes on first need.
void AttachAdStandInView(World& world);

// The service's privacy dialog, shown over everything while the service asks for consent: a
// short text, links to the user agreement and the privacy policy (opened through the device),
// "不同意" and "同意". Its canvas root is named kPrivacyDialogName; the buttons are
// "panel/agree", "panel/disagree", "panel/agreement" and "panel/policy". It takes taps in every
// front end, headless included, so that scripts can answer it.
inline constexpr const char* kPrivacyDialogName = "AdPrivacy";
inline constexpr int kPrivacyDialogOrder = 30001;  // above the stand-in's own ads
void AttachAdPrivacyDialog(World& world);

}  // namespace eng
