#include "engine/ui/Graphics.h"

#include <algorithm>
#include <stdexcept>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"

namespace eng {

namespace {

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

const char* const kImageTypes[] = {"Simple", "Sliced", "Filled"};
const char* const kFillMethods[] = {"Horizontal", "Vertical", "Radial360"};
const char* const kAnchors[] = {"UpperLeft",  "UpperCenter",  "UpperRight", "MiddleLeft", "MiddleCenter",
                                "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};

std::shared_ptr<Sprite> LoadSpriteOrThrow(World& w, const std::string& name, const Node* n) {
  LoadHandle h;
  auto s = w.catalogue().LoadSprite(name, h);
  w.catalogue().Release(h);
  if (!s) throw std::runtime_error("node \"" + n->name() + "\": no sprite \"" + name + "\"");
  return s;
}

struct EstimateMeasurer : TextMeasurer {
  float MeasureWidth(std::string_view s, float px) const override { return EstimateTextWidth(s, px); }
};

struct MeasurerSlot {
  std::shared_ptr<const TextMeasurer> measurer;
};

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

// ---- Graphic ----

void Graphic::Fields(FieldVisitor& v) {
  v.Field("color", color);
  v.Field("raycastTarget", raycastTarget);
}

RectTransform* Graphic::rectTransform() const { return node()->GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return node()->GetComponentInParent<Canvas>(); }

bool Graphic::HitTest(Vec2 screenPoint) const {
  if (!raycastTarget || !isActiveAndEnabled()) return false;
  RectTransform* rt = rectTransform();
  Canvas* c = canvas();
  if (!rt || !c) return false;
  Canvas* root = c->rootCanvas();
  if (root->renderMode == CanvasRenderMode::WorldSpace) return false;  // pointed at with rays, not yet
  return rt->ContainsCanvasPoint(root->ScreenToCanvas(screenPoint));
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
  SetFillAmount(fillAmount_);
  v.Field("preserveAspect", preserveAspect);
}

void Image::Awake() {
  if (!sprite_ && !spriteName_.empty()) sprite_ = LoadSpriteOrThrow(world(), spriteName_, node());
}

// ---- RawImage ----

void RawImage::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v.Field("renderTexture", renderTextureName_);
  v.Field("texture", textureName_);
  v.Field("uvRect", uv_);
  if (!uv_.empty()) {
    if (uv_.size() != 4) throw std::runtime_error("field \"uvRect\": expected [x, y, width, height]");
    uvRect = {uv_[0], uv_[1], uv_[2], uv_[3]};
  }
}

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

char32_t NextCodePoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    unsigned char cb = byte(i + k);
    if ((cb >> 6) != 2) {
      i += k;
      return 0xFFFD;
    }
    c = (c << 6) | (cb & 0x3F);
  }
  i += extra + 1;
  return c;
}

float EstimateTextWidth(std::string_view s, float px) {
  float w = 0;
  for (size_t i = 0; i < s.size();) {
    char32_t c = NextCodePoint(s, i);
    w += c == ' ' ? 0.28f * px : IsWide(c) ? px : 0.55f * px;
  }
  return w;
}

void SetTextMeasurer(World& w, std::shared_ptr<const TextMeasurer> m) { w.Single<MeasurerSlot>().measurer = std::move(m); }

const TextMeasurer& GetTextMeasurer(World& w) {
  auto& slot = w.Single<MeasurerSlot>();
  if (!slot.measurer) slot.measurer = std::make_shared<EstimateMeasurer>();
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
  int lines = 1 + static_cast<int>(std::count(text_.begin(), text_.end(), '\n'));
  return static_cast<float>(fontSize) * 1.15f * lineSpacing * static_cast<float>(lines);
}

// ---- registry ----

void RegisterUIComponents(ComponentRegistry& r) {
  r.Register<RectTransform>("RectTransform");
  r.Register<Image>("Image");
  r.Register<RawImage>("RawImage");
  r.Register<Text>("Text");
  r.Register<Button>("Button");
}

}  // namespace eng
