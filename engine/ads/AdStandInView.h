// What the stand-in advertising service looks like in a window: while an ad plays, a full-screen
// panel with the seconds left and a close button (closing a rewarded video early pays nothing);
// while a banner is up, a strip along the bottom. Drawn above every other canvas.
#pragma once

namespace eng {

class World;

// Hooks the view into the world's frame loop; it builds its nodes on first need.
void AttachAdStandInView(World& world);

}  // namespace eng
