// The character content: rigs, attachment points, material slots and animator states of the
// three animals, the outfit catalogue's assets, and the explosion effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <set>

#include "engine/anim/Animator.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "game/ConfigMgr.h"
#include "game/board/LevelConfig.h"
#include "game/characters/SkinConfig.h"
#include "support/TestWorld.h"

using namespace eng;
using namespace Varnok;
using testing_support::RunSeconds;
using testing_support::TestWorld;

namespace {

const char* kWeaponL = "Root_M/Spine1_M/Chest_M/Scapula_L/Shoulder_L/Elbow_L/Wrist_L/WeaponL_locator";
const char* kWeaponR = "Root_M/Spine1_M/Chest_M/Scapula_R/Shoulder_R/Elbow_R/Wrist_R/WeaponR_locator";
const char* kNeck = "Root_M/Spine1_M/Chest_M/Accessories_locator";
const char* kHead = "Root_M/Spine1_M/Chest_M/Neck_M/Head_M/Head_Accessories_locator";

struct Character {
  const char* path;
  const char* skinList;
};
const Character kCharacters[] = {{"Dog", "dog"}, {"Frog", "frog"}, {"Monkey", "monkey"}};

Node* Spawn(World& w, const std::string& address, Node* parent = nullptr) {
  LoadHandle h;
  auto t = w.catalogue().LoadTemplate(address, h);
  if (!t) return nullptr;
  Node* n = w.Instantiate(t.get(), parent);
  w.catalogue().Release(h);
  return n;
}

struct Bounds {
  Vec3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vec3 hi{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
  bool empty() const { return lo.x > hi.x; }
};

// World-space box around every active renderer below `n`.
Bounds WorldBounds(Node* n) {
  std::vector<MeshRenderer*> rs;
  n->GetComponentsInChildren(rs);
  Bounds b;
  for (auto* r : rs) {
    Mat4 m = r->node()->localToWorldMatrix();
    const Vec3 a = r->mesh()->boundsMin, c = r->mesh()->boundsMax;
    for (int i = 0; i < 8; ++i) {
      Vec3 p = m.MultiplyPoint({i & 1 ? c.x : a.x, i & 2 ? c.y : a.y, i & 4 ? c.z : a.z});
      b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y), std::min(b.lo.z, p.z)};
      b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y), std::max(b.hi.z, p.z)};
    }
  }
  return b;
}

// The lowest point of every active mesh below `n`, from its vertices.
float Lowest(Node* n) {
  std::vector<MeshRenderer*> rs;
  n->GetComponentsInChildren(rs);
  float low = std::numeric_limits<float>::max();
  for (auto* r : rs) {
    Mat4 m = r->node()->localToWorldMatrix();
    for (const Vec3& p : r->mesh()->positions) low = std::min(low, m.MultiplyPoint(p).y);
  }
  return low;
}

