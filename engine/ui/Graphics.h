// The drawn parts of the UI: images with sprites (plain, nine-sliced or filled), raw images
// showing a texture or a render texture, and UTF-8 texts. Each needs a RectTransform on its node
// for its rectangle; with raycastTarget it takes pointer hits over that rectangle.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class ComponentRegistry;
class Canvas;

// Geometry a graphic draws in place of its rectangle: vertices in the element's own local space
// (canvas units, origin at the pivot) and triangles as triples of vertex indices.
struct UiMesh {
  struct Vertex {
    Vec2 position;
    Color color;
    Vec2 uv;
  };
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  void Clear() {
    vertices.clear();
    indices.clear();
  }
  void AddVert(Vec2 position, Color color, Vec2 uv) { vertices.push_back({position, color, uv}); }
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
};

class Graphic : public Component {
 public:
  void Fields(FieldVisitor& v) override;
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;
  RectTransform* rectTransform() const;
  // The canvas it draws in (the nearest one above it), or nullptr.
  Canvas* canvas() const;
  // Whether a screen point hits it (active, enabled, a hit target, inside its rectangle).
  virtual bool HitTest(Vec2 screenPoint) const;
  // A graphic with a shape of its own fills `mesh` (cleared first) and answers true each time the
  // canvas is drawn; the default answers false and the graphic is drawn the usual way. An image
  // that supplies a mesh keeps its sprite as the texture.
  virtual bool PopulateMesh(UiMesh& mesh) {
    (void)mesh;
    return false;
  }
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // For horizontal fills 0 = from the left, 1 = from the right; vertical 0 = bottom, 1 = top;
  // radial 0 = from the bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float f) { fillAmount_ = f < 0 ? 0 : (f > 1 ? 1 : f); }
  bool preserveAspect = false;

 private:
  std::string spriteName_;
  std::shared_ptr<Sprite> sprite_;
  float fillAmount_ = 1;
};

class RawImage : public Graphic {
 public:
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  // What it shows: a render texture (a camera's target) or else a plain picture.
  std::shared_ptr<RenderTexture> renderTexture;
  std::shared_ptr<Sprite> texture;
  Rect uvRect{0, 0, 1, 1};

 private:
  std::string renderTextureName_, textureName_;
  std::vector<float> uv_;
};

// Measures text for layout: by default the world's font (engine/text), which itself falls back
// to fixed proportions when the font file is missing; tests and tools may plug in another.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Width in pixels of one line of UTF-8 text at `pixelSize`.
  virtual float MeasureWidth(std::string_view utf8, float pixelSize) const = 0;
};
void SetTextMeasurer(World& w, std::shared_ptr<const TextMeasurer> m);
const TextMeasurer& GetTextMeasurer(World& w);

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};

class Text : public Graphic {
 public:
  void Fields(FieldVisitor& v) override;
  const std::string& text() const { return text_; }
  void SetText(std::string t) { text_ = std::move(t); }
  int fontSize = 40;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;
  // Width of the widest line and height of all lines, in canvas units, at fontSize.
  float preferredWidth() const;
  float preferredHeight() const;
  // How this text lays out in a rectangle: its size, alignment and spacing, wrapped or not.
  TextLayoutSettings LayoutSettings(const Rect& r, bool wrap) const;

 private:
  std::string text_;
};

void RegisterUIComponents(ComponentRegistry& r);

}  // namespace eng
