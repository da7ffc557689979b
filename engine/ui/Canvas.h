// The root of a piece of UI: how a canvas covers the screen or stands in front of its camera,
// and how canvas units map to screen pixels and to the world.
#pragma once
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class Camera;

enum class CanvasRenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// The root of a piece of UI. Canvases draw in increasing sorting order.
//
// A root canvas (one with no canvas above it) covers the whole screen. Its size in canvas units
// is the reference resolution grown on one axis to the screen's aspect ratio, so that one unit
// is `scaleFactor()` pixels on both axes and the reference area always fits. Canvas space has
// its origin at the screen centre. In screen-space-camera mode the canvas is a plane
// `planeDistance` in front of its camera, filling the camera's view; in overlay mode (or
// without a camera) its world space is the screen's pixels. A canvas inside another canvas is
// laid out like any other element and draws with the sorting order of the canvas above it
// unless `overrideSorting` gives it its own.
class Canvas : public Component {
 public:
  Canvas() { SetRenderRole(RenderRole::Canvas); }
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  int sortingOrder = 0;
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceCamera;
  Camera* worldCamera = nullptr;
  float planeDistance = 100;
  Vec2 referenceResolution{1080, 1920};
  bool overrideSorting = false;

  bool isRootCanvas() const;
  // The outermost canvas this one lies in (itself for a root canvas).
  const Canvas* rootCanvas() const;
  Canvas* rootCanvas();
  // The sorting order it draws with: its own for a root canvas or one that overrides sorting,
  // else that of the canvas above it.
  int effectiveSortingOrder() const;
  // Screen pixels per canvas unit, and the root canvas's size in canvas units.
  float scaleFactor() const;
  Vec2 size() const;
  // Screen pixels (origin bottom left, y up) to root canvas space and back.
  Vec2 ScreenToCanvas(Vec2 pixels) const;
  Vec2 CanvasToScreen(Vec2 canvasPoint) const;
  // Root canvas space to world space and back.
  Mat4 CanvasToWorldMatrix() const;
  Vec3 CanvasToWorld(Vec3 canvasPoint) const;
  Vec3 WorldToCanvas(Vec3 worldPoint) const;

 private:
  Vec2 screen() const;
};

}  // namespace eng