// Local transforms of every node below `n`, flattened, to see whether anything moved.
std::vector<float> Pose(Node* n) {
  std::vector<float> out;
  for (size_t i = 0; i < n->childCount(); ++i) {
    Node* c = n->GetChild(i);
    Vec3 p = c->localPosition(), s = c->localScale();
    Quat q = c->localRotation();
    out.insert(out.end(), {p.x, p.y, p.z, s.x, s.y, s.z, q.x, q.y, q.z, q.w});
    auto sub = Pose(c);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

float MaxDiff(const std::vector<float>& a, const std::vector<float>& b) {
  float d = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

class CharacterModelTest : public ::testing::Test {
 protected:
  CharacterModelTest() { ConfigMgr::InitConfigs(); }
  TestWorld w;
};

TEST_F(CharacterModelTest, EachAnimalHasItsRigSlotsAndDefaultMaterials) {
  for (const auto& c : kCharacters) {
    SCOPED_TRACE(c.path);
    Node* n = Spawn(*w, c.path);
    ASSERT_NE(n, nullptr);
    ASSERT_NE(n->GetComponent<Animator>(), nullptr);
    for (const char* p : {kWeaponL, kWeaponR, kNeck, kHead}) {
      Node* loc = n->Find(p);
      ASSERT_NE(loc, nullptr) << p;
      EXPECT_EQ(loc->childCount(), 0u) << p << ": attachment points hold nothing but the accessory";
    }
    auto* skin = n->Find("Mesh/Skin") ? n->Find("Mesh/Skin")->GetComponent<SkinGroup>() : nullptr;
    auto* face = n->Find("Mesh/Face") ? n->Find("Mesh/Face")->GetComponent<SkinGroup>() : nullptr;
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(face, nullptr);
    // The template's own materials are the catalogue's defaults (id 0).
    EXPECT_EQ(skin->sharedMaterial()->name, SkinConfig::GetItem(c.skinList, 0)->name);
    EXPECT_EQ(face->sharedMaterial()->name, SkinConfig::GetItem("face", 0)->name);
    EXPECT_GE(skin->Renderers().size(), 14u) << "body, head and the twelve parts of the limbs";
    EXPECT_GE(face->Renderers().size(), 3u);
    for (const char* state : {"Run", "Idle", "Victory", "Die1"}) EXPECT_TRUE(n->GetComponent<Animator>()->HasState(state)) << state;

    // Standing: soles on the ground, about half a unit tall, roughly centred on its origin.
    Bounds b = WorldBounds(n);
    EXPECT_NEAR(Lowest(n), 0.0f, 0.005f);
    EXPECT_GT(b.hi.y, 0.4f);
    EXPECT_LT(b.hi.y, 0.65f);
    EXPECT_LT(std::max(std::fabs(b.lo.x), std::fabs(b.hi.x)), 0.3f);
  }
}

TEST_F(CharacterModelTest, SwappingAMaterialSlotReskinsItsPartsOnly) {
  for (const auto& c : kCharacters) {
    SCOPED_TRACE(c.path);
    Node* n = Spawn(*w, c.path);
    ASSERT_NE(n, nullptr);
    Node* flag = Spawn(*w, AccessoryConfig::GetItem(EnumDressPart::weapon, 0)->name, n->Find(kWeaponR));
    Node* hat = Spawn(*w, "Crown", n->Find(kHead));
    ASSERT_TRUE(flag && hat);
    std::vector<MeshRenderer*> worn;
    flag->GetComponentsInChildren(worn, true);
    hat->GetComponentsInChildren(worn, true);
    std::vector<std::shared_ptr<Material>> wornBefore;
    for (auto* r : worn) wornBefore.push_back(r->sharedMaterial());

    auto* skin = n->Find("Mesh/Skin")->GetComponent<SkinGroup>();
    auto* face = n->Find("Mesh/Face")->GetComponent<SkinGroup>();
    const auto& skins = *SkinConfig::GetItems(std::string(c.skinList));
    const auto& faces = *SkinConfig::GetItems(std::string("face"));
    LoadHandle h;
    auto newSkin = w->catalogue().LoadMaterial(skins.back().name, h);
    auto newFace = w->catalogue().LoadMaterial(faces.back().name, h);
    skin->SetSharedMaterial(newSkin);
    face->SetSharedMaterial(newFace);
    for (auto* r : skin->Renderers()) EXPECT_EQ(r->sharedMaterial(), newSkin) << r->node()->name();
    for (auto* r : face->Renderers()) EXPECT_EQ(r->sharedMaterial(), newFace) << r->node()->name();
    // The two groups do not overlap, and what is worn keeps its own look.
    std::set<MeshRenderer*> skinSet;
    for (auto* r : skin->Renderers()) skinSet.insert(r);
    for (auto* r : face->Renderers()) EXPECT_EQ(skinSet.count(r), 0u) << r->node()->name();
    for (size_t i = 0; i < worn.size(); ++i) EXPECT_EQ(worn[i]->sharedMaterial(), wornBefore[i]) << worn[i]->node()->name();
  }
}

// Runs a state and checks the motion a player should see.
TEST_F(CharacterModelTest, TheFourStatesShowRunningBreathingJoyAndAFall) {
  for (const auto& c : kCharacters) {
    SCOPED_TRACE(c.path);
    Node* n = Spawn(*w, c.path);
    ASSERT_NE(n, nullptr);
    auto* anim = n->GetComponent<Animator>();
    Node* root = n->Find("Root_M");
    Node* hip = n->Find("Root_M/Hip_L");
    Node* head = n->Find("Root_M/Spine1_M/Chest_M/Neck_M/Head_M");
    Node* armR = n->Find("Root_M/Spine1_M/Chest_M/Scapula_R/Shoulder_R");
    EXPECT_EQ(anim->currentState(), "Idle");
    const Vec3 restRoot = root->localPosition();
    const auto rest = Pose(n);

    // Idle: the head looks to the side within a second or so, and the pose keeps changing.
    RunSeconds(*w, 1.0f);
    float turn = head->localEulerAngles().y;
    EXPECT_GT(std::min(turn, 360 - turn), 8.0f);
    EXPECT_GT(MaxDiff(Pose(n), rest), 0.01f);

    // Run: the left thigh swings both ways and the body bobs.
    anim->Play("Run");
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int f = 0; f < 30; ++f) {
      RunSeconds(*w, 1 / 60.f);
      float x = hip->localEulerAngles().x;
      if (x > 180) x -= 360;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, root->localPosition().y);
      maxY = std::max(maxY, root->localPosition().y);
    }
    EXPECT_GT(maxX - minX, 30.0f);
    EXPECT_GT(maxY - minY, 0.015f);
    EXPECT_TRUE(anim->isPlaying());

    // Victory: a jump well off the ground with the right arm thrown up.
    anim->Play("Victory");
    float peak = -1e9f, armUp = 0;
    for (int f = 0; f < 48; ++f) {
      RunSeconds(*w, 1 / 60.f);
      peak = std::max(peak, root->localPosition().y);
      armUp = std::max(armUp, armR->localEulerAngles().z);
    }
    EXPECT_GT(peak - restRoot.y, 0.1f);
    EXPECT_GT(armUp, 120.0f);

    // Die1: lies on its side, stops, and stays down.
    anim->Play("Die1");
    RunSeconds(*w, 1.5f);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_NEAR(root->localEulerAngles().z, 90.0f, 1.0f);
    Bounds lying = WorldBounds(n);
    EXPECT_LT(lying.hi.y, 0.35f);
    EXPECT_GT(Lowest(n), -0.01f);
    auto fallen = Pose(n);
    RunSeconds(*w, 1.0f);
    EXPECT_EQ(MaxDiff(Pose(n), fallen), 0.0f);

    // Back to idle after a fall: every bone the fall moved stands up again.
    anim->Play("Idle");
    RunSeconds(*w, 1 / 60.f);
    EXPECT_NEAR(root->localPosition().y, restRoot.y, 1e-3f);
    float z = root->localEulerAngles().z;
    EXPECT_LT(std::min(z, 360 - z), 0.5f);
    EXPECT_NEAR(Lowest(n), 0.0f, 0.01f);
  }
}

// Over each state, nothing of the body goes into the ground (a crouch, a landing, the fall), and
// running and standing keep coming back down to it.
TEST_F(CharacterModelTest, NoStatePushesTheBodyIntoTheGround) {
  for (const auto& c : kCharacters) {
    SCOPED_TRACE(c.path);
    Node* n = Spawn(*w, c.path);
    ASSERT_NE(n, nullptr);
    auto* anim = n->GetComponent<Animator>();
    for (const char* state : {"Run", "Idle", "Victory", "Die1"}) {
      SCOPED_TRACE(state);
      anim->Play(state);
      float low = std::numeric_limits<float>::max();
      for (int f = 0; f < 60; ++f) {
        RunSeconds(*w, 1 / 60.f);
        low = std::min(low, Lowest(n));
      }
      EXPECT_GT(low, -0.008f);
      if (std::string(state) == "Run" || std::string(state) == "Idle") {
        EXPECT_LT(low, 0.008f);
      }
    }
  }
}

size_t Triangles(Node* n) {
  std::vector<MeshRenderer*> rs;
  n->GetComponentsInChildren(rs, true);
  size_t t = 0;
  for (auto* r : rs) t += r->mesh()->indices.size() / 3;
  return t;
}

// The head and the body are each one closed surface, however they are split into painted parts
// (skin, muzzle, belly patch, nose): the parts' border vertices sit at exactly the same
// positions, and joined there every edge has two triangles.
// A crack along a painted border or a hole in a part shows up as an edge with one.
TEST_F(CharacterModelTest, EachAnimalIsClosedSurfacesOfAFewThousandTriangles) {
  for (const auto& c : kCharacters) {
    SCOPED_TRACE(c.path);
    Node* n = Spawn(*w, c.path);
    ASSERT_NE(n, nullptr);
    for (const char* part : {"Head", "Body"}) {
      SCOPED_TRACE(part);
      const std::string prefix = std::string(c.path) + part;
      std::vector<MeshRenderer*> rs;
      n->GetComponentsInChildren(rs, true);
      std::map<std::tuple<float, float, float>, uint32_t> ids;
      std::map<std::pair<uint32_t, uint32_t>, int> edges;
      int pieces = 0;
      for (auto* r : rs) {
        const Mesh* m = r->mesh();
        if (m->name.rfind(prefix, 0) != 0) continue;
        ++pieces;
        std::vector<uint32_t> id;
        for (const Vec3& p : m->positions) {
          auto key = std::make_tuple(p.x, p.y, p.z);
          id.push_back(ids.emplace(key, static_cast<uint32_t>(ids.size())).first->second);
        }
        for (size_t i = 0; i < m->indices.size(); i += 3) {
          uint32_t t[3] = {id[m->indices[i]], id[m->indices[i + 1]], id[m->indices[i + 2]]};
          if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;  // a sliver of no area
          for (int k = 0; k < 3; ++k) ++edges[{std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])}];
        }
      }
      EXPECT_GE(pieces, 2) << "a skin part and a painted one";
      int open = 0;
      for (auto& [e, count] : edges) open += count != 2;
      EXPECT_EQ(open, 0) << "of " << edges.size() << " edges";
    }
    // Dressed in the heaviest item of every slot (the hand items in both hands).
    size_t total = Triangles(n);
    for (auto part : {EnumDressPart::weapon, EnumDressPart::weapon, EnumDressPart::neck, EnumDressPart::head}) {
      size_t most = 0;
      for (const auto& item : *AccessoryConfig::GetItems(part)) {
        Node* worn = Spawn(*w, item.name);
        most = std::max(most, Triangles(worn));
        w->Destroy(worn);
      }
      total += most;
    }
    EXPECT_GT(total, 2000u);
    EXPECT_LT(total, 8000u);
  }
}

