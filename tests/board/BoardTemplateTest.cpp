// The board content of the catalogue: every template parses, every board template has one tile
// at each "node/row<r>/col<c>" of its level, and the tile, number, marker, flag and selection
// templates hold what the board code looks for.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "game/Game.h"
#include "support/TestWorld.h"
#include "tools/levelcheck/LevelCheck.h"

namespace fs = std::filesystem;
using eng::NodeDesc;
using testing_support::TestWorld;

namespace {

// Looks at direct children only and returns the first with that name, or null. The pointer refers
// into `d` and is valid only as long as the template description lives.
const NodeDesc* Child(const NodeDesc& d, const std::string& name) {
  for (auto& c : d.children)
    if (c.name == name) return &c;
  return nullptr;
}

// Follows a path of names separated by slashes and returns null as soon as one part is missing.
// For "UIBlock/canFlag" the first pass takes "UIBlock" and moves start to 8, the second takes
// "canFlag", finds no further slash and stops.
const NodeDesc* FindPath(const NodeDesc& d, const std::string& path) {
  const NodeDesc* n = &d;
  size_t start = 0;
  while (n && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // A part "." stays on the same node, so an animation track can name the template's root.
    if (part != ".") n = Child(*n, part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return n;
}

// Counts on this one node, not on its children; callers that want the whole tree combine it with
// ForEachNode.
int CountComponents(const NodeDesc& d, const std::string& type) {
  int n = 0;
  for (auto& c : d.components) n += c.type == type;
  return n;
}

void ForEachNode(const NodeDesc& d, const std::function<void(const NodeDesc&)>& f) {
  f(d);
  for (auto& c : d.children) ForEachNode(c, f);
}

std::vector<std::string> CatalogueTemplates() {
  // A set, because the same template name can turn up under more than one asset root and should be
  // tested once. It also gives a sorted order.
  std::set<std::string> names;
  for (auto& root : Varnok::DefaultAssetRoots()) {
    fs::path dir = fs::path(root) / "catalogue" / "templates";
    // A root need not have a template folder; without this test the directory iterator would throw
    // on a missing one.
    if (!fs::is_directory(dir)) continue;
    for (auto& e : fs::recursive_directory_iterator(dir))
      if (e.path().extension() == ".json") names.insert(e.path().stem().string());
  }
  return {names.begin(), names.end()};
}

std::vector<levelcheck::Level> ShippedLevels() {
  std::vector<levelcheck::Level> levels;
  std::string error;
  // EXPECT is used because ASSERT cannot return from a function with a result. A failed parse is
  // reported here, and the calling test stops by itself if the list is empty.
  EXPECT_TRUE(levelcheck::ParseLevelInfo(
      eng::ReadFileText(std::string(FERNLOCK_ASSET_DIR) + "/builtin/Json/LevelInfo.json"), levels, error))
      << error;
  return levels;
}

}  // namespace

TEST(BoardTemplates, EveryCatalogueTemplateParsesAndNamesRealMeshesAndMaterials) {
  TestWorld w;
  auto names = CatalogueTemplates();
  // An empty list would let the loop below pass without having checked a single template.
  ASSERT_FALSE(names.empty());
  for (auto& name : names) {
    std::shared_ptr<const eng::Template> t;
    ASSERT_NO_THROW(t = w->catalogue().PeekTemplate(name)) << name;
    ASSERT_TRUE(t) << name;
    // Every node of the tree is visited, since a mesh or a burst may sit on a child at any depth.
    ForEachNode(t->root, [&](const NodeDesc& d) {
      for (auto& c : d.components) {
        // The fallback "box" stands for a burst that names no mesh, so that mesh has to exist too.
        if (c.type == "ParticleBurst") {
          // A burst's pieces take their mesh and looks from the same catalogue.
          EXPECT_NE(w->meshes().Get(c.fields.value("mesh", "box")), nullptr) << name << "/" << d.name;
          for (auto& m : c.fields.value("materials", std::vector<std::string>{}))
            EXPECT_TRUE(w->catalogue().Has(eng::AssetKind::Material, m)) << name << " throws " << m;
        }
        if (c.type != "MeshRenderer") continue;
        std::string mesh = c.fields.value("mesh", "box");
        EXPECT_NE(w->meshes().Get(mesh), nullptr) << name << "/" << d.name << " names the mesh " << mesh;
        std::string m = c.fields.value("material", "");
        // A renderer may leave its material out; only a name that is given must be in the
        // catalogue.
        EXPECT_TRUE(m.empty() || w->catalogue().Has(eng::AssetKind::Material, m)) << name << " uses " << m;
      }
    });
  }
}

// Compares each board template with the level table it belongs to. Sizes and names are asserted
// before they are used as indices, so a malformed template ends the test instead of reading past a
// list.
TEST(BoardTemplates, EachLevelHasExactlyOneTilePerCellWithTheLookOfItsKind) {
  TestWorld w;
  auto levels = ShippedLevels();
  ASSERT_FALSE(levels.empty());
  struct Board {
    std::string name;
    int rows, cols;
    const levelcheck::Level* level;
  };
  // The level pointers refer into `levels`, which must not change while the boards are in use.
  // Template names count from 1, so levels[0] belongs to "level1".
  std::vector<Board> boards;
  for (size_t i = 0; i < levels.size(); ++i)
    boards.push_back({"level" + std::to_string(i + 1), levels[i].rows, levels[i].cols, &levels[i]});
  boards.push_back({"Infinite", 30, 20, nullptr});  // 30 rows of 20 columns
  for (auto& b : boards) {
    auto t = w->catalogue().PeekTemplate(b.name);
    ASSERT_TRUE(t) << b.name;
    const NodeDesc* node = Child(t->root, "node");
    ASSERT_TRUE(node) << b.name;
    ASSERT_EQ(node->children.size(), static_cast<size_t>(b.rows)) << b.name;
    for (int r = 0; r < b.rows; ++r) {
      const NodeDesc& row = node->children[r];
      // The position in the list must match the name as well, so row r can be found either way.
      ASSERT_EQ(row.name, "row" + std::to_string(r)) << b.name;
      ASSERT_EQ(row.children.size(), static_cast<size_t>(b.cols)) << b.name << " row " << r;
      for (int c = 0; c < b.cols; ++c) {
        const NodeDesc& tile = row.children[c];
        std::string where = b.name + " row " + std::to_string(r) + " col " + std::to_string(c);
        ASSERT_EQ(tile.name, "col" + std::to_string(c)) << where;
        EXPECT_EQ(CountComponents(tile, "Block"), 1) << where;
        EXPECT_TRUE(FindPath(tile, "UIBlock/canFlag") && FindPath(tile, "UIBlock/walked")) << where;
        // Neighbouring tiles stand one unit apart, centred as the board centres plain tiles.
        EXPECT_FLOAT_EQ(tile.pos.x, c - b.cols * 0.5f) << where;
        // On a board of 10 rows the first row stands at z = -5 and the last at 4. Columns follow
        // the same rule along x.
        EXPECT_FLOAT_EQ(tile.pos.z, r - b.rows * 0.5f) << where;
        // The endless board has no level behind it, so none of its tiles may hold a rock in the
        // template.
        bool obstacle = b.level && b.level->at(r, c) == levelcheck::Obstacle;
        EXPECT_EQ(Child(tile, "Rock") != nullptr, obstacle) << where << ": an obstacle is a raised rock, nothing else is";
      }
    }
    // A level's goal line stands under an arch as wide as the board, with the confetti burst
    // that arrival fires; the endless board has no goal to arrive at.
    const NodeDesc* arch = Child(t->root, "GoalArch");
    // The arch must be there for a designed level and absent from the endless board, which then
    // skips the arch checks below.
    ASSERT_EQ(arch != nullptr, b.level != nullptr) << b.name;
    if (!arch) continue;
    // With 10 rows the last row is at z = 4 and the goal line one step on at 5, so the arch is
    // expected at 5.3.
    EXPECT_NEAR(arch->pos.z, b.rows * 0.5f + 0.3f, 1e-4) << b.name << ": on the goal line's far side";
    const NodeDesc *left = Child(*arch, "WeightL"), *right = Child(*arch, "WeightR");
    ASSERT_TRUE(left && right) << b.name;
    // With 6 columns the two weights have to be 5.7 apart.
    EXPECT_NEAR(right->pos.x - left->pos.x, b.cols - 0.3f, 1e-4) << b.name << ": the arch stands on the strip's ends";
    const NodeDesc* confetti = Child(*arch, "Confetti");
    ASSERT_TRUE(confetti) << b.name;
    EXPECT_EQ(CountComponents(*confetti, "ParticleBurst"), 1) << b.name;
  }
  // No board template is left over from a longer level table.
  EXPECT_FALSE(w->catalogue().Has(eng::AssetKind::Template, "level" + std::to_string(levels.size() + 1)));
}

TEST(BoardTemplates, NumbersMarkersFlagAndSelectionHoldWhatTheBoardUses) {
  TestWorld w;
  // Ten templates are needed because a tile's own bomb is counted with those of its eight
  // neighbours, which makes 9 the highest number.
  for (int n = 0; n <= 9; ++n) {
    auto t = w->catalogue().PeekTemplate(std::to_string(n));
    ASSERT_TRUE(t) << n;
    // The root itself draws nothing; the single renderer found below must therefore sit on a
    // child.
    EXPECT_EQ(CountComponents(t->root, "MeshRenderer"), 0) << n;
    // One decal lying on the tile, its material a picture of the digit.
    std::vector<std::string> materials;
    ForEachNode(t->root, [&](const NodeDesc& d) {
      for (auto& c : d.components)
        if (c.type == "MeshRenderer") {
          EXPECT_EQ(c.fields.value("mesh", ""), "plane") << n;
          materials.push_back(c.fields.value("material", ""));
        }
    });
    // Asserted before materials[0] is read. A second renderer anywhere in the tree would fail here
    // too.
    ASSERT_EQ(materials.size(), 1u) << n;
    eng::LoadHandle h;
    auto m = w->catalogue().LoadMaterial(materials[0], h);
    ASSERT_TRUE(m) << n;
    EXPECT_EQ(m->texture, "digit_" + std::to_string(n));
    EXPECT_TRUE(m->transparent);
    // The material was really loaded, not just peeked at, so its handle is given back before the
    // next digit.
    w->catalogue().Release(h);
  }
  for (const char* name : {"bomb", "Fishbone"}) {
    auto t = w->catalogue().PeekTemplate(name);
    ASSERT_TRUE(t) << name;
    int renderers = 0;
    // Sums the renderers of the whole tree, as the marker's parts may be spread over several
    // nodes.
    ForEachNode(t->root, [&](const NodeDesc& d) { renderers += CountComponents(d, "MeshRenderer"); });
    EXPECT_GE(renderers, 3) << name;
  }
  auto x = w->catalogue().PeekTemplate("Xuanze");
  ASSERT_TRUE(x);
  // The Animator has to be on the root and, since the next line reads components[0], the first
  // component there.
  ASSERT_EQ(CountComponents(x->root, "Animator"), 1);
  eng::Json states = x->root.components[0].fields.at("states");
  for (const char* state : {"select", "deselect"}) {
    ASSERT_TRUE(states.contains(state)) << state;
    // The fallback is true, so a state that leaves "loop" out fails: both states have to say false
    // explicitly.
    EXPECT_FALSE(states[state].value("loop", true)) << state << " plays once";
    for (eng::Json track : states[state].at("tracks")) {
      std::string path = track.at("path").get<std::string>();
      // Track paths start at the template's root. A renamed child would otherwise leave a track
      // pointing at nothing.
      EXPECT_TRUE(FindPath(x->root, path)) << state << " animates a missing node " << path;
      EXPECT_TRUE(std::set<std::string>({"position", "rotation", "scale", "active"})
                      .count(track.at("property").get<std::string>()));
    }
  }
}

// The other tests read only the descriptions; this one builds real nodes, which also shows that
// the components can be created from their fields.
TEST(BoardTemplates, TileAndMarkerTemplatesInstantiate) {
  TestWorld w;
  for (const char* name : {"Cube", "CubeSand", "CubeFlower", "CubeMoss", "CubeRock", "bomb", "Fishbone", "0", "8"}) {
    eng::LoadHandle h;
    auto t = w->catalogue().LoadTemplate(name, h);
    ASSERT_TRUE(t) << name;
    eng::Node* n = nullptr;
    ASSERT_NO_THROW(n = w->Instantiate(t.get())) << name;
    ASSERT_TRUE(n) << name;
    // rfind with position 0 is a prefix test, so the marker checks apply to the five tile
    // templates and not to "bomb", "Fishbone" or the digits.
    if (std::string(name).rfind("Cube", 0) == 0) {
      ASSERT_TRUE(n->Find("UIBlock/canFlag")) << name;
      ASSERT_TRUE(n->Find("UIBlock/walked")) << name;
      // Both markers must start hidden, or a new board would show every tile as flaggable and
      // walked.
      EXPECT_FALSE(n->Find("UIBlock/canFlag")->activeSelf()) << name;
      EXPECT_FALSE(n->Find("UIBlock/walked")->activeSelf()) << name;
      // The marker container is unscaled, so a bomb marker placed in it keeps its shape.
      EXPECT_FLOAT_EQ(n->Find("UIBlock")->localScale().y, 1.0f) << name;
    }
    w->catalogue().Release(h);
  }
}
