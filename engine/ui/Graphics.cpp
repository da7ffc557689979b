/*
 * Gives images, raw images and texts their fields, assets, hit test and measured size. Fields
 * passes values to a visitor that may replace them and handles assets by name only; Awake turns
 * those names into sprites and textures, so the fields must be filled before it runs. Text widths
 * come from one measurer per world, the default font's unless SetTextMeasurer has put another in
 * the slot.
 */
#include "engine/ui/Graphics.h"

#include <algorithm>
#include <stdexcept>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Canvas.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/text/Font.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"

namespace eng {

namespace {

// Passes an enum through the visitor as its name and turns the resulting text back into a value.
// ImageType::Sliced goes out as "Sliced"; if the visitor makes that "Filled", the match at index 2
// is stored. A text that matches nothing throws with the list of names and leaves `value` as it
// was. On entry `value` must be a valid index into `names`.
template <class E, size_t N>
void EnumField(FieldVisitor& v, std::string_view name, E& value, const char* const (&names)[N]) {
  std::string text = names[static_cast<int>(value)];
  v.Field(name, text);
  for (size_t i = 0; i < N; ++i)
    if (text == names[i]) {
      value = static_cast<E>(i);
      return;
    }
  std::string all;
  for (auto* n : names) all += std::string(all.empty() ? "" : ", ") + n;
  throw std::runtime_error("field \"" + std::string(name) + "\": \"" + text + "\" is not one of " + all);
}

// Each table must keep the order of its enum, because positions are cast to values and back.
const char* const kImageTypes[] = {"Simple", "Sliced", "Filled"};
const char* const kFillMethods[] = {"Horizontal", "Vertical", "Radial360"};
const char* const kAnchors[] = {"UpperLeft",  "UpperCenter",  "UpperRight", "MiddleLeft", "MiddleCenter",
                                "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};

std::shared_ptr<Sprite> LoadSpriteOrThrow(World& w, const std::string& name, const Node* n) {
  LoadHandle h;
  auto s = w.catalogue().LoadSprite(name, h);
  // The handle is given back whether or not the sprite was found; the caller holds on to the
  // sprite through the shared pointer.
  w.catalogue().Release(h);
  if (!s) throw std::runtime_error("node \"" + n->name() + "\": no sprite \"" + name + "\"");
  return s;
}

// Asks the world for its default font on each call instead of keeping one. It refers to the world
// and must not outlive it.
struct FontMeasurer : TextMeasurer {
  explicit FontMeasurer(World& w) : world(w) {}
  float MeasureWidth(std::string_view s, float px) const override { return world.Single<Fonts>().Default().MeasureWidth(s, px); }
  World& world;
};

struct MeasurerSlot {
  std::shared_ptr<const TextMeasurer> measurer;
};

}  // namespace

// ---- Graphic ----

void Graphic::Fields(FieldVisitor& v) {
  v.Field("color", color);
  v.Field("raycastTarget", raycastTarget);
}

RectTransform* Graphic::rectTransform() const { return node()->GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return node()->GetComponentInParent<Canvas>(); }

// Tests from cheap to costly, and a graphic without a RectTransform or a canvas is never hit. Mask
// and rectangle are both checked against the same point in the root canvas's coordinates, also
// when the graphic sits in a nested canvas. An empty clip rectangle rejects every point.
bool Graphic::HitTest(Vec2 screenPoint) const {
  if (!raycastTarget || !isActiveAndEnabled()) return false;
  RectTransform* rt = rectTransform();
  Canvas* c = canvas();
  if (!rt || !c) return false;
  Canvas* root = c->rootCanvas();
  if (root->renderMode == CanvasRenderMode::WorldSpace) return false;  // pointed at with rays, not yet
  Vec2 at = root->ScreenToCanvas(screenPoint);
  // What a mask cuts away cannot be touched either.
  if (Rect clip; ClipRectOf(node(), clip) && (clip.width <= 0 || clip.height <= 0 || !clip.Contains(at))) return false;
  return rt->ContainsCanvasPoint(at);
}

// ---- Image ----

void Image::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v.Field("sprite", spriteName_);
  EnumField(v, "imageType", type, kImageTypes);  // "type" names the component
  EnumField(v, "fillMethod", fillMethod, kFillMethods);
  v.Field("fillOrigin", fillOrigin);
  v.Field("fillClockwise", fillClockwise);
  v.Field("fillAmount", fillAmount_);
  // Stored again through the setter, which limits what the visitor supplied: 1.5 becomes 1 and
  // -0.2 becomes 0.
  SetFillAmount(fillAmount_);
  v.Field("preserveAspect", preserveAspect);
}

void Image::Awake() {
  // A sprite already set from code wins over the name, and an empty name leaves the image without
  // one.
  if (!sprite_ && !spriteName_.empty()) sprite_ = LoadSpriteOrThrow(world(), spriteName_, node());
}

// ---- RawImage ----

void RawImage::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v.Field("renderTexture", renderTextureName_);
  v.Field("texture", textureName_);
  v.Field("uvRect", uv_);
  // An empty list means no rectangle was given, and uvRect keeps its value. Any other length than
  // four throws.
  if (!uv_.empty()) {
    if (uv_.size() != 4) throw std::runtime_error("field \"uvRect\": expected [x, y, width, height]");
    uvRect = {uv_[0], uv_[1], uv_[2], uv_[3]};
  }
}

