/*
 * Throws mesh pieces from its node and moves them with simple physics until their lives run out.
 * Awake makes a fixed pool of child nodes, Play deals every piece its starting values, and Update
 * moves the pieces and has Place write them to their nodes, in the burst node's local space. The
 * random numbers come from one stream seeded in Awake, so a second Play carries on in that stream
 * instead of repeating the first.
 */
#include "engine/anim/ParticleBurst.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {
constexpr int kMostPieces = 256;
}  // namespace

// The count, mesh, materials and seed are read in Awake alone, so changing them after the pool is
// built does nothing; the rest are read on enabling or while playing.
void ParticleBurst::Fields(FieldVisitor& v) {
  v.Field("count", count);
  v.Field("mesh", meshName_);
  v.Field("materials", materials_);
  v.Field("lifetime", lifetime);
  v.Field("lifetimeJitter", lifetimeJitter);
  v.Field("spawnBox", spawnBox);
  v.Field("direction", direction);
  v.Field("spread", spread);
  v.Field("speedMin", speedMin);
  v.Field("speedMax", speedMax);
  v.Field("gravity", gravity);
  v.Field("drag", drag);
  v.Field("sizeMin", sizeMin);
  v.Field("sizeMax", sizeMax);
  v.Field("shape", shape);
  v.Field("spin", spin);
  v.Field("endScale", endScale);
  v.Field("flutter", flutter);
  v.Field("floor", floor);
  v.Field("bounce", bounce);
  v.Field("delay", delay);
  v.Field("playOnEnable", playOnEnable);
  v.Field("seed", seed);
}

// The pieces are made here, once: a burst only moves, shows and hides them.
void ParticleBurst::Awake() {
  // Play may have built the pool before the normal Awake comes; a second pass would add another
  // set of child nodes.
  if (built_) return;
  built_ = true;
  // The cast confines even a negative seed to the low 32 bits, so the high half stays non-zero;
  // from an all-zero state Next01 would return 0 forever.
  state_ = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(static_cast<uint32_t>(seed));
  const Mesh* mesh = world().meshes().Get(meshName_);
  if (!mesh) throw std::runtime_error("node \"" + node()->name() + "\": no mesh \"" + meshName_ + "\"");
  std::vector<std::shared_ptr<Material>> looks;
  for (const std::string& name : materials_) {
    LoadHandle h;
    auto m = world().catalogue().LoadMaterial(name, h);
    world().catalogue().Release(h);
    if (m)
      looks.push_back(std::move(m));
    else
      Log("node \"", node()->name(), "\": no material \"", name, "\" for its pieces");
  }
  // The pieces take turns by remainder, so at least one look must exist. With three, pieces 0, 3
  // and 6 share the first.
  if (looks.empty()) looks.push_back(std::make_shared<Material>());
  int n = std::clamp(count, 0, kMostPieces);
  pieces_.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    Piece& p = pieces_[static_cast<size_t>(i)];
    p.node = world().CreateNode("piece" + std::to_string(i), node());
    p.node->SetActive(false);
    p.renderer = p.node->AddComponent<MeshRenderer>();
    p.renderer->SetMesh(mesh);
    p.renderer->castShadows = false;
    const auto& look = looks[static_cast<size_t>(i) % looks.size()];
    p.renderer->SetSharedMaterial(look);
    // A piece that fades needs a colour of its own.
    if (look->transparent) p.alpha = p.renderer->material().color.a;
  }
}

void ParticleBurst::OnEnable() {
  if (playOnEnable) Play();
}

void ParticleBurst::OnDisable() { Stop(); }

float ParticleBurst::Next01() {
  // xorshift64*: the burst's own numbers, so that a burst never moves the game's random draws.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  // The top 24 bits over 2^24, which a float holds exactly, so the result can be 0 but stays below
  // 1.
  return static_cast<float>((state_ * 0x2545F4914F6CDD1Dull) >> 40) / static_cast<float>(1u << 24);
}

