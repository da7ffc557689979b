/*
 * Turns swipes into steps of the character and moves the camera around a point above it. Update
 * hands the first touch to the handler for its phase, and the end of a swipe goes on to RoleMgr.
 * Camera moves either place the node at once or tween it. A tween started by TweenCameraPos is
 * remembered in _orbit, so that a step taken meanwhile can re-aim it and still keep its callback.
 */
#include "game/characters/CameraMgr.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Tween.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "game/ads/SdkMgr.h"
#include "game/characters/Role.h"
#include "game/characters/RoleMgr.h"
#include "game/core/AddrMgr.h"
#include "game/core/Consts.h"
#include "game/core/UIMgr.h"

namespace Varnok {

namespace {
struct CameraSlot {
  CameraMgr* instance = nullptr;
};
// Radians per degree, pi / 180.
constexpr float kDeg = 0.017453292f;
}  // namespace

CameraMgr* CameraMgr::Instance() { return eng::World::Current().Single<CameraSlot>().instance; }

void CameraMgr::Fields(eng::FieldVisitor& v) {
  v.Ref("roleCamera", roleCamera);
  v.Ref("sceneLight", sceneLight);
  v.Ref("uiCamera", uiCamera);
}

void CameraMgr::Awake() {
  world().Single<CameraSlot>().instance = this;
  Announce(world(), this);
  touchFunc[static_cast<int>(eng::TouchPhase::Began)] = [this](eng::Vec3 p) { OnTouchBegin(p); };
  touchFunc[static_cast<int>(eng::TouchPhase::Moved)] = [this](eng::Vec3 p) { OnTouchMove(p); };
  touchFunc[static_cast<int>(eng::TouchPhase::Ended)] = [this](eng::Vec3 p) { OnTouchEnd(p); };
  _camera = node()->GetComponent<eng::Camera>();
  // The preview camera draws a whole scene pass into its texture: only while a screen shows
  // that picture (the outfit shop turns it on and off).
  if (roleCamera) roleCamera->SetEnabled(false);
  // An offset around the origin, as no character is looked up yet; the follow methods later place
  // the camera relative to one.
  _initPos = OrbitOffset(static_cast<float>(_cameraHeight), static_cast<float>(_cameraDegree));
  node()->SetPosition(_initPos);
}

void CameraMgr::OnDestroy() {
  auto& slot = world().Single<CameraSlot>();
  // Another camera may have taken the slot since; its entry must stay.
  if (slot.instance == this) slot.instance = nullptr;
  Withdraw(world(), this);
}

// Only touch 0 counts. Awake registers no handler for a stationary touch, so it passes without
// effect.
void CameraMgr::Update(float) {
  auto& input = world().input();
  if (input.touchCount() == 0) return;
  const eng::Touch& t = input.GetTouch(0);
  auto it = touchFunc.find(static_cast<int>(t.phase));
  if (it != touchFunc.end()) it->second({t.position.x, t.position.y, 0});
}

void CameraMgr::OnTouchBegin(eng::Vec3 pos) {
  _lastPos = pos;
  // A full-screen ad or the ad service's privacy dialog covers the board: the swipe is not for it.
  canMove = UIMgr::Instance().GetUICounts(false) <= 0 && !SdkMgr::Service().coversScreen();
  // Runs even when canMove is false: the registered callbacks wait for a touch, not for an
  // accepted swipe.
  TouchBegin();
}

// Registering a name again replaces its callback but keeps its place in the order, so each name
// runs once per touch.
void CameraMgr::Put(Table& t, const std::string& name, std::function<void()> f) {
  for (auto& [n, fn] : t)
    if (n == name) {
      fn = std::move(f);
      return;
    }
  t.emplace_back(name, std::move(f));
}

void CameraMgr::RunAndClear(Table& t) {
  // The table is emptied before the callbacks run. One that registers itself again then waits for
  // the next run and does not alter the list being walked.
  Table run = std::move(t);
  t.clear();
  for (auto& [n, fn] : run)
    if (fn) fn();
}

void CameraMgr::TouchBegin() { RunAndClear(touchBeginFunc); }
void CameraMgr::AfterTouch() { RunAndClear(afterTouchFunc); }
void CameraMgr::AddTouchBegin(const std::string& name, std::function<void()> f) { Put(touchBeginFunc, name, std::move(f)); }
void CameraMgr::AddAfterTouch(const std::string& name, std::function<void()> f) { Put(afterTouchFunc, name, std::move(f)); }

void CameraMgr::OnTouchEnd(eng::Vec3 pos) {
  if (canMove) OperateInGame(pos.x - _lastPos.x, pos.y - _lastPos.y);
  AfterTouch();
}

void CameraMgr::OperateInGame(float diffX, float diffY) {
  auto& rm = RoleMgr::Instance();
  // Without a character the swipe is dropped.
  if (Role* r = rm.GetMyRole()) rm.RoleMove(diffX, diffY, r);
}

bool CameraMgr::IsButtonDown() const {
  auto& input = world().input();
  if (input.touchCount() == 0) return false;
  auto ph = input.GetTouch(0).phase;
  return ph == eng::TouchPhase::Began || ph == eng::TouchPhase::Moved || ph == eng::TouchPhase::Stationary;
}

// _mousePhase is 1 from press to release, so pointer movement without a press sends nothing. A
// press wins when both flags are set, and a move that leaves the position at _lastPos is skipped.
void CameraMgr::SimulateTouch(eng::Vec3 pos, bool down, bool up) {
  if (down) {
    _mousePhase = 1;
    touchFunc[static_cast<int>(eng::TouchPhase::Began)](pos);
  } else if (up) {
    _mousePhase = -1;
    touchFunc[static_cast<int>(eng::TouchPhase::Ended)](pos);
  } else if (_mousePhase == 1 && (pos - _lastPos).Length() > 0) {
    touchFunc[static_cast<int>(eng::TouchPhase::Moved)](pos);
  }
}

eng::Vec3 CameraMgr::OrbitOffset(float h, float d) {
  // h is the distance from the aim point and d the angle above the horizontal: 90 degrees puts the
  // camera straight above, 0 straight behind. With h 10 and d 30 the offset is about (0, 5,
  // -8.66).
  return {0, std::sin(d * kDeg) * h, -std::cos(d * kDeg) * h};
}

void CameraMgr::SetPos(eng::Vec3 pos, float h, float d) {
  node()->SetLocalEulerAngles({d, 0, 0});
  node()->SetLocalPosition(pos + OrbitOffset(h, d));
}

void CameraMgr::SetRotation(eng::Vec3 rotation) { node()->SetLocalEulerAngles(rotation); }

void CameraMgr::TweenCameraPos(eng::Vec3 pos, float h, float d, float time, std::function<void()> callback) {
  auto& tw = eng::TweenMgr::Of(world());
  // Killing the earlier tween also drops its completion callback. A caller that still needs it
  // must pass it on, as Shift does.
  tw.Kill(node());
  tw.Rotate(node(), {d, 0, 0}, time).SetEase(eng::Ease::Linear);
  auto& move = tw.Move(node(), pos + OrbitOffset(h, d), time).SetEase(eng::Ease::Linear);
  // The end is kept as a point in time, so Shift can work out how much is left whenever a step
  // comes.
  _orbit = {true, h, d, world().time().time() + time, std::move(callback)};
  move.OnComplete([this] {
    // The state is settled and the callback moved out before it is called, because the callback
    // may start another tween, which fills _orbit anew.
    _orbit.running = false;
    if (auto cb = std::move(_orbit.callback)) cb();
  });
}

// The camera aims at a point a tile's width above the character's feet, so that the board
// ahead fills the picture.
eng::Vec3 CameraMgr::RolePosition() const {
  Role* r = RoleMgr::Instance().GetMyRole();
  return r ? r->GetTransform()->position() + eng::Vec3{0, kLookHeight, 0} : eng::Vec3{};
}

// The play view keeps one height through a level: it starts on the start line and follows each
// step along the board only, so that a walked tile's sink does not lower it. A level put back
// with the character on a walked tile shows it from the same height.
eng::Vec3 CameraMgr::PlayAim() const {
  eng::Vec3 aim = RolePosition();
  auto& roles = RoleMgr::Instance();
  Role* r = roles.GetMyRole();
  if (!r || !roles.wrapperNode()) return aim;
  // Adds the height difference between the start line and the wrapper node: with 1.0 and 0.7 the
  // aim rises by 0.3, which cancels the sink.
  aim.y += roles.TileTopY(Cell{r->pos.col, -1}) - roles.wrapperNode()->position().y;
  return aim;
}

void CameraMgr::FollowRole() {
  SetPos(PlayAim(), static_cast<float>(_cameraHeight), static_cast<float>(_cameraDegree));
}
// An explicit height and degree aim at the character where it really stands, without the play
// view's height correction.
void CameraMgr::FollowRole(float height, float degree) { SetPos(RolePosition(), height, degree); }
void CameraMgr::TweenFollowRole(std::function<void()> cb) { TweenFollowRole(Consts::cameraMoveTime, std::move(cb)); }
void CameraMgr::TweenFollowRole(float time, std::function<void()> cb) {
  TweenCameraPos(PlayAim(), static_cast<float>(_cameraHeight), static_cast<float>(_cameraDegree), time, std::move(cb));
}
void CameraMgr::TweenFollowRole(float height, float degree, std::function<void()> cb) {
  TweenCameraPos(RolePosition(), height, degree, Consts::cameraMoveTime, std::move(cb));
}
void CameraMgr::TweenUp(std::function<void()> cb) {
  TweenCameraPos(RolePosition(), static_cast<float>(Consts::heightNextLv), static_cast<float>(Consts::degreeNextLv),
                 Consts::timeNextLv, std::move(cb));
}

void CameraMgr::MoveX(bool isLeft) { Shift(0, isLeft ? -1.0f : 1.0f); }

void CameraMgr::MoveZ(bool isUp) { Shift(2, isUp ? 1.0f : -1.0f); }

void CameraMgr::Shift(int axis, float by) {
  // A plain one-axis tween would kill the running move and leave height and tilt halfway, so the
  // whole move is started again towards the new target.
  if (_orbit.running) {
    // The step starts from where the character stands now and ends one tile along `axis`.
    eng::Vec3 target = PlayAim();
    (axis == 0 ? target.x : target.z) += by;
    // Keeps the planned end while more than cameraMoveTime remains; a step near the end gets a
    // full cameraMoveTime, so the camera does not jump.
    float left = std::max(_orbit.endsAt - world().time().time(), Consts::cameraMoveTime);
    // The callback is moved into the argument before TweenCameraPos overwrites _orbit, so it still
    // runs once, at the new end.
    TweenCameraPos(target, _orbit.height, _orbit.degree, left, std::move(_orbit.callback));
    return;
  }
  // With no orbit running, height and tilt are already right and only one axis has to move.
  auto& tw = eng::TweenMgr::Of(world());
  tw.Kill(node());
  float from = axis == 0 ? node()->localPosition().x : node()->localPosition().z;
  tw.LocalMoveAxis(node(), axis, from + by, Consts::cameraMoveTime).SetEase(eng::Ease::Linear);
}

void CameraMgr::InitRoleCamera() {
  // Without the preview camera or AddrMgr this does nothing, and the target texture stays as it
  // was.
  if (roleCamera && AddrMgr::Instance()) roleCamera->targetTexture = AddrMgr::Instance()->GetRenderTexture("3dui");
}

void CameraMgr::SetLightStr(float strength) {
  if (sceneLight) sceneLight->shadowStrength = strength;
}

}  // namespace Varnok