// Each name is loaded only if its pointer is still empty, so assets set from code stay. A name
// that can't be found throws and says which node asked for it.
void RawImage::Awake() {
  if (!renderTexture && !renderTextureName_.empty()) {
    LoadHandle h;
    renderTexture = world().catalogue().LoadRenderTexture(renderTextureName_, h);
    world().catalogue().Release(h);
    if (!renderTexture)
      throw std::runtime_error("node \"" + node()->name() + "\": no render texture \"" + renderTextureName_ + "\"");
  }
  if (!texture && !textureName_.empty()) texture = LoadSpriteOrThrow(world(), textureName_, node());
}

// ---- text measuring ----

void SetTextMeasurer(World& w, std::shared_ptr<const TextMeasurer> m) { w.Single<MeasurerSlot>().measurer = std::move(m); }

// The reference holds until SetTextMeasurer replaces the measurer, so fetch it anew for each use.
// Setting a null measurer brings the font's back on the next call.
const TextMeasurer& GetTextMeasurer(World& w) {
  auto& slot = w.Single<MeasurerSlot>();
  if (!slot.measurer) slot.measurer = std::make_shared<FontMeasurer>(w);
  return *slot.measurer;
}

// ---- Text ----

void Text::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v.Field("text", text_);
  v.Field("fontSize", fontSize);
  EnumField(v, "alignment", alignment, kAnchors);
  v.Field("lineSpacing", lineSpacing);
}

// Measures line by line, split at line breaks only, with no wrapping. For "ab\ncdef" the break is
// at 2: "ab" is measured, three bytes are dropped, then "cdef" is measured as the rest. An empty
// text is measured once as an empty line.
float Text::preferredWidth() const {
  const TextMeasurer& m = GetTextMeasurer(world());
  float widest = 0;
  std::string_view all = text_;
  while (true) {
    size_t nl = all.find('\n');
    widest = std::max(widest, m.MeasureWidth(all.substr(0, nl), static_cast<float>(fontSize)));
    if (nl == std::string_view::npos) break;
    all.remove_prefix(nl + 1);
  }
  return widest;
}

float Text::preferredHeight() const {
  // There is one line more than there are breaks, so an empty text has the height of one line. At
  // fontSize 40 and lineSpacing 1, "a\nb" gives 40 * 1.15 * 2 = 92.
  int lines = 1 + static_cast<int>(std::count(text_.begin(), text_.end(), '\n'));
  return static_cast<float>(fontSize) * 1.15f * lineSpacing * static_cast<float>(lines);
}

TextLayoutSettings Text::LayoutSettings(const Rect& r, bool wrap) const {
  TextLayoutSettings s;
  s.pixelSize = static_cast<float>(fontSize);
  s.width = r.width;
  s.height = r.height;
  s.wrap = wrap;
  // The nine anchors run row by row in threes, so the remainder is the column and the quotient the
  // row: MiddleRight is 5, giving column 2 and row 1. Reordering TextAnchor, TextAlign or
  // TextVAlign would break this.
  int a = static_cast<int>(alignment);
  s.align = static_cast<TextAlign>(a % 3);
  s.valign = static_cast<TextVAlign>(a / 3);
  s.lineSpacing = lineSpacing;
  return s;
}

// ---- registry ----

void RegisterUIComponents(ComponentRegistry& r) {
  // Ties each class to the name the registry knows it by; a new UI component needs its own line
  // here.
  r.Register<Canvas>("Canvas");
  r.Register<RectTransform>("RectTransform");
  r.Register<Image>("Image");
  r.Register<RawImage>("RawImage");
  r.Register<Text>("Text");
  r.Register<Button>("Button");
  r.Register<InputField>("InputField");
  r.Register<Dropdown>("Dropdown");
  r.Register<RectMask>("RectMask");
  r.Register<ScrollRect>("ScrollRect");
}

}  // namespace eng
