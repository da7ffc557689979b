// Keyframe animation by named states: each state is a clip of tracks, each track animating one
// property of a node below the animator (position, rotation, scale, active, colour of a mesh).
//
// Template data:
//   {"type": "Animator", "defaultState": "Idle",
//    "states": {"Idle": {"loop": true, "tracks": [
//        {"path": "Body", "property": "position", "keys": [[0, [0,0,0]], [0.5, [0,0.1,0]], [1, [0,0,0]]]},
//        {"path": "Spark", "property": "active", "keys": [[0, true], [0.2, false]]} ]}}}
// Vector keys interpolate linearly; "active" keys hold until the next key. "rotation" is local
// Euler degrees, "position" and "scale" local values, "color" an [r, g, b, a] on a MeshRenderer.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Json.h"

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class Node;
class MeshRenderer;

struct AnimTrack {
  enum class Property { Position, Rotation, Scale, Active, Color };
  std::string path;
  Property property = Property::Position;
  std::vector<float> times;
  std::vector<Color> values;  // x, y, z in r, g, b for vectors; r > 0.5 for active
  Node* target = nullptr;     // resolved when the animator wakes
};

struct AnimState {
  std::string name;
  bool loop = false;
  float length = 0;  // the last key's time
  std::vector<AnimTrack> tracks;
};

class Animator : public Component {
 public:
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Starts a state from its beginning. An unknown state logs one line and changes nothing.
  void Play(const std::string& state);
  bool HasState(const std::string& state) const { return states_.count(state) != 0; }
  const std::string& currentState() const { return current_; }
  float stateTime() const { return time_; }
  bool isPlaying() const { return playing_; }
  // The current state repeats (an idle or a run cycle).
  bool isLooping() const;
  float speed = 1;
  // The model is shown small (a character on a card of a list), where a frame's motion covers a
  // pixel or less: its pose is taken every other frame that an idle is drawn
  // (FrameActivity::ambientRate), but at least 7.5 times a second, and at once when a state
  // starts.
  bool posedSlowly = false;

  // Advances the current state (called by the world's Animators phase).
  void Advance(float dt);

 private:
  void Sample();
  // The states as the template writes them; their tracks find their nodes when the animator wakes.
  void ReadStates(Json data);
  std::string defaultState_;
  std::map<std::string, AnimState> states_;
  std::string current_;
  float time_ = 0;
  float sincePose_ = 0;  // real seconds since the last pose, while posed slowly
  bool playing_ = false;
  bool looping_ = false;
  bool registered_ = false;
};

}  // namespace eng
