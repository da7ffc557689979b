// `fernlock --view ADDRESS`: one catalogue template alone on the stage, under an orbit camera
// that the mouse turns, optionally with its animators playing a named state.
#pragma once
#include <string>

namespace eng {
class World;
}

namespace Varnok {

// Instantiates the template and sets up a light (when the template brings none) and the camera.
// False with one line in `error` for an unknown address or a state no animator has.
bool SetUpView(eng::World& world, const std::string& address, const std::string& state, std::string& error);

}  // namespace Varnok
