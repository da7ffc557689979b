/*
 * Plays keyframed states on scene nodes. Template data is parsed into states, Awake ties each
 * track to its node, and enabling puts the animator on a per-world list that one system advances
 * in the Animators phase. Play resets the clock and poses at once. Advance moves the clock, wraps
 * or stops it at the state's length, and lets Sample write the values into the nodes. Awake must
 * come before the first Play, because Sample uses the track targets without checking them.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {

// The world's list of enabled animators, advanced in the Animators phase.
struct AnimatorSystem {
  // Unowned pointers: OnEnable adds an animator and OnDisable takes it out.
  std::vector<Animator*> list;
  bool installed = false;
};

// Installs the frame system on the first call for a world. Without the installed flag a second
// call would add it again, and each animator would advance twice a frame.
AnimatorSystem& System(World& w) {
  auto& s = w.Single<AnimatorSystem>();
  if (!s.installed) {
    s.installed = true;
    AnimatorSystem* sys = &s;
    World* world = &w;
    w.AddSystem(Phase::Animators, [sys, world](float dt) {
      // Index walk: an animator's state change may enable or disable others.
      for (size_t i = 0; i < sys->list.size(); ++i) sys->list[i]->Advance(dt);
      // A looping state (an idle) may be drawn at a lower rate; a one-shot one is a happening.
      for (Animator* a : sys->list) {
        // Asked after every Advance has run, so a state that ended in this frame no longer reports
        // activity.
        if (!a->isPlaying()) continue;
        if (a->isLooping())
          world->activity().Ambient();
        else
          world->activity().Moving();
      }
    });
  }
  return s;
}

// Throws on an unknown name, so a misspelt property shows up when the template is read.
AnimTrack::Property ParseProperty(const std::string& p) {
  if (p == "position") return AnimTrack::Property::Position;
  if (p == "rotation") return AnimTrack::Property::Rotation;
  if (p == "scale") return AnimTrack::Property::Scale;
  if (p == "active") return AnimTrack::Property::Active;
  if (p == "color") return AnimTrack::Property::Color;
  throw std::runtime_error("unknown animated property \"" + p + "\"");
}

}  // namespace

void Animator::Fields(FieldVisitor& v) {
  v.Field("defaultState", defaultState_);
  // Read from the template's own text: a copy of every key of every state would be made and
  // thrown away for each animator built.
  v.ReadInPlace("states", [this](Json j) { ReadStates(j); });
  v.Field("speed", speed);
}

// Replaces all states. Null data leaves the animator with none.
void Animator::ReadStates(Json data) {
  states_.clear();
  if (!data.is_null() && !data.is_object()) throw std::runtime_error("animator states must be an object");
  if (data.is_null()) return;
  for (auto [name, sj] : data.items()) {
    AnimState st;
    st.name = name;
    st.loop = sj.value("loop", false);
    for (Json tj : sj.find("tracks")) {
      AnimTrack tr;
      tr.path = tj.value("path", std::string("."));
      tr.property = ParseProperty(tj.at("property").get<std::string>());
      Json keys = tj.at("keys");
      tr.times.reserve(keys.size());
      tr.values.reserve(keys.size());
      // A key is [time, value]. Times must ascend: the length is taken from the last one, and
      // Sample stops its search at the first later one.
      for (Json k : keys) {
        tr.times.push_back(k.at(0).get<float>());
        Json val = k.at(1);
        Color c{0, 0, 0, 1};
        // Values of every kind are packed into a Color: true becomes r = 1, and [0, 0.1, 0]
        // becomes g = 0.1 with a = 1.
        if (val.is_boolean()) {
          c.r = val.get<bool>() ? 1.0f : 0.0f;
        } else {
          if (!val.is_array()) (void)val.get<std::vector<float>>();  // the reader's own type error
          if (val.size() < 3) throw std::runtime_error("animator key values need 3 or 4 numbers");
          c = {val[0].get<float>(), val[1].get<float>(), val[2].get<float>(), val.size() > 3 ? val[3].get<float>() : 1.0f};
        }
        tr.values.push_back(c);
      }
      // Dropping a track without keys lets Sample read its first value unchecked.
      if (tr.times.empty()) continue;
      st.length = std::max(st.length, tr.times.back());
      st.tracks.push_back(std::move(tr));
    }
    states_[std::string(name)] = std::move(st);
  }
}

void Animator::Awake() {
  for (auto& [name, st] : states_)
    for (AnimTrack& tr : st.tracks) {
      // An empty path or "." means the animator's own node.
      tr.target = (tr.path == "." || tr.path.empty()) ? node() : node()->Find(tr.path);
      if (!tr.target)
        throw std::runtime_error("node \"" + node()->name() + "\": animator track path \"" + tr.path + "\" not found");
    }
}

void Animator::OnEnable() {
  auto& sys = System(world());
  if (!registered_) {
    sys.list.push_back(this);
    registered_ = true;
  }
  // Enabling again restarts the default state from time 0.
  if (!defaultState_.empty()) Play(defaultState_);
}

void Animator::OnDisable() {
  auto& list = System(world()).list;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  registered_ = false;
}

// Playing the current state again also restarts it.
void Animator::Play(const std::string& state) {
  if (!states_.count(state)) {
    Log("animator on ", node()->name(), " has no state ", state);
    return;
  }
  current_ = state;
  time_ = 0;
  sincePose_ = 0;
  playing_ = true;
  looping_ = states_.at(state).loop;
  Sample();
}

bool Animator::isLooping() const { return playing_ && looping_; }

void Animator::Advance(float dt) {
  if (!playing_) return;
  const AnimState& st = states_.at(current_);
  time_ += dt * speed;
  // A one-shot state is clamped to its length, so the Sample below still writes its last keys. A
  // looping state of zero length takes the same branch and stops after one pose.
  if (time_ >= st.length) {
    if (st.loop && st.length > 0) {
      time_ = Repeat(time_, st.length);
    } else {
      time_ = st.length;
      playing_ = false;
    }
  }
  // A state that has just ended skips this wait, so its final pose is not lost.
  if (posedSlowly && playing_) {
    constexpr float kSlowestPose = 1 / 7.5f;
    // At an ambient rate of 30 this is 2/30 = 0.067 s, and poses are let through from 0.05 s on.
    // At a rate of 10, 0.2 s is cut to 0.133 s.
    const float every = std::min(2 / static_cast<float>(world().activity().ambientRate()), kSlowestPose);
    sincePose_ += dt;
    // A quarter of the interval spare, so that two frames a little short of it still pose.
    if (sincePose_ < every * 0.75f) return;
    sincePose_ = 0;
  }
  Sample();
}

void Animator::Sample() {
  const AnimState& st = states_.at(current_);
  for (const auto& tr : st.tracks) {
    // Finds the last key at or before the current time. Before the first key its value holds, and
    // of two keys at one time the later wins.
    size_t i = 0;
    while (i + 1 < tr.times.size() && tr.times[i + 1] <= time_) ++i;
    Color v = tr.values[i];
    // Halfway between keys 0 and 0.1, k is 0.5 and the value 0.05. Past the last key its value
    // holds, which covers tracks shorter than the state.
    if (tr.property != AnimTrack::Property::Active && i + 1 < tr.times.size() && time_ > tr.times[i]) {
      float span = tr.times[i + 1] - tr.times[i];
      float k = span > 0 ? (time_ - tr.times[i]) / span : 1;
      const Color& b = tr.values[i + 1];
      v = {Lerp(v.r, b.r, k), Lerp(v.g, b.g, k), Lerp(v.b, b.b, k), Lerp(v.a, b.a, k)};
    }
    Vec3 vec{v.r, v.g, v.b};
    switch (tr.property) {
      case AnimTrack::Property::Position: tr.target->SetLocalPosition(vec); break;
      case AnimTrack::Property::Rotation: tr.target->SetLocalEulerAngles(vec); break;
      case AnimTrack::Property::Scale: tr.target->SetLocalScale(vec); break;
      case AnimTrack::Property::Active: tr.target->SetActive(v.r > 0.5f); break;
      case AnimTrack::Property::Color:
        if (auto* mr = tr.target->GetComponent<MeshRenderer>()) mr->material().color = v;
        break;
    }
  }
}

}  // namespace eng
