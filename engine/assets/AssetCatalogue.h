// The asset catalogue: templates, materials, sprites, audio clips and render textures, each by
// address (a plain name, unique per kind), loaded from the "catalogue/" folder of the content
// roots on first request. Every load hands out a handle; handles are released by their holder.
//
// Folder layout under each root: catalogue/templates/<address>.json, catalogue/materials/
// <address>.json, catalogue/sprites/<address>.png (+ optional <address>.json with pivot and
// borders), catalogue/audio/<address>.ogg or .wav (an Ogg Vorbis file before a WAV file of the same
// name), catalogue/rendertextures/<address>.json.
//
// Sprite sheets: catalogue/sprites/<sheet>.png with <sheet>.sheet.json, {"sprites": {"<address>":
// [x, y, width, height], ...}} in pixels from the top left, gives each named rectangle of the
// sheet its own sprite address; all of them draw from the one texture of the sheet.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/assets/AsyncOp.h"

namespace eng {

class World;
class Template;
class Node;

enum class AssetKind { Template, Material, Sprite, AudioClip, RenderTexture, Count };
const char* AssetKindName(AssetKind k);

struct LoadHandle {
  uint64_t id = 0;
  AssetKind kind = AssetKind::Template;
  std::string address;
  bool valid() const { return id != 0; }
};

class AssetCatalogue {
 public:
  AssetCatalogue(World& world, std::vector<std::string> roots);
  ~AssetCatalogue();

  // Scans the content roots for addresses. The returned operation is complete when this returns.
  AsyncOp& InitializeAsync();
  bool initialized() const { return initialized_; }
  bool Has(AssetKind kind, const std::string& address) const;

  // Blocking loads by address; null when the address is unknown (one log line then). Each call
  // counts as one load and gives out a handle in `handle`.
  std::shared_ptr<const Template> LoadTemplate(const std::string& address, LoadHandle& handle);
  std::shared_ptr<Material> LoadMaterial(const std::string& address, LoadHandle& handle);
  std::shared_ptr<Sprite> LoadSprite(const std::string& address, LoadHandle& handle);
  std::shared_ptr<AudioClip> LoadAudioClip(const std::string& address, LoadHandle& handle);
  std::shared_ptr<RenderTexture> LoadRenderTexture(const std::string& address, LoadHandle& handle);
  void Release(const LoadHandle& handle);

  // Instantiates the template at `address`. With `trackHandle` the catalogue keeps the load's
  // handle and releases it when the catalogue goes away. A missing address fails the operation.
  AsyncOp& InstantiateAsync(const std::string& address, Node* parent, bool worldSpace, bool trackHandle);

  // Template lookup for nested templates, without counting a load or giving out a handle.
  std::shared_ptr<const Template> PeekTemplate(const std::string& address);
  // How many parsed templates somebody still holds (the ones a request now would not parse again).
  size_t cachedTemplates() const;

  int loadCount(AssetKind kind) const { return loads_[static_cast<int>(kind)]; }
  size_t liveHandles() const { return live_.size(); }

 private:
  std::string PathOf(AssetKind kind, const std::string& address) const;
  // Adds the sprites of a sheet description (a "*.sheet.json" file) to the index.
  void IndexSheet(const std::string& path);
  LoadHandle NewHandle(AssetKind kind, const std::string& address);

  World& world_;
  std::vector<std::string> roots_;
  bool initialized_ = false;
  std::map<std::string, std::string> index_[static_cast<int>(AssetKind::Count)];
  std::map<std::string, std::weak_ptr<const Template>> templates_;
  std::map<std::string, std::shared_ptr<Material>> materials_;
  std::map<std::string, std::shared_ptr<Sprite>> sprites_;
  struct SheetCell {
    std::string sheet;  // the sheet picture's address
    int x, y, w, h;
  };
  std::map<std::string, SheetCell> sheetCells_;
  std::map<std::string, std::shared_ptr<AudioClip>> clips_;
  std::map<std::string, std::shared_ptr<RenderTexture>> renderTextures_;
  int loads_[static_cast<int>(AssetKind::Count)] = {};
  uint64_t nextHandle_ = 1;
  std::map<uint64_t, LoadHandle> live_;
  std::vector<LoadHandle> tracked_;
  std::vector<std::unique_ptr<AsyncOp>> ops_;
};

// Built-in resources: files shipped with the game and read by path, outside the catalogue
// ("UI/<name>" templates and "Json/<name>" text files), from the "builtin/" folder of the roots.
class Resources {
 public:
  Resources(World& world, std::vector<std::string> roots) : world_(world), roots_(std::move(roots)) {}
  // The text of "builtin/<path>" (trying the extensions .json and .txt, then none); nullopt-like
  // empty pointer when absent.
  std::shared_ptr<const std::string> LoadText(const std::string& path);
  // The template at "builtin/<path>.json", or null when absent.
  std::shared_ptr<const Template> LoadTemplate(const std::string& path);
  // Whether "builtin/<path>.json" exists, without parsing it.
  bool HasTemplate(const std::string& path) const;
  // How many parsed templates somebody still holds.
  size_t cachedTemplates() const;
  // The names (without ".json") of the templates in "builtin/<folder>" of every content root,
  // sorted, each once.
  std::vector<std::string> TemplateNames(const std::string& folder) const;
  int requestCount() const { return requests_; }

 private:
  std::string FindFile(const std::string& path) const;
  World& world_;
  std::vector<std::string> roots_;
  std::map<std::string, std::weak_ptr<const Template>> templates_;
  int requests_ = 0;
};

// Reads a whole file; throws when it cannot be read.
std::string ReadFileText(const std::string& path);

}  // namespace eng
