// Where the game's content lives, found from the running program itself so that a copied or
// installed game works from any folder:
//   installed   <prefix>/bin/fernlock  ->  <prefix>/share/fernlock/  (hand-made and generated
//               content merged into one folder)
//   build tree  <build>/fernlock       ->  <build>/assets/ (a link to the source's assets) and
//               <build>/generated/
// The source and build folders compiled into the program are the last resort, for a developer
// whose build tree lacks the link; an installed game never needs them.
#pragma once
#include <string>
#include <vector>

namespace Varnok {

struct ContentRoots {
  std::vector<std::string> roots;   // content folders, earlier ones first; empty: nothing found
  std::vector<std::string> looked;  // every place tried, in order, for the error message
};

// `exePath` is the running program's file (see eng::ExecutablePath()).
ContentRoots FindContentRoots(const std::string& exePath);

}  // namespace Varnok
