#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/core/World.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "support/TestWorld.h"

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

}  // namespace
