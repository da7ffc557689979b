// A burst of small pieces thrown from one place: debris and dust of an explosion, confetti. The
// pieces are child nodes made once, when the component wakes, and reused by every burst, so a
// burst allocates nothing. Each piece flies on its own velocity under gravity and drag, spins,
// may flutter like paper, bounces on a floor, scales from its start size towards `endScale` over
// its last part of life, fades when its material is transparent, and hides when its life ends.
//
// Template data (every field optional):
//   {"type": "ParticleBurst", "count": 24, "mesh": "box", "materials": ["BoomClodSoil", "BoomClodGrass"],
//    "lifetime": 1.0, "lifetimeJitter": 0.3, "spawnBox": [0.3, 0, 0.3], "direction": [0, 1, 0],
//    "spread": 50, "speedMin": 2, "speedMax": 4, "gravity": 9.8, "drag": 0, "sizeMin": 0.05,
//    "sizeMax": 0.1, "shape": [1, 1, 1], "spin": 360, "endScale": 0, "flutter": 0,
//    "floor": -100, "bounce": 0.3, "delay": 0, "playOnEnable": true, "seed": 1}
// Directions and positions are in the node's own space.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class MeshRenderer;

class ParticleBurst : public Component {
 public:
  ParticleBurst() { SetTicking(true); }
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update(float dt) override;

  // Throws every piece anew (a burst still flying starts over).
  void Play();
  // Hides every piece at once.
  void Stop();
  // Pieces still flying (or waiting for the delay).
  bool isPlaying() const { return playing_; }
  int liveCount() const;
  int pieceCount() const { return static_cast<int>(pieces_.size()); }

  int count = 24;
  float lifetime = 1, lifetimeJitter = 0.3f;
  Vec3 spawnBox{0, 0, 0};  // half extents of the box the pieces start in
  Vec3 direction{0, 1, 0};
  float spread = 45;  // half angle of the cone the pieces fly out in, degrees
  float speedMin = 2, speedMax = 4;
  float gravity = 9.8f;
  float drag = 0;  // share of the velocity lost per second
  float sizeMin = 0.05f, sizeMax = 0.1f;
  Vec3 shape{1, 1, 1};  // the piece's proportions, times its size
  float spin = 360;     // the fastest turn, degrees per second
  float endScale = 0;   // size at the end of life, as a share of the start size
  float flutter = 0;    // sideways sway of paper-like pieces, units per second
  float floor = -100;   // the height pieces land on
  float bounce = 0.3f;  // the share of the speed kept by a bounce
  float delay = 0;      // seconds from Play until the pieces fly
  bool playOnEnable = false;
  int seed = 1;

 private:
  struct Piece {
    Node* node = nullptr;
    MeshRenderer* renderer = nullptr;
    Vec3 pos, vel, spinAxis;
    float angle = 0, spinRate = 0, age = 0, life = 1, size = 1, phase = 0;
    float alpha = 1;
    bool alive = false;
  };
  float Next01();
  void Place(Piece& p) const;

  std::string meshName_ = "box";
  std::vector<std::string> materials_;
  std::vector<Piece> pieces_;
  uint64_t state_ = 1;
  float wait_ = 0;
  bool playing_ = false;
  bool built_ = false;
};

}  // namespace eng
