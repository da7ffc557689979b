// The kinds of assets the catalogue serves, besides templates.
#pragma once
#include <memory>
#include <string>

#include "engine/math/Math.h"

namespace eng {

// Surface look of a mesh. Materials are shared: a renderer that wants its own colour takes a copy.
struct Material {
  std::string name;
  std::string shader = "lit";  // "lit", "unlit" or "soft" (unlit, fading out at its silhouette)
  Color color{1, 1, 1, 1};
  std::string texture;         // sprite/texture address, "" for none
  Vec2 textureOffset{0, 0};
  Vec2 textureScale{1, 1};
  bool transparent = false;    // drawn after opaque meshes, sorted back to front
  Color emission{0, 0, 0, 0};
};

// A picture: a rectangle of an image file, with a pivot (0..1) and nine-slice borders in pixels.
// A sprite of a sheet shares its sheet's texture: `texture` names the picture to bind and `uv`
// the sprite's part of it.
struct Sprite {
  std::string name;
  std::string file;     // image file path
  std::string texture;  // address of the picture bound for drawing: the sprite itself or its sheet
  float uv[4] = {0, 0, 1, 1};  // u0, v0, u1, v1 within that picture, v running up from the bottom
  int width = 0, height = 0;
  Vec2 pivot{0.5f, 0.5f};
  float border[4] = {0, 0, 0, 0};  // left, bottom, right, top
  // Whether every pixel inside the borders (the whole picture when it has none) is opaque: a
  // panel of it hides what lies under its middle. -1 until the renderer's UI walk first asks.
  mutable signed char opaqueInside = -1;
};

// A sound: the audio back end decodes a WAV file whole when first played and streams an Ogg
// Vorbis file as it plays.
struct AudioClip {
  std::string name;
  std::string file;
  int sampleRate = 0, channels = 0;
  double length = 0;  // seconds
};

// A texture a camera can draw into; raw images show it.
struct RenderTexture {
  std::string name;
  int width = 512, height = 512;
};

}  // namespace eng
