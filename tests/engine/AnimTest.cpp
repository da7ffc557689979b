#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleBurst.h"
#include "engine/anim/Tween.h"
#include "engine/core/World.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "support/TestWorld.h"
#include "support/Touches.h"

using namespace eng;
using testing_support::TestWorld;
using testing_support::RunSeconds;
using testing_support::WorldOptions;

namespace {

TEST(TweenTest, MovesOnGameTimeCompletesOnceAndStopsWithTheTimeScale) {
  TestWorld w(WorldOptions{.gameContent = false});
  Node* n = w->CreateNode("n");
  int done = 0;
  TweenMgr::Of(*w).LocalMoveAxis(n, 0, 2.0f, 0.6f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
  RunSeconds(*w, 0.3f);
  EXPECT_NEAR(n->localPosition().x, 1.0f, 0.05f);
  w->time().SetTimeScale(0);
  RunSeconds(*w, 1.0f);
  EXPECT_NEAR(n->localPosition().x, 1.0f, 0.05f);  // paused with game time
  w->time().SetTimeScale(1);
  RunSeconds(*w, 0.5f);
  EXPECT_FLOAT_EQ(n->localPosition().x, 2.0f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(TweenMgr::Of(*w).ActiveCount(), 0);
}

TEST(TweenTest, KillingATargetStopsOnlyItsTweensAndStaleIdsAreHarmless) {
  TestWorld w(WorldOptions{.gameContent = false});
  auto& tw = TweenMgr::Of(*w);
  Node* a = w->CreateNode("a");
  Node* b = w->CreateNode("b");
  int completed = 0;
  TweenId first = tw.Scale(a, {2, 2, 2}, 1).OnComplete([&] { ++completed; }).id();
  tw.LocalMove(a, {1, 0, 0}, 1);
  tw.LocalMove(b, {1, 0, 0}, 1);
  RunSeconds(*w, 0.1f);
  EXPECT_EQ(tw.Kill(a), 2);
  EXPECT_EQ(completed, 0);  // killed without completing
  RunSeconds(*w, 0.2f);
  TweenId reuse = tw.LocalMove(a, {0, 0, 5}, 1).id();  // takes a recycled slot
  tw.Kill(first);                                      // stale: must not stop the new tween
  EXPECT_TRUE(tw.IsActive(reuse));
  EXPECT_EQ(tw.CountOf(b), 1);
  tw.Kill(b, /*complete=*/true);
  EXPECT_FLOAT_EQ(b->localPosition().x, 1.0f);
}

TEST(TweenTest, ShortestWayVersusFullTurns) {
  TestWorld w(WorldOptions{.gameContent = false});
  auto& tw = TweenMgr::Of(*w);
  Node* fast = w->CreateNode("fast");
  Node* turns = w->CreateNode("turns");
  fast->SetEulerAngles({0, 350, 0});
  tw.Rotate(fast, {0, 10, 0}, 1, RotateMode::Fast).SetEase(Ease::Linear);
  tw.LocalRotate(turns, {0, 0, -720}, 1, RotateMode::FastBeyond360).SetEase(Ease::Linear);
  RunSeconds(*w, 0.5f);
  // Halfway the short way from 350 to 10 is 0, not 180.
  float y = fast->eulerAngles().y;
  EXPECT_LT(std::min(y, 360 - y), 1.0f);
  // Halfway through two full turns the wheel is back at 0 having turned 360 degrees.
  float z = turns->localEulerAngles().z;
  EXPECT_LT(std::min(z, 360 - z), 1.0f);
}

TEST(AnimatorTest, PlaysNamedStatesOnChildNodes) {
  TestWorld w(WorldOptions{.gameContent = false});
  auto t = Template::FromJson(nlohmann::json::parse(R"({"name":"Fx","components":[{"type":"Animator",
      "defaultState":"select","states":{
        "select":{"loop":false,"tracks":[{"path":"ring","property":"scale","keys":[[0,[1,1,1]],[0.2,[2,2,2]]]}]},
        "blink":{"loop":true,"tracks":[{"path":"ring","property":"active","keys":[[0,true],[0.5,false]]},
                                       {"path":"ring","property":"position","keys":[[0,[0,0,0]],[1,[0,1,0]]]}]}}}],
      "children":[{"name":"ring"}]})"),
                              "Fx", "test", nullptr);
  Node* fx = w->Instantiate(t.get());
  auto* anim = fx->GetComponent<Animator>();
  Node* ring = fx->Find("ring");
  EXPECT_EQ(anim->currentState(), "select");
  RunSeconds(*w, 0.1f);
  EXPECT_NEAR(ring->localScale().x, 1.5f, 0.05f);
  RunSeconds(*w, 0.5f);
  EXPECT_FLOAT_EQ(ring->localScale().x, 2.0f);
  EXPECT_FALSE(anim->isPlaying());
  anim->Play("blink");
  RunSeconds(*w, 0.75f);
  EXPECT_FALSE(ring->activeSelf());
  RunSeconds(*w, 0.5f);  // looped past 1.0 s: back on, position restarted
  EXPECT_TRUE(ring->activeSelf());
  EXPECT_LT(ring->localPosition().y, 0.5f);
  anim->Play("nope");  // unknown: logged, nothing changes
  EXPECT_EQ(anim->currentState(), "blink");
}

