/*
 * Checks that pooled objects are made from templates when the pool is empty, and are parked, reset
 * and handed out again oldest first. The fixture builds a world with its own small content folder
 * and instantiates "Map", whose pool node becomes the parent of pushed objects. Tests then pop and
 * push through the shared pool, comparing pointers to tell reuse from creation. Plain nodes and
 * data records go through the same cycle under a name given by the caller.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetCatalogue.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/core/AddrMgr.h"
#include "game/core/BaseObj.h"
#include "game/core/MapNode.h"
#include "game/core/ObjPool.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::TempDir;
using testing_support::TestWorld;
using testing_support::WorldOptions;

namespace {

class Pooled : public BaseObj {
 public:
  void Init() override { ++inits; }
  // Calls the base first, so counting adds to the normal reset instead of replacing it.
  void Reset() override {
    BaseObj::Reset();
    ++resets;
  }
  int inits = 0, resets = 0;
};

struct Record : BaseData {
  int value = 0;
};

// A world with the game's "Map" (for the pool node), an asset loader and one pooled template
// whose root is scaled and turned, so that a reset shows.
class PoolTest : public ::testing::Test {
 protected:
  // Written on the first call and then shared by the tests. The constructor calls this while
  // initialising the world, so the files exist before the world looks for them.
  static TempDir& Content() {
    static TempDir dir;
    static bool written = false;
    if (!written) {
      dir.Write("catalogue/templates/Crate.json",
                R"({"name":"Crate","scale":2,"rot":[0,45,0],"children":[{"name":"lid"}]})");
      // Only the built-in folder has a Badge, so popping one has to go past the catalogue.
      dir.Write("builtin/UI/Badge.json", R"({"name":"Badge"})");
      written = true;
    }
    return dir;
  }
  PoolTest() : w(WorldOptions{.extraRoots = {Content().path()}}) {
    w->CreateNode("Systems")->AddComponent<AddrMgr>();
    LoadHandleMap();
  }
  void LoadHandleMap() {
    // Has to precede the Instantiate below, which brings the map node to life.
    Varnok::MapNode::SetOpensLoadUI(false);  // only the container nodes are needed
    eng::LoadHandle h;
    w->Instantiate(w->catalogue().LoadTemplate("Map", h).get());
  }
  TestWorld w;
};

TEST_F(PoolTest, EmptyPoolMakesAResetObjectKeyedByItsPath) {
  auto& pool = ObjPool::Instance();
  Pooled* a = pool.PopItem<Pooled>("Crate");
  EXPECT_EQ(a->GetPath(), "Crate");
  EXPECT_EQ(a->GetName(), "crate");
  EXPECT_EQ(a->GetName(true), "Crate");
  EXPECT_EQ(a->inits, 1);
  EXPECT_EQ(a->resets, 1);
  // The template says scale 2 and a 45 degree turn, so 1 and 0 here prove that a new object is
  // reset before it is handed out.
  EXPECT_EQ(a->GetTransform()->localScale(), eng::Vec3(1, 1, 1));
  EXPECT_NEAR(a->GetTransform()->localEulerAngles().y, 0, 1e-3);
  pool.PushItem(a);
  EXPECT_FALSE(a->GetObject()->activeSelf());
  EXPECT_EQ(a->GetObject()->parent(), MapNode::instance()->ObjPool);
  Pooled* again = pool.PopItem<Pooled>("Crate");
  EXPECT_EQ(again, a);
  EXPECT_TRUE(again->GetObject()->activeInHierarchy());
  EXPECT_EQ(again->inits, 1);   // Init runs once per object
  EXPECT_EQ(again->resets, 2);  // the push reset it, the pop did not
}

TEST_F(PoolTest, FirstInFirstOutForNodesAndRecords) {
  auto& pool = ObjPool::Instance();
  Pooled* a = pool.PopItem<Pooled>("Crate");
  Pooled* b = pool.PopItem<Pooled>("Crate");
  pool.PushItem(a);
  pool.PushItem(b);
  // A stack would return b first; the queue returns a, which was pushed first.
  EXPECT_EQ(pool.PopItem<Pooled>("Crate"), a);
  EXPECT_EQ(pool.PopItem<Pooled>("Crate"), b);

  eng::Node* badge = pool.PopItem("Badge");  // plain node from the built-in UI fallback
  ASSERT_NE(badge, nullptr);
  pool.PushItem("Badge", badge);
  // A null push is ignored, so the count below is 1 and not 2.
  pool.PushItem("Badge", nullptr);
  EXPECT_EQ(pool.Count("Badge"), 1u);
  EXPECT_EQ(pool.PopItem("Badge"), badge);

  auto& data = DataMgr<Record>::Instance();
  Record* r1 = data.PopData("Rec");
  EXPECT_FALSE(data.HasList("Rec"));  // taking from a never-used name makes no list
  Record* r2 = data.PopData("Rec");
  EXPECT_NE(r1, r2);
  data.PushData("Rec", r1);
  data.PushData("Rec", r2);
  EXPECT_EQ(data.PopData("Rec"), r1);
  EXPECT_EQ(data.PopData("Rec"), r2);
  EXPECT_EQ(data.Count("Rec"), 0u);
}

// Both forms of PopItem throw for an unknown name instead of returning null.
TEST_F(PoolTest, MissingTemplateFailsLoudly) {
  EXPECT_THROW(ObjPool::Instance().PopItem<Pooled>("NoSuchThing"), std::runtime_error);
  EXPECT_THROW(ObjPool::Instance().PopItem("NoSuchThing"), std::runtime_error);
}

}  // namespace
