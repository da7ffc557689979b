// The start-up component of the first scene: runs the start-up sequence when it is created.
#pragma once
#include "engine/scene/Component.h"

namespace Varnok {

class GameStart : public eng::Component {
 public:
  void Awake() override;
  // Starts the asset catalogue's set-up; when it completes, the scene root "Map" is made.
  void Initialize();
};

}  // namespace Varnok
