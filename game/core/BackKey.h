// The back key (Escape on the desktop; the browser's back later), read from the engine's input
// once per frame after the pointer events, in this order:
//   1. a text input that has the focus ends its edit itself (and takes the key);
//   2. an open dropdown list closes;
//   3. nothing while an ad or the privacy dialog covers the screen;
//   4. otherwise the topmost screen, leaving out the top layer and passing notices, decides
//      (BaseUI::OnBackKey): a dialog closes as its close button would, the in-level HUD opens
//      the pause panel, and the home screen, the loading screen and the level summary do nothing.
#pragma once

namespace eng {
class World;
}

namespace Varnok {

enum class BackOutcome { Nothing, ListClosed, ScreenTook };

// What one press of the back key does now.
BackOutcome PressBack(eng::World& w);
// Calls PressBack in every frame whose input holds the back key; once per world.
void AttachBackKey(eng::World& w);

}  // namespace Varnok
