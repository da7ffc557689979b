/*
 * Checks the scene layer end to end: nodes built from JSON templates or by hand, the hooks their
 * components receive, lookup, transforms and reparenting. A probe component writes its hooks into
 * a journal held by the test's world, and the fixture reads that same journal, so whole hook
 * sequences can be compared with literal lists. The fixture registers the probe under the type
 * name that the templates use, which has to happen before one of them is instantiated. The last
 * test needs no world and checks only the rotation arithmetic.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "support/TestWorld.h"

using namespace eng;
using testing_support::TestWorld;
using testing_support::WorldOptions;

namespace {

// Records the order of its hooks into a shared journal.
struct Journal {
  std::vector<std::string> events;
};

// Update only counts and leaves the journal alone, so frames add no entry per tick and the last
// entry can still be a lifecycle hook.
class Probe : public Component {
 public:
  Probe() { SetTicking(true); }
  void Fields(FieldVisitor& v) override {
    v.Field("tag", tag);
    v.Field("count", count);
    v.Ref("target", target);
    v.RefList("others", others);
  }
  void Awake() override {
    // The target's name is written only when the pointer is set, so the entry itself shows whether
    // references were bound before this hook ran.
    log().push_back("awake " + tag + (target ? " target=" + target->name() : ""));
  }
  void OnEnable() override { log().push_back("enable " + tag); }
  void OnDisable() override { log().push_back("disable " + tag); }
  void Start() override { log().push_back("start " + tag); }
  void Update(float) override { ++ticks; }
  void OnDestroy() override { log().push_back("destroy " + tag); }
  std::vector<std::string>& log() { return world().Single<Journal>().events; }
  std::string tag;
  int count = 0;
  int ticks = 0;
  Node* target = nullptr;
  std::vector<Node*> others;
};

// The caller must hold the returned pointer while Instantiate uses the raw one; a temporary lasts
// to the end of its full expression, which is enough for the one-line cases below.
std::shared_ptr<Template> Parse(const std::string& json) {
  return Template::FromJson(nlohmann::json::parse(json), "t", "test", nullptr);
}

class SceneTest : public ::testing::Test {
 protected:
  SceneTest() : w(WorldOptions{.gameContent = false}) { w->registry().Register<Probe>("Probe"); }
  std::vector<std::string>& log() { return w->Single<Journal>().events; }
  TestWorld w;
};

// Node "a" carries no probe and so leaves no entry. Each node is woken and enabled before the next
// one is woken, rather than all being woken first.
TEST_F(SceneTest, InstantiationBindsFieldsAndRefsBeforeCreationHooksInTreeOrder) {
  auto t = Parse(R"({"name":"Root","components":[{"type":"Probe","tag":"root","count":3,"target":"a/b",
                    "others":[".","a"]}],
                    "children":[{"name":"a","children":[{"name":"b","components":[{"type":"Probe","tag":"b"}]}]},
                                {"name":"hidden","active":false,"components":[{"type":"Probe","tag":"h"}]}]})");
  Node* root = w->Instantiate(t.get());
  auto* p = root->GetComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->count, 3);
  EXPECT_EQ(p->target, root->Find("a/b"));
  ASSERT_EQ(p->others.size(), 2u);
  EXPECT_EQ(p->others[0], root);
  // The root's hook sees its resolved reference; the inactive node is not woken yet.
  EXPECT_EQ(log(), (std::vector<std::string>{"awake root target=b", "enable root", "awake b", "enable b"}));
  // Emptied so that the next comparison sees only what the activation causes.
  log().clear();
  root->Find("hidden")->SetActive(true);
  EXPECT_EQ(log(), (std::vector<std::string>{"awake h", "enable h"}));
}

TEST_F(SceneTest, FirstFrameHookThenTicksAndDeferredDestruction) {
  Node* n = w->CreateNode("n");
  auto* p = n->AddComponent<Probe>();
  // No template fills the fields here, so the tag is set by hand; the destroy hook reads it when
  // it runs.
  p->tag = "p";
  w->Frame(1 / 60.f);
  w->Frame(1 / 60.f);
  EXPECT_EQ(p->ticks, 2);
  n->SetActive(false);
  w->Frame(1 / 60.f);
  EXPECT_EQ(p->ticks, 2);  // inactive nodes do not tick
  w->Destroy(n);
  EXPECT_EQ(w->rootCount(), 1u);  // still there until the frame ends
  // This frame carries out the destruction, so the checks after it ask the world and its journal,
  // not n or p.
  w->Frame(1 / 60.f);
  EXPECT_EQ(w->rootCount(), 0u);
  EXPECT_EQ(log().back(), "destroy p");
}

// Each template has a single defect: an unregistered type, a misspelt field, a path to no node,
// text for a number. Parsing sits inside the expectation too, so either step may throw.
TEST_F(SceneTest, BadTemplatesFailLoudly) {
  EXPECT_THROW(w->Instantiate(nullptr), std::runtime_error);
  EXPECT_THROW(w->Instantiate(Parse(R"({"name":"x","components":[{"type":"Nope"}]})").get()), std::runtime_error);
  EXPECT_THROW(w->Instantiate(Parse(R"({"name":"x","components":[{"type":"Probe","tagg":"typo"}]})").get()),
               std::runtime_error);
  EXPECT_THROW(w->Instantiate(Parse(R"({"name":"x","components":[{"type":"Probe","target":"no/such"}]})").get()),
               std::runtime_error);
  EXPECT_THROW(w->Instantiate(Parse(R"({"name":"x","components":[{"type":"Probe","count":"three"}]})").get()),
               std::runtime_error);
  // An unknown base template already fails in parsing, without Instantiate.
  EXPECT_THROW(Parse(R"({"name":"x","template":"Missing"})"), std::runtime_error);
}

TEST_F(SceneTest, FindByPathAndActiveNodeByName) {
  Node* a = w->CreateNode("a");
  Node* b = w->CreateNode("b", a);
  Node* c = w->CreateNode("c", b);
  EXPECT_EQ(a->Find("b/c"), c);
  EXPECT_EQ(a->Find("b/x"), nullptr);
  EXPECT_EQ(w->FindActive("c"), c);
  // Switching off b makes c inactive in the hierarchy while c's own flag stays true.
  b->SetActive(false);
  EXPECT_EQ(a->Find("b/c"), c);       // paths find inactive nodes
  EXPECT_EQ(w->FindActive("c"), nullptr);  // by-name lookup only finds active ones
  EXPECT_FALSE(c->activeInHierarchy());
  EXPECT_TRUE(c->activeSelf());
}

TEST_F(SceneTest, TransformsComposeAndReparentingKeepsWorldPlacement) {
  Node* parent = w->CreateNode("p");
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalEulerAngles({0, 90, 0});
  parent->SetLocalScale({2, 2, 2});
  Node* child = w->CreateNode("c", parent);
  child->SetLocalPosition({0, 0, 1});
  Vec3 p = child->position();
  // +z turned 90 degrees about y points along +x, scaled by 2.
  EXPECT_NEAR(p.x, 12, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
  // Without a second argument the world placement is kept, so the old parent's scale of 2 and turn
  // of 90 degrees move into the child's local values.
  child->SetParent(nullptr);
  EXPECT_NEAR(child->position().x, 12, 1e-4);
  EXPECT_NEAR(child->localScale().x, 2, 1e-4);
  EXPECT_NEAR(child->eulerAngles().y, 90, 1e-3);
  Node* other = w->CreateNode("o");
  other->SetLocalPosition({1, 1, 1});
  // The child's local x is 12 since it was detached; kept under a parent at x = 1 with no turn or
  // scale, it gives 13.
  child->SetParent(other, false);
  EXPECT_NEAR(child->position().x, 13, 1e-4);  // kept its local values
}

// A node put under itself or under its own descendant would leave the scene: refused and said.
TEST_F(SceneTest, ReparentingIntoItsOwnSubtreeIsRefusedAndLogged) {
  Node* top = w->CreateNode("top");
  Node* mid = w->CreateNode("mid", top);
  Node* leaf = w->CreateNode("leaf", mid);
  // Covers both the node itself and a descendant two levels down.
  for (Node* under : {top, leaf}) {
    SCOPED_TRACE(under->name());
    // Made anew on each pass, so the count of one line covers a single refusal; it hides the
    // fixture's log() here.
    testing_support::LogCapture log;
    top->SetParent(under);
    EXPECT_EQ(top->parent(), nullptr);
    EXPECT_EQ(leaf->parent(), mid);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("SetParent: \"top\" cannot go under \"" + under->name() + "\""), std::string::npos)
        << log.lines()[0];
  }
}

TEST(MathTest, EulerRoundTripsInZxyOrder) {
  for (Vec3 e : {Vec3{10, 20, 30}, Vec3{0, 180, 0}, Vec3{45, 270, 5}, Vec3{300, 10, 350}}) {
    Quat q = Quat::Euler(e), r = Quat::Euler(q.ToEuler());
    // Compares what the rotations do to the three axes, not their angles, because one turn has
    // many angle triples: 300 degrees about x is also -60.
    for (Vec3 axis : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}})
      EXPECT_LT(((q * axis) - (r * axis)).Length(), 1e-4f) << e.x << "," << e.y << "," << e.z;
  }
  // Turning about y by 90 degrees takes +z to +x.
  Vec3 v = Quat::Euler({0, 90, 0}) * Vec3{0, 0, 1};
  EXPECT_NEAR(v.x, 1, 1e-5);
}

}  // namespace
