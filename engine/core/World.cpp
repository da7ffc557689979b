/*
 * Runs the life of a scene: builds node trees from descriptions, wakes them, ticks their
 * components and frees what was destroyed. A tree is built detached, then placed, then has its
 * deferred steps run, and is woken last. Registered components wait in a pending list until they
 * are active and get Start; those that tick get Update after that. Destroy marks a subtree at
 * once, but its nodes stay in memory until FlushDestroyed, which a frame calls between the UI
 * events and rendering.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleBurst.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Input.h"
#include "engine/platform/PrefStore.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/JsonFieldReader.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphics.h"

namespace eng {

namespace detail {
// The counter belongs to the process, not to a world, so a type keeps its slot in every world. A
// world whose first single has slot 5 therefore holds five empty entries before it.
size_t NextTypeSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}
}  // namespace detail

namespace {
World* g_current = nullptr;
}

World& World::Current() {
  if (!g_current) throw std::logic_error("no world exists");
  return *g_current;
}
World* World::CurrentOrNull() { return g_current; }

World::World(WorldConfig config) : config_(std::move(config)) {
  previous_ = g_current;
  // Set before the members are made, so that code run by their constructors can already reach this
  // world through Current().
  g_current = this;
  random_.Seed(config_.seed);
  if (config_.clockStart) clock_.Set(*config_.clockStart);
  registry_ = std::make_unique<ComponentRegistry>();
  catalogue_ = std::make_unique<AssetCatalogue>(*this, config_.assetRoots);
  resources_ = std::make_unique<Resources>(*this, config_.assetRoots);
  meshes_ = std::make_unique<MeshLibrary>(config_.assetRoots);
  input_ = std::make_unique<Input>();
  device_ = std::make_unique<Device>();
  RegisterRenderComponents(*registry_);
  RegisterUIComponents(*registry_);
  registry_->Register<Animator>("Animator");
  registry_->Register<ParticleBurst>("ParticleBurst");
}

World::~World() {
  tearingDown_ = true;
  // Destroy hooks run for the whole scene first, while every node still exists.
  std::vector<Component*> all;
  for (auto& r : roots_) r->GetComponentsInChildren(all, true);
  for (Component* c : all)
    if (c->awoken_ && !c->destroyed_) {
      c->destroyed_ = true;
      c->OnDestroy();
    }
  roots_.clear();
  // A single whose constructor asks for another is recorded after it, so walking backwards frees
  // it while the other still exists. The catalogue outlives both nodes and singles.
  for (auto it = singleOrder_.rbegin(); it != singleOrder_.rend(); ++it) singles_[*it].reset();
  catalogue_.reset();
  if (g_current == this) g_current = previous_;
}

void World::SetDevice(std::unique_ptr<Device> d) { device_ = std::move(d); }

PrefStore& World::prefs() {
  if (!prefs_) {
    std::string file = config_.dataDir.empty() ? "" : config_.dataDir + "/prefs.json";
    // Stamps come from the world's clock, so a world given a clockStart stamps by that clock and
    // not by the system's.
    prefs_ = std::make_unique<PrefStore>(file, [this] { return FileStamp(clock_.Now()); });
    prefs_->SetSaveFailureHandler([this](const std::string& what) { ReportSaveFailure(what); });
  }
  return *prefs_;
}

void World::ReportSaveFailure(const std::string& what) {
  if (saveFailed_) return;
  saveFailed_ = true;
  Log("SAVE FAILED: ", what, " - the game goes on, but progress made from now on is not kept");
}

Node* World::CreateNode(std::string name, Node* parent) {
  auto n = std::make_unique<Node>(*this, std::move(name));
  Node* raw = n.get();
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(std::move(n));
  } else {
    roots_.push_back(std::move(n));
  }
  // A root has no parent to ask and counts as standing under an active one.
  raw->RefreshActive(parent ? parent->activeInHierarchy_ : true);
  return raw;
}

std::unique_ptr<Node> World::BuildNode(const NodeDesc& d, Node* refRoot, const std::string& source,
                                       std::vector<std::function<void()>>& deferred) {
  auto n = std::make_unique<Node>(*this, d.name);
  Node* self = n.get();
  // Readers of this node and its descendants get this root, until a node below is flagged refRoot
  // and starts its own.
  if (d.refRoot || !refRoot) refRoot = self;
  self->localPosition_ = d.pos;
  self->localRotation_ = Quat::Euler(d.rot);
  self->localScale_ = d.scale;
  self->activeSelf_ = d.active;  // detached: nothing is active (or woken) until the tree is placed
  for (auto& cd : d.children) {
    auto child = BuildNode(cd, refRoot, source, deferred);
    child->parent_ = self;
    self->children_.push_back(std::move(child));
  }
  for (auto& c : d.components) {
    auto comp = registry_->Create(c.type);
    JsonFieldReader reader(c.fields, refRoot, source, d.name, c.type);
    comp->Fields(reader);
    reader.CheckAllUsed();
    // Steps that cannot run yet gather in the caller's one list, to run once the whole tree
    // stands.
    for (auto& f : reader.TakeDeferred()) deferred.push_back(std::move(f));
    self->Attach(std::move(comp), /*deferAwake=*/true);
  }
  return n;
}

