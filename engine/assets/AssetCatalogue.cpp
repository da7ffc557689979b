/*
 * Finds content files under a list of root folders and turns them into templates, materials,
 * sprites, audio clips and render textures on demand. InitializeAsync must run first: it fills the
 * index from address to path that the catalogue's Load methods look in. Templates are cached
 * weakly and parsed again once nobody holds them, while the other kinds stay cached as shared
 * objects. Resources serves the built-in folders in a similar way, but probes the disk instead of
 * an index, and its nested templates fall back to the catalogue. A missing asset gives null; a
 * malformed one throws with its path or address in the message.
 */
#include "engine/assets/AssetCatalogue.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/image/Image.h"
#include "engine/scene/Template.h"
#include "engine/sound/Vorbis.h"
#include "engine/sound/Wav.h"

namespace fs = std::filesystem;

namespace eng {

const char* AssetKindName(AssetKind k) {
  switch (k) {
    case AssetKind::Template: return "template";
    case AssetKind::Material: return "material";
    case AssetKind::Sprite: return "sprite";
    case AssetKind::AudioClip: return "audio clip";
    case AssetKind::RenderTexture: return "render texture";
    default: return "asset";
  }
}

std::string ReadFileText(const std::string& path) {
  // One read into a text of the file's size: no stream buffers copied into each other.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) throw std::runtime_error("cannot read " + path);
  std::string text;
  // If the file cannot seek, the text stays empty here and the loop below reads everything.
  if (std::fseek(f.get(), 0, SEEK_END) == 0) {
    long size = std::ftell(f.get());
    if (size > 0) text.resize(static_cast<size_t>(size));
    std::rewind(f.get());
  }
  size_t got = std::fread(text.data(), 1, text.size(), f.get());
  // Cuts the zero-filled tail when fewer bytes arrived than the size promised.
  text.resize(got);
  // A file that grew meanwhile, or one that tells no size (a pipe), is read on to its end.
  char more[4096];
  for (size_t n; (n = std::fread(more, 1, sizeof more, f.get())) > 0;) text.append(more, n);
  if (std::ferror(f.get())) throw std::runtime_error("cannot read " + path);
  return text;
}

namespace {

struct KindFolder {
  AssetKind kind;
  const char* folder;
  const char* ext;
};
// Order matters: the index keeps the first file found for an address. The roots are the outer loop
// of the scan, so a WAV in an earlier root still beats an Ogg file in a later one.
constexpr KindFolder kFolders[] = {
    {AssetKind::Template, "templates", ".json"},
    {AssetKind::Material, "materials", ".json"},
    {AssetKind::Sprite, "sprites", ".png"},
    {AssetKind::AudioClip, "audio", ".ogg"},  // compressed, streamed; before a WAV of the same name
    {AssetKind::AudioClip, "audio", ".wav"},
    {AssetKind::RenderTexture, "rendertextures", ".json"},
};

// A content file, parsed into the compact form (which a template keeps).
std::shared_ptr<const JsonDoc> ParseJsonFile(const std::string& path) {
  // Parse errors know only a position in the text, so the path is put in front. A failed read
  // already names its path and passes through.
  try {
    return JsonDoc::Parse(ReadFileText(path));
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

// Three numbers give an opaque colour, with alpha 1.
Color ReadColor(Json j) {
  auto v = j.get<std::vector<float>>();
  if (v.size() != 3 && v.size() != 4) throw std::runtime_error("a colour is [r, g, b] or [r, g, b, a]");
  return {v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f};
}

Vec2 ReadVec2(Json j) {
  auto v = j.get<std::vector<float>>();
  if (v.size() != 2) throw std::runtime_error("expected [x, y]");
  return {v[0], v[1]};
}

// The templates of a cache that somebody still holds.
size_t LiveCount(const std::map<std::string, std::weak_ptr<const Template>>& cache) {
  // Expired entries stay in the map until their address is loaded again, so the map's size would
  // count too many.
  size_t n = 0;
  for (const auto& [k, t] : cache) n += t.expired() ? 0 : 1;
  return n;
}

}  // namespace

AssetCatalogue::AssetCatalogue(World& world, std::vector<std::string> roots)
    : world_(world), roots_(std::move(roots)) {}

AssetCatalogue::~AssetCatalogue() {
  for (auto& h : tracked_) Release(h);
  tracked_.clear();
}

// Takes in a sprite sheet: "icons.sheet.json" needs "icons.png" beside it, and each name under
// "sprites" becomes an address that leads to that picture. The rectangle goes into sheetCells_ for
// LoadSprite to use. Files without the suffix are ignored, so the scan can pass in everything it
// meets.
void AssetCatalogue::IndexSheet(const std::string& path) {
  static const std::string kSuffix = ".sheet.json";
  if (path.size() <= kSuffix.size() || path.compare(path.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) return;
  std::string picture = path.substr(0, path.size() - kSuffix.size()) + ".png";
  if (!fs::exists(picture)) throw std::runtime_error("sprite sheet " + path + ": no picture " + picture);
  std::string sheet = fs::path(picture).stem().string();
  auto doc = ParseJsonFile(path);
  try {
    for (auto [key, r] : doc->root().at("sprites").items()) {
      std::string address(key);
      auto v = r.get<std::vector<int>>();
      // Only the form and a positive size are checked here. Whether the rectangle fits the picture
      // is checked in LoadSprite, where the picture's size is known.
      if (v.size() != 4 || v[2] <= 0 || v[3] <= 0) throw std::runtime_error(address + ": expected [x, y, width, height]");
      auto& idx = index_[static_cast<int>(AssetKind::Sprite)];
      if (idx.count(address)) continue;  // an earlier root or a picture of its own wins
      idx[address] = picture;
      sheetCells_[address] = {sheet, v[0], v[1], v[2], v[3]};
    }
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error("sprite sheet " + path + ": " + e.what());
  }
}

// Rebuilds the index from the disk. The scan is finished before this returns, so the operation
// handed back is already complete. Assets cached earlier are kept and still win over a changed
// index.
AsyncOp& AssetCatalogue::InitializeAsync() {
  for (auto& idx : index_) idx.clear();
  sheetCells_.clear();
  for (const auto& root : roots_) {
    for (const auto& kf : kFolders) {
      fs::path dir = fs::path(root) / "catalogue" / kf.folder;
      // With an error code, a kind's missing folder is skipped instead of throwing.
      std::error_code ec;
      if (!fs::is_directory(dir, ec)) continue;
      for (auto& entry : fs::recursive_directory_iterator(dir, ec)) {
        // Comes before the extension test, because a sheet is a .json file and the test below lets
        // only .png through for sprites.
        if (kf.kind == AssetKind::Sprite && entry.is_regular_file()) IndexSheet(entry.path().string());
        if (!entry.is_regular_file() || entry.path().extension() != kf.ext) continue;
        // Subfolders are not part of the address: audio/ui/click.ogg is simply "click", so names
        // must be unique within a kind.
        std::string address = entry.path().stem().string();
        auto& idx = index_[static_cast<int>(kf.kind)];
        if (idx.count(address)) continue;  // an earlier root wins
        idx[address] = entry.path().string();
      }
    }
  }
  initialized_ = true;
  // Each operation has its own allocation, so the reference returned stays valid when the list
  // grows.
  ops_.push_back(std::make_unique<AsyncOp>());
  ops_.back()->Complete(true);
  return *ops_.back();
}

bool AssetCatalogue::Has(AssetKind kind, const std::string& address) const {
  return index_[static_cast<int>(kind)].count(address) != 0;
}

// An unknown address gives an empty string, which the callers take as "not found".
std::string AssetCatalogue::PathOf(AssetKind kind, const std::string& address) const {
  auto& idx = index_[static_cast<int>(kind)];
  auto it = idx.find(address);
  return it == idx.end() ? std::string() : it->second;
}

// Counts every request of the kind, including those answered from a cache and those that find
// nothing.
LoadHandle AssetCatalogue::NewHandle(AssetKind kind, const std::string& address) {
  ++loads_[static_cast<int>(kind)];
  LoadHandle h{nextHandle_++, kind, address};
  live_[h.id] = h;
  return h;
}

// Only forgets the handle; cached assets stay. Releasing the same handle twice is harmless, since
// the second erase finds nothing.
void AssetCatalogue::Release(const LoadHandle& handle) {
  if (handle.valid()) live_.erase(handle.id);
}

// Gets a template without making a handle or counting a load. An entry that has expired falls
// through to be parsed again and replaced. Nested templates are resolved by calling back into this
// method, so they share the cache.
std::shared_ptr<const Template> AssetCatalogue::PeekTemplate(const std::string& address) {
  if (auto it = templates_.find(address); it != templates_.end())
    if (auto held = it->second.lock()) return held;
  std::string path = PathOf(AssetKind::Template, address);
  if (path.empty()) return nullptr;
  std::shared_ptr<const Template> t = Template::FromDoc(ParseJsonFile(path), address, path,
                                                         [this](const std::string& a) { return PeekTemplate(a); });
  templates_[address] = t;
  return t;
}

size_t AssetCatalogue::cachedTemplates() const { return LiveCount(templates_); }

std::shared_ptr<const Template> AssetCatalogue::LoadTemplate(const std::string& address, LoadHandle& handle) {
  // Made before the lookup, so the caller gets a handle to release even when the template is
  // missing.
  handle = NewHandle(AssetKind::Template, address);
  auto t = PeekTemplate(address);
  if (!t) Log("no template at address ", address);
  return t;
}

// Everyone who loads an address gets the same Material object, so a change made through one
// pointer is seen by all.
std::shared_ptr<Material> AssetCatalogue::LoadMaterial(const std::string& address, LoadHandle& handle) {
  handle = NewHandle(AssetKind::Material, address);
  if (auto it = materials_.find(address); it != materials_.end()) return it->second;
  std::string path = PathOf(AssetKind::Material, address);
  if (path.empty()) {
    Log("no material at address ", address);
    return nullptr;
  }
  auto doc = ParseJsonFile(path);
  Json j = doc->root();
  auto m = std::make_shared<Material>();
  m->name = address;
  // Each key is optional and leaves the material's default when absent. The catch is wide because
  // ReadColor and ReadVec2 throw runtime errors besides the JSON ones.
  try {
    if (j.contains("shader")) m->shader = j["shader"].get<std::string>();
    if (j.contains("color")) m->color = ReadColor(j["color"]);
    if (j.contains("emission")) m->emission = ReadColor(j["emission"]);
    if (j.contains("texture")) m->texture = j["texture"].get<std::string>();
    if (j.contains("offset")) m->textureOffset = ReadVec2(j["offset"]);
    if (j.contains("tiling")) m->textureScale = ReadVec2(j["tiling"]);
    if (j.contains("transparent")) m->transparent = j["transparent"].get<bool>();
  } catch (const std::exception& e) {
    throw std::runtime_error("material " + path + ": " + e.what());
  }
  materials_[address] = m;
  return m;
}

std::shared_ptr<Sprite> AssetCatalogue::LoadSprite(const std::string& address, LoadHandle& handle) {
  handle = NewHandle(AssetKind::Sprite, address);
  if (auto it = sprites_.find(address); it != sprites_.end()) return it->second;
  std::string path = PathOf(AssetKind::Sprite, address);
  if (path.empty()) {
    Log("no sprite at address ", address);
    return nullptr;
  }
  auto s = std::make_shared<Sprite>();
  s->name = address;
  s->file = path;
  // A picture of its own is its own texture. For a cell of a sheet this is replaced below by the
  // sheet's name, which all its cells share.
  s->texture = address;
  std::string why;
  if (!ReadImageSize(path, s->width, s->height, why)) throw std::runtime_error("sprite " + path + ": not a PNG image");
  if (auto cell = sheetCells_.find(address); cell != sheetCells_.end()) {
    const SheetCell& c = cell->second;
    // The size read above is the whole picture's, so this compares the cell with the sheet.
    if (c.x < 0 || c.y < 0 || c.x + c.w > s->width || c.y + c.h > s->height)
      throw std::runtime_error("sprite " + address + ": its rectangle lies outside the sheet " + path);
    // Cells count y from the top and uv counts from the bottom, in the order left, bottom, right,
    // top. In a 256 x 128 sheet the cell [64, 32, 32, 16] gives 0.25, 1 - 48/128 = 0.625, 96/256 =
    // 0.375 and 1 - 32/128 = 0.75.
    float W = static_cast<float>(s->width), H = static_cast<float>(s->height);
    s->texture = c.sheet;
    s->uv[0] = static_cast<float>(c.x) / W;
    s->uv[1] = 1 - static_cast<float>(c.y + c.h) / H;
    s->uv[2] = static_cast<float>(c.x + c.w) / W;
    s->uv[3] = 1 - static_cast<float>(c.y) / H;
    // From here on the sprite's size is that of its cell, not of the sheet.
    s->width = c.w;
    s->height = c.h;
    // Returns before the settings file is looked for, so a cell keeps the default pivot and
    // border.
    sprites_[address] = s;
    return s;
  }
  // Optional settings lie beside the picture under the same name: coin.png has coin.json.
  fs::path meta = fs::path(path).replace_extension(".json");
  if (fs::exists(meta)) {
    auto doc = ParseJsonFile(meta.string());
    Json j = doc->root();
    if (j.contains("pivot")) s->pivot = ReadVec2(j["pivot"]);
    if (j.contains("border")) {
      auto b = j["border"].get<std::vector<float>>();
      // A list shorter than four sets only the first sides, and further numbers are ignored.
      for (size_t i = 0; i < 4 && i < b.size(); ++i) s->border[i] = b[i];
    }
  }
  sprites_[address] = s;
  return s;
}

// Reads only the format and length. The clip keeps its file's path and no samples.
std::shared_ptr<AudioClip> AssetCatalogue::LoadAudioClip(const std::string& address, LoadHandle& handle) {
  handle = NewHandle(AssetKind::AudioClip, address);
  if (auto it = clips_.find(address); it != clips_.end()) return it->second;
  std::string path = PathOf(AssetKind::AudioClip, address);
  if (path.empty()) {
    Log("no audio clip at address ", address);
    return nullptr;
  }
  auto c = std::make_shared<AudioClip>();
  c->name = address;
  c->file = path;
  if (IsVorbisFile(path)) {
    VorbisStream v;
    std::string error;
    if (!v.Open(path, error)) throw std::runtime_error("audio clip " + error);
    c->sampleRate = v.sampleRate();
    c->channels = v.channels();
    c->length = v.seconds();
  } else {
    WavFormat f;
    std::string error;
    // A rate or channel count of zero or less is refused before the length is worked out.
    if (!ReadWavFormat(path, f, error) || f.sampleRate <= 0 || f.channels <= 0)
      throw std::runtime_error("audio clip " + path + ": not a PCM WAV file");
    c->sampleRate = f.sampleRate;
    c->channels = f.channels;
    c->length = f.seconds();
  }
  clips_[address] = c;
  return c;
}

std::shared_ptr<RenderTexture> AssetCatalogue::LoadRenderTexture(const std::string& address, LoadHandle& handle) {
  handle = NewHandle(AssetKind::RenderTexture, address);
  if (auto it = renderTextures_.find(address); it != renderTextures_.end()) return it->second;
  std::string path = PathOf(AssetKind::RenderTexture, address);
  if (path.empty()) {
    Log("no render texture at address ", address);
    return nullptr;
  }
  auto doc = ParseJsonFile(path);
  Json j = doc->root();
  auto r = std::make_shared<RenderTexture>();
  r->name = address;
  // A side that is not given is 512.
  r->width = j.value("width", 512);
  r->height = j.value("height", 512);
  renderTextures_[address] = r;
  return r;
}

// Loads and builds within the call, so the operation is already complete when returned: with the
// new node, or as failed if the address is unknown. A malformed template throws instead.
AsyncOp& AssetCatalogue::InstantiateAsync(const std::string& address, Node* parent, bool worldSpace,
                                          bool trackHandle) {
  ops_.push_back(std::make_unique<AsyncOp>());
  AsyncOp& op = *ops_.back();
  LoadHandle h;
  auto t = LoadTemplate(address, h);
  // Done before the test for a missing template, since a failed load has a live handle too. The
  // destructor releases the handles still kept here.
  if (trackHandle)
    tracked_.push_back(h);
  if (!t) {
    op.Complete(false);
    return op;
  }
  // The raw pointer is good for this call because t holds the template; the cache alone would not
  // keep it alive.
  Node* n = world_.Instantiate(t.get(), parent, worldSpace);
  op.Complete(true, n);
  return op;
}

// ---- built-in resources ----

std::string Resources::FindFile(const std::string& path) const {
  // Earlier roots win, and within a root .json comes before .txt and the bare path. The extension
  // is appended, not replaced, so "level.1" is tried as "level.1.json".
  for (const auto& root : roots_) {
    fs::path base = fs::path(root) / "builtin" / path;
    for (const char* ext : {".json", ".txt", ""}) {
      fs::path p = base;
      p += ext;
      std::error_code ec;
      if (fs::is_regular_file(p, ec)) return p.string();
    }
  }
  return {};
}

std::vector<std::string> Resources::TemplateNames(const std::string& folder) const {
  // The set drops names found in several roots and returns the rest sorted. Subfolders are not
  // searched, and a root without the folder adds nothing.
  std::set<std::string> names;
  for (const auto& root : roots_) {
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(fs::path(root) / "builtin" / folder, ec))
      if (entry.is_regular_file(ec) && entry.path().extension() == ".json") names.insert(entry.path().stem().string());
  }
  return {names.begin(), names.end()};
}

// Texts are not cached: each call reads the file again.
std::shared_ptr<const std::string> Resources::LoadText(const std::string& path) {
  ++requests_;
  std::string file = FindFile(path);
  if (file.empty()) return nullptr;
  return std::make_shared<const std::string>(ReadFileText(file));
}

bool Resources::HasTemplate(const std::string& path) const { return !FindFile(path).empty(); }

size_t Resources::cachedTemplates() const { return LiveCount(templates_); }

// Cached weakly under the full path, so equal names in two folders stay apart. Nested built-in
// templates come back through here and are counted as requests too.
std::shared_ptr<const Template> Resources::LoadTemplate(const std::string& path) {
  ++requests_;
  if (auto it = templates_.find(path); it != templates_.end())
    if (auto held = it->second.lock()) return held;
  std::string file = FindFile(path);
  if (file.empty()) return nullptr;
  // Splits "ui/Panel" into the folder "ui/" and the address "Panel". Without a slash, rfind gives
  // npos, adding 1 wraps it to 0, and the folder is empty.
  std::string folder = path.substr(0, path.rfind('/') + 1);
  std::string address = path.substr(folder.size());
  std::shared_ptr<const Template> t = Template::FromDoc(ParseJsonFile(file), address, file, [this, folder](const std::string& a) {
    // Nested templates: the same built-in folder first, then the catalogue.
    std::string f = FindFile(folder + a);
    if (!f.empty()) return LoadTemplate(folder + a);
    return world_.catalogue().PeekTemplate(a);
  });
  templates_[path] = t;
  return t;
}

}  // namespace eng
