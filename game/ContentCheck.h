// The shipped content, checked before play so that a broken file stops the start with one line
// naming it instead of failing when a level ends or a shop tab opens.
#pragma once
#include <memory>
#include <vector>

namespace eng {
class World;
class Template;
}

namespace Varnok::ContentCheck {

// Every template of the built-in UI folder builds: its JSON parses, its component types are
// known, its fields read and its references resolve (nothing is placed or woken). The outfit
// tables name only what the catalogue holds, and the accessories' and the scene's templates
// (the characters, the board's pieces) build too. Needs
// the configuration tables loaded and the catalogue indexed. Throws std::runtime_error naming
// the file and what is wrong.
//
// Returns the templates it parsed. The caches keep a template only while somebody holds it: a
// start that holds these until its first frame is drawn builds its scene and first screens from
// them instead of reading and parsing the same files again.
std::vector<std::shared_ptr<const eng::Template>> Run(eng::World& world);

}  // namespace Varnok::ContentCheck
