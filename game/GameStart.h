// The start-up component of the first scene: runs the start-up sequence when it is created.
#pragma once
#include <memory>
#include <vector>

#include "engine/scene/Component.h"

namespace eng {
class Template;
}

namespace Varnok {

class GameStart : public eng::Component {
 public:
  GameStart() { SetTicking(true); }
  void Awake() override;
  // Starts the asset catalogue's set-up; when it completes, the scene root "Map" is made.
  void Initialize();
  // Lets go of the content check's templates once the first frame has been drawn.
  void Update(float dt) override;

 private:
  // The templates the content check parsed: the scene root and the first screens are built
  // from them instead of from a second reading of their files.
  std::vector<std::shared_ptr<const eng::Template>> checked_;
  int frames_ = 0;
};

}  // namespace Varnok