// A model posed slowly takes its pose every other idle frame (a 15th of a second apart when idles
// are drawn 30 times a second), but at least 7.5 times a second when they are drawn less often, and
// at once when a state starts.
TEST(AnimatorTest, APoseTakenSlowlyComesEveryOtherIdleFrame) {
  TestWorld w(WorldOptions{.gameContent = false});
  auto t = Template::FromJson(nlohmann::json::parse(R"({"name":"Dog","components":[{"type":"Animator",
      "defaultState":"Idle","states":{
        "Idle":{"loop":true,"tracks":[{"path":"body","property":"position","keys":[[0,[0,0,0]],[10,[0,10,0]]]}]},
        "Wave":{"loop":true,"tracks":[{"path":"body","property":"position","keys":[[0,[0,5,0]],[10,[0,15,0]]]}]}}}],
      "children":[{"name":"body"}]})"),
                              "Dog", "test", nullptr);
  Node* dog = w->Instantiate(t.get());
  auto* anim = dog->GetComponent<Animator>();
  Node* body = dog->Find("body");
  anim->posedSlowly = true;
  // The poses seen over `frames` frames of 1 / rate seconds each.
  auto poses = [&](double rate, int frames) {
    w->activity().SetAmbientRate(rate);
    std::vector<float> ys;
    for (int i = 0; i < frames; ++i) {
      w->Frame(static_cast<float>(1 / rate));
      ys.push_back(body->localPosition().y);
    }
    return ys;
  };
  auto changes = [](const std::vector<float>& ys) {
    int n = 0;
    for (size_t i = 1; i < ys.size(); ++i) n += ys[i] != ys[i - 1];
    return n;
  };
  EXPECT_EQ(changes(poses(30, 31)), 15);
  EXPECT_EQ(changes(poses(7.5, 9)), 8);
  anim->Play("Wave");
  EXPECT_FLOAT_EQ(body->localPosition().y, 5);
  anim->posedSlowly = false;
  EXPECT_EQ(changes(poses(30, 11)), 10);
}

// What the frame loop reads to rest: a running tween is motion, a looping state alone is ambient
// (drawn at the lower rate), and a finished one-shot state leaves the frame quiet.
TEST(FrameActivityTest, TweensMoveLoopingStatesAreAmbientAndFinishedOnesRest) {
  TestWorld w(WorldOptions{.gameContent = false});
  auto t = Template::FromJson(nlohmann::json::parse(R"({"name":"Dog","components":[{"type":"Animator",
      "defaultState":"Jump","states":{
        "Jump":{"loop":false,"tracks":[{"path":"body","property":"scale","keys":[[0,[1,1,1]],[0.2,[2,2,2]]]}]},
        "Idle":{"loop":true,"tracks":[{"path":"body","property":"position","keys":[[0,[0,0,0]],[1,[0,1,0]]]}]}}}],
      "children":[{"name":"body"}]})"),
                              "Dog", "test", nullptr);
  Node* dog = w->Instantiate(t.get());
  auto* anim = dog->GetComponent<Animator>();
  auto& act = w->activity();
  RunSeconds(*w, 0.1f);
  EXPECT_TRUE(act.moving());  // the one-shot jump
  RunSeconds(*w, 0.3f);
  EXPECT_FALSE(act.moving());
  EXPECT_FALSE(act.ambient());
  EXPECT_EQ(act.wakeIn(), FrameActivity::kNever);
  anim->Play("Idle");
  RunSeconds(*w, 0.1f);
  EXPECT_FALSE(act.moving());
  EXPECT_TRUE(act.ambient());
  TweenMgr::Of(*w).LocalMoveAxis(dog, 0, 1.0f, 0.2f);
  RunSeconds(*w, 0.1f);
  EXPECT_TRUE(act.moving());
  RunSeconds(*w, 0.2f);
  EXPECT_FALSE(act.moving());
  EXPECT_TRUE(act.ambient());
}