TEST_F(CharacterModelTest, EveryCatalogueItemNamesAnAssetThatInstantiates) {
  for (const char* list : {"dog", "frog", "monkey", "face"})
    for (const auto& item : *SkinConfig::GetItems(std::string(list)))
      EXPECT_TRUE(w->catalogue().Has(AssetKind::Material, item.name)) << list << ": " << item.name;
  for (auto part : {EnumDressPart::weapon, EnumDressPart::neck, EnumDressPart::head})
    for (const auto& item : *AccessoryConfig::GetItems(part)) {
      SCOPED_TRACE(item.name);
      Node* n = Spawn(*w, item.name);
      ASSERT_NE(n, nullptr);
      EXPECT_EQ(n->name(), item.name);
    }
  for (const char* other : {"Node", "Boom"}) EXPECT_NE(Spawn(*w, other), nullptr) << other;
}

// Hand items are both held and planted on flagged tiles, which turn them by (90, 0, 0).
TEST_F(CharacterModelTest, HandItemsStandUprightHeldAndPlanted) {
  Node* dog = Spawn(*w, "Dog");
  ASSERT_NE(dog, nullptr);
  Node* hand = dog->Find(kWeaponR);
  for (const auto& item : *AccessoryConfig::GetItems(EnumDressPart::weapon)) {
    SCOPED_TRACE(item.name);
    // Planted the way a flagged tile plants it: 1.5 above the tile's top, doubled, turned up.
    Node* planted = Spawn(*w, item.name);
    ASSERT_NE(planted, nullptr);
    planted->SetLocalPosition({0, 1.5f, 0});
    planted->SetLocalEulerAngles({90, 0, 0});
    planted->SetLocalScale({2, 2, 2});
    Bounds b = WorldBounds(planted);
    EXPECT_GT(b.hi.y, 0.6f);
    EXPECT_LT(b.hi.y, 1.0f);
    EXPECT_GT(b.lo.y, -0.12f) << "it stands on the tile";
    EXPECT_LT(b.lo.y, 0.12f) << "it stands on the tile, not above it";
    EXPECT_LT(std::max(b.hi.x - b.lo.x, b.hi.z - b.lo.z), b.hi.y - b.lo.y);

    Node* held = Spawn(*w, item.name, hand);
    Bounds hb = WorldBounds(held);
    Vec3 grip = held->Find("Model")->position();
    EXPECT_GT(hb.hi.y - grip.y, 0.28f) << "held items rise from the hand";
    EXPECT_GT(hb.lo.y, grip.y - 0.07f);
    w->Destroy(held);
  }
}

TEST_F(CharacterModelTest, BoomPlaysEachTimeItIsShownAndLeavesNothingBehind) {
  Node* boom = Spawn(*w, "Boom");
  ASSERT_NE(boom, nullptr);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    RunSeconds(*w, 0.25f);
    Bounds b = WorldBounds(boom);
    ASSERT_FALSE(b.empty());
    EXPECT_GT(b.hi.y - b.lo.y, 0.6f) << "a fireball bigger than a tile's half";
    RunSeconds(*w, 1.4f);
    EXPECT_TRUE(WorldBounds(boom).empty()) << "every piece hidden once it has played";
    // Returned to the pool and taken out again.
    boom->SetActive(false);
    boom->SetActive(true);
  }
}

}  // namespace