Node* World::Place(std::unique_ptr<Node> n, Node* parent, bool worldSpace) {
  Node* raw = n.get();
  Vec3 pos = raw->localPosition_;
  Quat rot = raw->localRotation_;
  raw->parent_ = parent;
  if (parent)
    parent->children_.push_back(std::move(n));
  else
    roots_.push_back(std::move(n));
  // The template's position and rotation, saved above, are now taken as world values; the scale
  // stays local. Without a parent the two spaces are the same.
  if (worldSpace && parent) {
    raw->SetPosition(pos);
    raw->SetRotation(rot);
  }
  // The callers wake the tree themselves once the deferred steps have run; this refresh must not
  // do it early, or creation hooks would see unresolved references.
  ++wakeSuppressed_;
  raw->RefreshActive(parent ? parent->activeInHierarchy_ : true);
  --wakeSuppressed_;
  return raw;
}

Node* World::Instantiate(const Template* tpl, Node* parent, bool worldSpace) {
  if (!tpl) throw std::runtime_error("instantiate: the template is null");
  std::vector<std::function<void()>> deferred;
  auto tree = BuildNode(tpl->root, nullptr, "template \"" + tpl->address() + "\"", deferred);
  Node* raw = Place(std::move(tree), parent, worldSpace);
  for (auto& f : deferred) f();
  raw->WakeSubtree();
  return raw;
}

void World::CheckTemplate(const Template& tpl) {
  std::vector<std::function<void()>> deferred;
  auto tree = BuildNode(tpl.root, nullptr, "template \"" + tpl.address() + "\"", deferred);
  for (auto& f : deferred) f();
}

void World::LoadScene(const Template& scene) {
  std::vector<std::function<void()>> deferred;
  std::vector<Node*> placed;
  // Only the children are built; the scene's own root description makes no node. All trees are
  // placed and all deferred steps run before the first wake, so a hook in the first root already
  // finds the later ones.
  for (auto& d : scene.root.children) {
    auto tree = BuildNode(d, nullptr, "scene \"" + scene.address() + "\"", deferred);
    placed.push_back(Place(std::move(tree), nullptr, false));
  }
  for (auto& f : deferred) f();
  for (Node* n : placed) n->WakeSubtree();
}

void World::Destroy(Node* node) {
  if (!node || node->destroyed_) return;
  // Marking the whole subtree now hides it from FindActive and makes a later Destroy inside it do
  // nothing. Only the top node is queued, since it owns the rest.
  std::vector<Node*> stack{node};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    n->destroyed_ = true;
    for (auto& c : n->children_) stack.push_back(c.get());
  }
  doomed_.push_back(node);
}