// A burst's pieces are made once and thrown again by each play: they fly, land on the floor and
// never sink under it, shrink to nothing and hide when their life ends.
TEST(ParticleBurstTest, PiecesFlyLandHideAndAreReusedByTheNextBurst) {
  TestWorld w(WorldOptions{.gameContent = false});
  auto t = Template::FromJson(nlohmann::json::parse(R"({"name":"Fx","components":[{"type":"ParticleBurst",
      "count": 12, "mesh": "box", "lifetime": 0.8, "lifetimeJitter": 0, "speedMin": 2, "speedMax": 3,
      "spread": 40, "gravity": 10, "floor": -0.2, "bounce": 0.3, "playOnEnable": true}]})"),
                              "Fx", "test", nullptr);
  Node* fx = w->Instantiate(t.get());
  auto* burst = fx->GetComponent<ParticleBurst>();
  ASSERT_TRUE(burst);
  ASSERT_EQ(fx->childCount(), 12u);
  EXPECT_TRUE(burst->isPlaying());
  RunSeconds(*w, 0.1f);
  float highest = -1;
  for (size_t i = 0; i < fx->childCount(); ++i) {
    EXPECT_TRUE(fx->GetChild(i)->activeSelf());
    highest = std::max(highest, fx->GetChild(i)->localPosition().y);
  }
  EXPECT_GT(highest, 0.1f);  // thrown upwards
  for (int frame = 0; frame < 36; ++frame) {
    RunSeconds(*w, 1.0f / 60);
    for (size_t i = 0; i < fx->childCount(); ++i) EXPECT_GE(fx->GetChild(i)->localPosition().y, -0.2f - 1e-4f);
  }
  RunSeconds(*w, 0.3f);
  EXPECT_FALSE(burst->isPlaying());
  EXPECT_EQ(burst->liveCount(), 0);
  for (size_t i = 0; i < fx->childCount(); ++i) EXPECT_FALSE(fx->GetChild(i)->activeSelf());
  // Shown again (as a pool shows it), it bursts anew with the same pieces.
  fx->SetActive(false);
  fx->SetActive(true);
  EXPECT_TRUE(burst->isPlaying());
  RunSeconds(*w, 0.1f);
  EXPECT_EQ(fx->childCount(), 12u);
  EXPECT_EQ(burst->liveCount(), 12);
}

// A held button presses in while the finger is down and is back at its own size before the
// release is hit-tested, so a tap near its edge still clicks; let go elsewhere, it clicks nothing.
TEST(ButtonPressTest, HeldButtonPressesInAndComesBackOnRelease) {
  TestWorld w(WorldOptions{.gameContent = false});
  auto t = Template::FromJson(nlohmann::json::parse(R"({"name":"Ui","components":[{"type":"Canvas",
      "renderMode": 0}, {"type":"RectTransform"}], "children": [{"name":"btn","components":[
      {"type":"RectTransform","sizeDelta":[200,100]}, {"type":"Image","raycastTarget":true},
      {"type":"Button"}]}]})"),
                              "Ui", "test", nullptr);
  EventSystem::Of(*w);
  Node* ui = w->Instantiate(t.get());
  Node* btn = ui->Find("btn");
  int clicks = 0;
  btn->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  w->input().SetScreenSize({1080, 1920});
  // Just inside the right edge of the 200 x 100 button at the screen's centre.
  Vec2 edge{540 + 97, 960};
  auto touch = [&](TouchPhase phase, Vec2 at) { testing_support::Finger(*w, phase, at); };
  touch(TouchPhase::Began, edge);
  touch(TouchPhase::Stationary, edge);
  RunSeconds(*w, 0.1f);
  EXPECT_NEAR(btn->localScale().x, 0.94f, 1e-3f);
  touch(TouchPhase::Ended, edge);
  w->input().SetTouches({});
  RunSeconds(*w, 1.0f / 60);
  EXPECT_EQ(clicks, 1);
  EXPECT_FLOAT_EQ(btn->localScale().x, 1.0f);
  // Pressed, then let go off the button: back at its size, no click.
  touch(TouchPhase::Began, {540, 960});
  touch(TouchPhase::Stationary, {540, 960});
  RunSeconds(*w, 0.1f);
  EXPECT_LT(btn->localScale().x, 0.95f);
  touch(TouchPhase::Moved, {540, 1300});
  touch(TouchPhase::Ended, {540, 1300});
  w->input().SetTouches({});
  RunSeconds(*w, 0.1f);
  EXPECT_EQ(clicks, 1);
  EXPECT_FLOAT_EQ(btn->localScale().x, 1.0f);
}

}  // namespace
