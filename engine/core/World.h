// The world: owns the scene, the clocks, the random source, the asset catalogue, the built-in
// resources, the component registry, the platform services and every single-instance manager of
// the game. Tests make a fresh world and throw it away, so no state leaks between them.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/FrameActivity.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace eng {

class Node;
class Component;
class Template;
struct NodeDesc;
class AssetCatalogue;
class Resources;
class ComponentRegistry;
class Input;
class Device;
class AudioBackend;
class MeshLibrary;
class PrefStore;

namespace detail {
size_t NextTypeSlot();
template <class T>
size_t TypeSlot() {
  static const size_t slot = NextTypeSlot();
  return slot;
}
struct SingleBase {
  virtual ~SingleBase() = default;
};
template <class T>
struct SingleHolder : SingleBase {
  T value;
};
}  // namespace detail

// When in the frame a system runs. Component ticks run between Input and Tweens, deferred
// destruction between UIEvents and Render.
enum class Phase { Input, Tweens, Animators, UIEvents, Render, Count };

struct WorldConfig {
  // Content folders, each holding "catalogue/" (addressed assets) and "builtin/" (built-in
  // resources: "UI/", "Json/"). Earlier folders win when an address appears twice.
  std::vector<std::string> assetRoots;
  std::string dataDir;  // the persistent data path
  uint64_t seed = 1;
  std::optional<DateTime> clockStart;
  bool headless = true;
};

class World {
 public:
  explicit World(WorldConfig config);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world that Instance() calls reach: the most recently made one still alive.
  static World& Current();
  static World* CurrentOrNull();

  const WorldConfig& config() const { return config_; }
  const std::string& dataPath() const { return config_.dataDir; }
  Time& time() { return time_; }
  LocalClock& clock() { return clock_; }
  // What moved in the frame being run or just run, for a front end that sleeps when nothing does.
  FrameActivity& activity() { return activity_; }
  Random& random() { return random_; }
  AssetCatalogue& catalogue() { return *catalogue_; }
  Resources& resources() { return *resources_; }
  ComponentRegistry& registry() { return *registry_; }
  MeshLibrary& meshes() { return *meshes_; }
  Input& input() { return *input_; }
  Device& device() { return *device_; }
  void SetDevice(std::unique_ptr<Device> d);
  // The preference store, in the file "prefs.json" of the data path; read on first use.
  PrefStore& prefs();
  // Saving the player's progress failed (`what` says which write and why). The first failure of
  // the run logs one line that says progress is not being kept; later ones log nothing more here.
  // The headless runner turns it into its exit code.
  void ReportSaveFailure(const std::string& what);
  bool saveFailed() const { return saveFailed_; }

  // ---- scene ----
  Node* CreateNode(std::string name, Node* parent = nullptr);
  // Builds a node tree from a template, parents it (keeping its template placement in the
  // parent's space unless `worldSpace`), then runs the creation hooks of the whole tree in order.
  // A null template is an error (throws).
  Node* Instantiate(const Template* tpl, Node* parent = nullptr, bool worldSpace = false);
  // Builds the template's nodes, reads every component's fields and resolves its references as
  // Instantiate does, then throws the tree away: nothing is placed, woken or run. Throws what
  // Instantiate would throw, so that content can be checked before it is needed.
  void CheckTemplate(const Template& tpl);
  // Instantiates every top-level node of a scene description as a root, in order.
  void LoadScene(const Template& scene);
  // Destroys the node and its subtree at the end of the frame.
  void Destroy(Node* node);
  // The first active node with that name, searching every root depth first; nullptr if none.
  Node* FindActive(std::string_view name) const;
  size_t rootCount() const { return roots_.size(); }
  Node* GetRoot(size_t i) const { return roots_.at(i).get(); }

  // ---- single instances ----
  // The world's one T, made on first use, destroyed with the world (in reverse order of making).
  template <class T>
  T& Single() {
    size_t s = detail::TypeSlot<T>();
    if (s < singles_.size() && singles_[s]) return static_cast<detail::SingleHolder<T>*>(singles_[s].get())->value;
    auto holder = std::make_unique<detail::SingleHolder<T>>();
    T& ref = holder->value;
    if (s >= singles_.size()) singles_.resize(s + 1);
    singles_[s] = std::move(holder);
    singleOrder_.push_back(s);
    return ref;
  }
  template <class T>
  bool HasSingle() const {
    size_t s = detail::TypeSlot<T>();
    return s < singles_.size() && singles_[s];
  }

  // ---- frame loop ----
  using SystemFn = std::function<void(float dt)>;
  void AddSystem(Phase phase, SystemFn fn);
  // One frame of `dt` real seconds: input, component ticks, tweens, animators, UI events,
  // deferred destruction, rendering.
  void Frame(float dt);
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Internal bookkeeping used by Node.
  void RegisterComponent(Component* c);
  void FlushDestroyed();

 private:
  friend class Node;
  std::unique_ptr<Node> BuildNode(const NodeDesc& d, Node* refRoot, const std::string& source,
                                  std::vector<std::function<void()>>& deferred);
  Node* Place(std::unique_ptr<Node> n, Node* parent, bool worldSpace);
  void TickComponents(float dt);

  WorldConfig config_;
  World* previous_ = nullptr;
  Time time_;
  LocalClock clock_;
  FrameActivity activity_;
  Random random_;
  std::unique_ptr<ComponentRegistry> registry_;
  std::unique_ptr<AssetCatalogue> catalogue_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<MeshLibrary> meshes_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<PrefStore> prefs_;
  std::vector<std::unique_ptr<Node>> roots_;
  std::vector<Node*> doomed_;
  std::vector<Component*> ticking_;
  std::vector<Component*> pendingStart_;
  std::vector<std::unique_ptr<detail::SingleBase>> singles_;
  std::vector<size_t> singleOrder_;
  std::vector<SystemFn> systems_[static_cast<int>(Phase::Count)];
  bool quitRequested_ = false;
  bool saveFailed_ = false;
  bool tearingDown_ = false;
  int wakeSuppressed_ = 0;
};

}  // namespace eng