void World::FlushDestroyed() {
  while (!doomed_.empty()) {
    // Hooks below may call Destroy, which appends to the list, so the batch is moved out first and
    // the outer loop repeats until nothing new was added.
    auto batch = std::move(doomed_);
    doomed_.clear();
    for (Node* n : batch) {
      std::unique_ptr<Node> owned = n->DetachFromParent();
      if (!owned) continue;  // already gone with a destroyed parent
      std::vector<Component*> comps;
      owned->GetComponentsInChildren(comps, true);
      for (Component* c : comps) {
        if (c->enabledCalled_) {
          c->enabledCalled_ = false;
          c->OnDisable();
        }
        if (c->awoken_ && !c->destroyed_) c->OnDestroy();
        c->destroyed_ = true;
      }
      // Both lists hold plain pointers. They must be purged before the owned tree is freed at the
      // end of this pass, or the next tick would follow dangling ones.
      auto gone = [](Component* c) { return c->destroyed_; };
      ticking_.erase(std::remove_if(ticking_.begin(), ticking_.end(), gone), ticking_.end());
      pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), gone), pendingStart_.end());
    }
  }
}

Node* World::FindActive(std::string_view name) const {
  std::vector<const Node*> stack;
  // Pushed in reverse so that the first root is popped first: roots A (with child B) and C are
  // visited as A, B, C. An inactive node's children are never pushed, so its whole branch is
  // skipped.
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!n->activeInHierarchy_ || n->destroyed_) continue;
    if (n->name_ == name) return const_cast<Node*>(n);
    for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(it->get());
  }
  return nullptr;
}

void World::RegisterComponent(Component* c) {
  pendingStart_.push_back(c);
  if (c->ticks_) ticking_.push_back(c);
}

void World::AddSystem(Phase phase, SystemFn fn) { systems_[static_cast<int>(phase)].push_back(std::move(fn)); }

void World::TickComponents(float dt) {
  // First-frame hooks for components that have become active; the rest wait.
  if (!pendingStart_.empty()) {
    size_t keep = 0;
    // Walked by index with the size read anew each time, because Start may append. Waiting
    // components are packed to the front, and keep never passes i, so no unread entry is
    // overwritten: A waiting, B ready, C waiting leaves A, C.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
      Component* c = pendingStart_[i];
      if (c->destroyed_) continue;
      if (!c->isActiveAndEnabled()) {
        pendingStart_[keep++] = c;
        continue;
      }
      c->started_ = true;
      c->Start();
    }
    // Components woken by a Start call were appended and got their turn in the same walk.
    pendingStart_.resize(keep);
  }
  // Counted after the Start walk, so a ticking component made by a Start call can get its first
  // Update in this same frame.
  size_t n = ticking_.size();  // components made during this tick start ticking next frame
  for (size_t i = 0; i < n && i < ticking_.size(); ++i) {
    Component* c = ticking_[i];
    if (c->started_ && c->isActiveAndEnabled()) c->Update(dt);
  }
}

void World::Frame(float dt) {
  activity_.Reset();
  time_.Advance(dt);
  // The clock takes real seconds while systems and components get scaled ones: at time scale 0.5 a
  // dt of 0.02 moves the clock by 0.02 and hands them 0.01.
  clock_.Advance(dt);
  auto run = [&](Phase p) {
    for (auto& s : systems_[static_cast<int>(p)]) s(time_.deltaTime());
  };
  run(Phase::Input);
  TickComponents(time_.deltaTime());
  run(Phase::Tweens);
  run(Phase::Animators);
  run(Phase::UIEvents);
  // Flushing before Render keeps destroyed nodes out of the picture; a Destroy made by a render
  // system waits for the next frame's flush.
  FlushDestroyed();
  run(Phase::Render);
}

}  // namespace eng
