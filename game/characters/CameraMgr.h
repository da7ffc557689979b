// The main camera's component: reads the first touch every frame and turns swipes into steps,
// runs the one-shot touch tables of the controls, and places or tweens the camera on its orbit
// around the character.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Component.h"
#include "game/controls/TouchHooks.h"

namespace Varnok {

class CameraMgr : public eng::Component, public TouchHooks {
 public:
  CameraMgr() { SetTicking(true); }
  static CameraMgr* Instance();

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;
  void Update(float dt) override;

  // ---- touch ----
  void OnTouchBegin(eng::Vec3 pos);
  void TouchBegin();
  void OnTouchMove(eng::Vec3 pos) {}
  void OnTouchEnd(eng::Vec3 pos);
  void AfterTouch();
  void OperateInGame(float diffX, float diffY);
  bool IsButtonDown() const override;
  // Mouse emulation of the three touch handlers; `down`/`up` say whether the primary button went
  // down or up this frame.
  void SimulateTouch(eng::Vec3 pos, bool down, bool up);
  // One-shot actions; a second registration under a name replaces the first.
  void AddTouchBegin(const std::string& name, std::function<void()> f) override;
  void AddAfterTouch(const std::string& name, std::function<void()> f) override;

  // ---- camera ----
  static eng::Vec3 OrbitOffset(float height, float degree);
  void SetPos(eng::Vec3 pos, float cameraHeight, float cameraDegree);
  void SetRotation(eng::Vec3 rotation);
  void TweenCameraPos(eng::Vec3 pos, float cameraHeight, float cameraDegree, float time,
                      std::function<void()> callback = nullptr);
  void FollowRole();
  void FollowRole(float height, float degree);
  void TweenFollowRole(std::function<void()> callback = nullptr);
  void TweenFollowRole(float time, std::function<void()> callback);
  void TweenFollowRole(float height, float degree, std::function<void()> callback);
  void TweenUp(std::function<void()> callback = nullptr);
  // The one-tile shift that follows a step. When an orbit move (TweenCameraPos: the return from
  // the home screen or from the level change's high view) is still running, the shift does not
  // cut it short: the orbit move is re-aimed at the character's next tile, keeps its height,
  // pitch and completion action, and ends no sooner than the shift would.
  void MoveX(bool isLeft);
  void MoveZ(bool isUp = true);
  void InitRoleCamera();
  void SetLightStr(float strength);

  eng::Camera* camera() const { return _camera; }
  bool canMove = false;
  eng::Camera* roleCamera = nullptr;
  eng::Light* sceneLight = nullptr;
  eng::Camera* uiCamera = nullptr;
  int _cameraHeight = 5;
  int _cameraDegree = 45;

 private:
  eng::Vec3 RolePosition() const;
  // The play view's aim: above the character, at the height it has on the start line.
  eng::Vec3 PlayAim() const;
  void Shift(int axis, float by);
  // The orbit move now running, if any: its view and what runs when it ends.
  struct OrbitMove {
    bool running = false;
    float height = 0, degree = 0;
    float endsAt = 0;  // game time
    std::function<void()> callback;
  };
  OrbitMove _orbit;
  static constexpr float kLookHeight = 1.0f;
  using Table = std::vector<std::pair<std::string, std::function<void()>>>;
  static void Put(Table& t, const std::string& name, std::function<void()> f);
  static void RunAndClear(Table& t);

  std::map<int, std::function<void(eng::Vec3)>> touchFunc;
  Table touchBeginFunc;
  Table afterTouchFunc;
  eng::Vec3 _lastPos{};
  int _mousePhase = 0;
  eng::Camera* _camera = nullptr;
  eng::Vec3 _initPos{};
};

}  // namespace Varnok
