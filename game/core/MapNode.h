// The scene root's component: finds the five container nodes under which the game parents its
// objects, then opens the loading screen.
#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace Varnok {

class MapNode : public eng::Component {
 public:
  static MapNode* instance();
  void Awake() override;
  void OnDestroy() override;
  void InitNodes();
  // Whether the root opens the loading screen when it is created (on unless a test that only
  // needs the container nodes turns it off first).
  static void SetOpensLoadUI(bool opens);

  eng::Node* BlocksNode = nullptr;
  eng::Node* PlayersNode = nullptr;
  eng::Node* UIObjPool = nullptr;
  eng::Node* ObjPool = nullptr;
  eng::Node* DragNode = nullptr;
};

}  // namespace Varnok