void ParticleBurst::Play() {
  if (!built_) Awake();
  Vec3 axis = direction.Normalized();
  if (axis.Length() < 0.5f) axis = {0, 1, 0};
  // Two directions across the axis, to spread the pieces in a cone around it.
  Vec3 side = std::abs(axis.y) < 0.9f ? Cross(axis, Vec3{0, 1, 0}).Normalized() : Vec3{1, 0, 0};
  Vec3 other = Cross(axis, side);
  // The spread is a half angle in degrees: 0 sends the pieces along the axis, 90 fills a half
  // sphere, 180 covers every direction.
  const float cone = std::clamp(spread, 0.0f, 180.0f) * kPi / 180;
  for (Piece& p : pieces_) {
    p.pos = {spawnBox.x * (Next01() * 2 - 1), spawnBox.y * (Next01() * 2 - 1), spawnBox.z * (Next01() * 2 - 1)};
    // Uniform over the cone's cap: cos(theta) evenly between cos(cone) and 1.
    float cosT = 1 - Next01() * (1 - std::cos(cone));
    float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
    float around = Next01() * 2 * kPi;
    Vec3 dir = axis * cosT + side * (sinT * std::cos(around)) + other * (sinT * std::sin(around));
    p.vel = dir * (speedMin + (speedMax - speedMin) * Next01());
    p.spinAxis = Vec3{Next01() * 2 - 1, Next01() * 2 - 1, Next01() * 2 - 1}.Normalized();
    if (p.spinAxis.Length() < 0.5f) p.spinAxis = {0, 1, 0};
    p.angle = Next01() * 360;
    p.spinRate = spin * (0.4f + 0.6f * Next01()) * (Next01() < 0.5f ? -1 : 1);
    // A lifetime of 2 with jitter 0.25 gives 1.5 to 2.5 seconds; the lower limit keeps Place from
    // dividing by zero.
    p.life = std::max(0.05f, lifetime * (1 + lifetimeJitter * (Next01() * 2 - 1)));
    p.size = sizeMin + (sizeMax - sizeMin) * Next01();
    p.phase = Next01() * 2 * kPi;
    p.age = 0;
    p.alive = true;
    p.node->SetActive(false);
  }
  wait_ = std::max(0.0f, delay);
  playing_ = !pieces_.empty();
}

void ParticleBurst::Stop() {
  for (Piece& p : pieces_) {
    p.alive = false;
    if (p.node) p.node->SetActive(false);
  }
  playing_ = false;
}

int ParticleBurst::liveCount() const {
  int n = 0;
  for (const Piece& p : pieces_) n += p.alive ? 1 : 0;
  return n;
}

void ParticleBurst::Place(Piece& p) const {
  float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
  // Full size for most of its life, then towards the end size over the last 40 %.
  float k = t < 0.6f ? 1 : 1 + (endScale - 1) * ((t - 0.6f) / 0.4f);
  float s = p.size * std::max(0.0f, k);
  p.node->SetLocalPosition(p.pos);
  p.node->SetLocalRotation(Quat::AxisAngle(p.spinAxis, p.angle));
  p.node->SetLocalScale({shape.x * s, shape.y * s, shape.z * s});
  // The last factor fades the piece in, from 0.3 at birth to 1 at t = 0.0875, while 1 - t fades it
  // out.
  if (p.renderer->sharedMaterial()->transparent) {
    // Transparent pieces (dust) fade out over their life.
    p.renderer->material().color.a = p.alpha * (1 - t) * std::min(1.0f, t * 8 + 0.3f);
  }
}

void ParticleBurst::Update(float dt) {
  if (!playing_) return;
  world().activity().Moving();
  if (wait_ > 0) {
    wait_ -= dt;
    if (wait_ > 0) return;
    // The part of the frame left after the delay is still simulated: 0.01 to wait and a step of
    // 0.016 move the pieces by 0.006.
    dt = -wait_;
  }
  bool any = false;
  // An exponential makes the slowing independent of the frame rate: two half steps multiply to the
  // same factor as a whole one.
  const float keep = drag > 0 ? std::exp(-drag * dt) : 1;
  for (Piece& p : pieces_) {
    if (!p.alive) continue;
    p.age += dt;
    if (p.age >= p.life) {
      p.alive = false;
      p.node->SetActive(false);
      continue;
    }
    any = true;
    p.vel.y -= gravity * dt;
    p.vel = p.vel * keep;
    Vec3 sway{};
    if (flutter > 0) {
      // Paper rocks from side to side as it falls and turns on its own axis.
      float w = p.age * 6 + p.phase;
      sway = Vec3{std::cos(w), 0, std::sin(w * 0.7f)} * flutter;
    }
    // The sway shifts the position but is not added to the velocity, so it neither builds up nor
    // suffers drag.
    p.pos += (p.vel + sway) * dt;
    // The floor is a height in the node's local space. Landing at -4 with bounce 0.5 sends the
    // piece up at 2; sideways speed and spin lose 40 % at each contact.
    if (p.pos.y < floor) {
      p.pos.y = floor;
      p.vel = Vec3{p.vel.x * 0.6f, -p.vel.y * bounce, p.vel.z * 0.6f};
      p.spinRate *= 0.6f;
    }
    p.angle += p.spinRate * dt;
    Place(p);
    if (!p.node->activeSelf()) p.node->SetActive(true);
  }
  // Each piece was hidden as it died, so ending the burst needs no Stop.
  if (!any) {
    playing_ = false;
  }
}

}  // namespace eng
