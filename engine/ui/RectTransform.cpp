/*
 * Turns anchors, pivot and size difference into a rectangle and a node position, and keeps the
 * anchored position and the node's own in step. Adopt carries a direct move of the node back into
 * the anchored position and Sync writes the anchored position out to the node, so Adopt has to
 * come first. LayoutTree does this from parents to children, and the corner queries run it before
 * they read a matrix.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"

namespace eng {

namespace {
bool IsRootCanvasNode(const Node* n) {
  auto* c = n ? n->GetComponent<Canvas>() : nullptr;
  return c && c->isRootCanvas();
}
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

void RectTransform::Fields(FieldVisitor& v) {
  v.Field("anchorMin", anchorMin_);
  v.Field("anchorMax", anchorMax_);
  v.Field("pivot", pivot_);
  v.Field("sizeDelta", sizeDelta_);
  v.Field("anchoredPosition", anchoredPosition_);
}

void RectTransform::Awake() { Sync(); }

Rect RectTransform::ParentRect(const Node* parent) {
  if (!parent) return {};
  if (auto* c = parent->GetComponent<Canvas>(); c && c->isRootCanvas()) {
    Vec2 s = c->size();
    return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
  }
  if (auto* rt = parent->GetComponent<RectTransform>()) return rt->rect();
  return {};  // a plain node: a point at its origin
}

// Insets come in pixels, hence the division: at a scale factor of 2, a left inset of 60 moves the
// area's left edge by 30 units and takes 30 from its width.
Rect RectTransform::LayoutArea() const {
  Rect r = ParentRect(node()->parent());
  if (!IsRootCanvasNode(node()->parent())) return r;
  const Canvas* c = node()->parent()->GetComponent<Canvas>();
  const Input::Insets& in = c->world().input().safeInsets();
  if (in == Input::Insets{}) return r;
  const float k = c->scaleFactor();
  if (!(anchorMin_.x <= 0 && anchorMax_.x >= 1)) {
    r.x += in.left / k;
    r.width -= (in.left + in.right) / k;
  }
  if (!(anchorMin_.y <= 0 && anchorMax_.y >= 1)) {
    r.y += in.bottom / k;
    r.height -= (in.top + in.bottom) / k;
  }
  return r;
}

// In a parent 400 wide, anchors 0 and 1 with a size difference of -40 give a width of 360, and a
// pivot of 0.5 puts the left edge at -180.
Rect RectTransform::rect() const {
  Vec2 s;
  if (IsRootCanvasNode(node())) {
    s = node()->GetComponent<Canvas>()->size();
  } else {
    Rect pr = LayoutArea();
    s = sizeDelta_ + Mul(anchorMax_ - anchorMin_, pr.size());
  }
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vec2 RectTransform::AnchorReference() const {
  Rect pr = LayoutArea();
  Vec2 a = anchorMin_ + Mul(anchorMax_ - anchorMin_, pivot_);
  return pr.min() + Mul(pr.size(), a);
}

// Comparing exactly works because synced_ holds the very values Sync wrote. Until the first Sync
// there is nothing to compare with, and the node's position must not overwrite the anchored one.
void RectTransform::Adopt() {
  if (!hasSynced_ || IsRootCanvasNode(node())) return;
  Vec3 lp = node()->localPosition();
  if (lp.x == synced_.x && lp.y == synced_.y) return;
  anchoredPosition_ = Vec2{lp.x, lp.y} - AnchorReference();
  synced_ = {lp.x, lp.y};
}

void RectTransform::Sync() {
  if (IsRootCanvasNode(node())) return;  // a root canvas is placed by its canvas
  Vec2 p = AnchorReference() + anchoredPosition_;
  Vec3 lp = node()->localPosition();
  node()->SetLocalPosition({p.x, p.y, lp.z});
  synced_ = p;
  hasSynced_ = true;
}

void RectTransform::SyncChildren() {
  for (size_t i = 0; i < node()->childCount(); ++i) LayoutTree(node()->GetChild(i));
}

void RectTransform::LayoutTree(Node* root) {
  if (auto* rt = root->GetComponent<RectTransform>()) {
    rt->Adopt();
    rt->Sync();
  }
  for (size_t i = 0; i < root->childCount(); ++i) LayoutTree(root->GetChild(i));
}

Vec2 RectTransform::anchoredPosition() {
  Adopt();
  return anchoredPosition_;
}

// No Adopt here: the new value replaces a pending direct move anyway.
void RectTransform::SetAnchoredPosition(Vec2 p) {
  anchoredPosition_ = p;
  Sync();
}

// Adopt must run while the old anchors still stand, as it measures a direct move from their
// reference point; the children follow because their areas derive from this rectangle.
void RectTransform::SetAnchorMin(Vec2 a) {
  Adopt();
  anchorMin_ = a;
  Sync();
  SyncChildren();
}

void RectTransform::SetAnchorMax(Vec2 a) {
  Adopt();
  anchorMax_ = a;
  Sync();
  SyncChildren();
}

void RectTransform::SetPivot(Vec2 p) {
  Adopt();
  pivot_ = p;
  Sync();
  SyncChildren();
}

void RectTransform::SetSizeDelta(Vec2 s) {
  Adopt();
  sizeDelta_ = s;
  Sync();
  SyncChildren();
}

// Solves rect() for the size difference: a width of 300 between anchors 0 and 0.5 of a parent 400
// wide needs 100.
void RectTransform::SetSize(Vec2 size) {
  Rect pr = LayoutArea();
  SetSizeDelta(size - Mul(anchorMax_ - anchorMin_, pr.size()));
}

void RectTransform::Stretch() {
  anchorMin_ = {0, 0};
  anchorMax_ = {1, 1};
  sizeDelta_ = {0, 0};
  anchoredPosition_ = {0, 0};
  Sync();
  SyncChildren();
}

Canvas* RectTransform::rootCanvas() const {
  Canvas* root = nullptr;
  // The walk goes on to the top, so of nested canvases the outermost wins.
  for (Node* n = node(); n; n = n->parent())
    if (auto* c = n->GetComponent<Canvas>()) root = c;
  return root;
}

Mat4 RectTransform::LocalToCanvasMatrix() const {
  Canvas* root = rootCanvas();
  Node* stop = root ? root->node() : nullptr;
  Mat4 m;
  // Parents multiply from the left; the canvas's own node is left out, so the result stays in
  // canvas space wherever the canvas stands.
  for (const Node* n = node(); n && n != stop; n = n->parent())
    m = Mat4::TRS(n->localPosition(), n->localRotation(), n->localScale()) * m;
  return m;
}

void RectTransform::GetCanvasCorners(Vec2 out[4]) {
  if (Canvas* c = rootCanvas()) LayoutTree(c->node());
  Rect r = rect();
  Mat4 m = LocalToCanvasMatrix();
  const Vec2 local[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  for (int i = 0; i < 4; ++i) {
    Vec3 p = m.MultiplyPoint({local[i].x, local[i].y, 0});
    out[i] = {p.x, p.y};
  }
}

void RectTransform::GetWorldCorners(Vec3 out[4]) {
  Vec2 c[4];
  GetCanvasCorners(c);
  Canvas* root = rootCanvas();
  for (int i = 0; i < 4; ++i) out[i] = root ? root->CanvasToWorld({c[i].x, c[i].y, 0}) : Vec3{c[i].x, c[i].y, 0};
}

Vec2 RectTransform::ScreenCenter() {
  Vec2 c[4];
  GetCanvasCorners(c);
  // Opposite corners, so their midpoint is the centre even when the element is rotated.
  Vec2 mid = (c[0] + c[2]) * 0.5f;
  Canvas* root = rootCanvas();
  return root ? root->CanvasToScreen(mid) : mid;
}

bool RectTransform::ContainsCanvasPoint(Vec2 p) const {
  Vec3 local = LocalToCanvasMatrix().Inverse().MultiplyPoint({p.x, p.y, 0});
  return rect().Contains({local.x, local.y});
}

}  // namespace eng
