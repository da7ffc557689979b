/*
 * Builds a world in which screens can be opened and watched. Small templates are written first,
 * then the world is made over them, the probe components are registered, and last the AddrMgr node
 * and the map are placed. A template for "Shop" asks for a component type "ProbeShop", so the file
 * and the registration have to be derived from the same name.
 */
#include "support/ScreenFixture.h"

#include "engine/assets/AssetCatalogue.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "game/core/AddrMgr.h"
#include "game/core/MapNode.h"

namespace testing_support {

ScreenFixture::ScreenFixture(std::vector<std::string> names) {
  for (auto& n : names) {
    content.Write("builtin/UI/" + n + ".json",
                  R"({"name":")" + n + R"(","components":[{"type":"Canvas"},{"type":"RectTransform"},{"type":"Probe)" +
                      n + R"("}]})");
  }
  content.Write("builtin/UI/Gold.json", R"({"name":"Gold","components":[{"type":"RectTransform"},{"type":"Image"}]})");
  // The templates must be on disk by now, since the catalogue's index is started while the world
  // is built. As an extra root the folder is searched first, so a probe wins over a game template
  // of the same path.
  tw = std::make_unique<TestWorld>(WorldOptions{.gameContent = true, .extraRoots = {content.path()}});
  auto& w = *tw->world;
  for (auto& n : names) w.registry().Add("Probe" + n, [n] { return std::make_unique<ProbeUI>(n); });
  w.CreateNode("Systems")->AddComponent<Varnok::AddrMgr>();
  Varnok::MapNode::SetOpensLoadUI(false);  // only the container nodes are needed
  eng::LoadHandle h;
  w.Instantiate(w.catalogue().LoadTemplate("Map", h).get());
}

}  // namespace testing_support
