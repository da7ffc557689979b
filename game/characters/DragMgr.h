// Dragging a flag from the HUD's flag icon onto a tile next to the character: the picture that
// follows the finger (DragMgr) and the icon's pointer handling (DragExt).
#pragma once
#include <vector>

#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"

namespace eng {
class Image;
class RectTransform;
class Node;
}  // namespace eng

namespace Varnok {

class Block;

class DragMgr {
 public:
  static DragMgr& Instance();
  // Takes the picture from the pool, parks it hidden under the map's drag node; its image never
  // takes pointer hits, so it does not hide the tile under the finger.
  void Create();
  void SetPos(eng::Vec2 pos);
  void SetParent(eng::Node* parent);
  void UpdateImage(eng::Image* img);
  void Recycle();
  eng::Node* picture() const { return _dragPic; }

 private:
  eng::Node* _dragPic = nullptr;
  eng::Node* _dragTrans = nullptr;
  eng::RectTransform* _dragRecTrans = nullptr;
  eng::Image* _img = nullptr;
};

class DragExt : public eng::Component,
                public eng::IBeginDragHandler,
                public eng::IDragHandler,
                public eng::IEndDragHandler {
 public:
  void Awake() override;
  void OnBeginDrag(eng::PointerEventData& e) override;
  void OnDrag(eng::PointerEventData& e) override;
  void OnEndDrag(eng::PointerEventData& e) override;

  // The tile under a screen point (a pick ray from the main camera), or nullptr.
  static Block* PickBlock(eng::Vec2 screen);
  // A drag that cannot plant (no flag left, a tile out of reach): the slot shakes and a short
  // sound answers.
  void Refuse();
  static constexpr int kFeedbackChannel = 2;  // the sound channel of flags and other feedback

  std::vector<Block*> list;     // the tile showing the selection effect (at most one)
  std::vector<Block*> listEff;  // every tile selected during this drag, once each

 private:
  eng::Image* _image = nullptr;
  bool _active = false;  // this drag began with flags left
  eng::Vec3 _restPos{};   // where the slot sits when it is not shaking
};

}  // namespace Varnok
