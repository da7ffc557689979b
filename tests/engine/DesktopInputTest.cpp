/*
 * Follows mouse and key input as it is turned into touches, which Next() hands out one frame at a
 * time. Presses, moves and releases feed the later calls, and each call also moves the touch on,
 * for example from Began to Stationary, so the number and order of Next() calls matter here.
 */
#include <gtest/gtest.h>

#include "engine/platform/PointerTouches.h"

using namespace eng;

namespace {

TEST(PointerTouches, MouseButtonIsTheFirstTouch) {
  PointerTouches p;
  EXPECT_TRUE(p.Next().empty());
  p.Press({10, 20});
  auto t = p.Next();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].phase, TouchPhase::Began);
  EXPECT_EQ(t[0].position, Vec2(10, 20));
  EXPECT_EQ(p.Next()[0].phase, TouchPhase::Stationary);
  p.MoveTo({15, 18});
  t = p.Next();
  EXPECT_EQ(t[0].phase, TouchPhase::Moved);
  EXPECT_EQ(t[0].deltaPosition, Vec2(5, -2));
  p.Release({15, 18});
  EXPECT_EQ(p.Next()[0].phase, TouchPhase::Ended);
  EXPECT_TRUE(p.Next().empty());
}

TEST(PointerTouches, AClickBetweenTwoFramesStillBeginsAndEnds) {
  PointerTouches p;
  p.Press({5, 5});
  p.Release({5, 5});
  // Both events are already in, yet they come out one per call, so the press is not lost.
  EXPECT_EQ(p.Next()[0].phase, TouchPhase::Began);
  EXPECT_EQ(p.Next()[0].phase, TouchPhase::Ended);
  EXPECT_TRUE(p.Next().empty());
}

TEST(PointerTouches, ASwipeKeyPlaysOneStrokeFromTheCentre) {
  PointerTouches p;
  p.Swipe({1, 0}, {540, 960});
  std::vector<Touch> stroke;
  for (auto t = p.Next(); !t.empty(); t = p.Next()) stroke.push_back(t[0]);
  ASSERT_GE(stroke.size(), 3u);
  EXPECT_EQ(stroke.front().phase, TouchPhase::Began);
  EXPECT_EQ(stroke.front().position, Vec2(270, 480));
  EXPECT_EQ(stroke.back().phase, TouchPhase::Ended);
  EXPECT_GT(stroke.back().position.x - stroke.front().position.x, 100);
  EXPECT_FLOAT_EQ(stroke.back().position.y, 480);
  // While the mouse is held a key makes no stroke.
  p.Press({1, 1});
  p.Swipe({0, 1}, {540, 960});
  // Uses up the Began of the press, so that the next call shows the held mouse at rest.
  p.Next();
  EXPECT_EQ(p.Next()[0].phase, TouchPhase::Stationary);
}

}  // namespace
