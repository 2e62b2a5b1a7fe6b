// Transforms, re-parenting, activation and find-by-tag.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/epsilon.hpp>
#include <glm/gtx/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Schema.h"
#include "engine/core/TypeRegistry.h"
#include "support/TestWorld.h"

namespace qf {
namespace {

void expectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f))) << a.x << "," << a.y << "," << a.z << " vs " << b.x << ","
                                                          << b.y << "," << b.z;
}

TEST(Transform, WorldPoseFollowsTheParentChain) {
  Scene s("t");
  GameObject& p = s.createObject("p");
  GameObject& c = s.createObject("c", &p);
  p.transform().setLocalPosition({1, 0, 0});
  p.transform().setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  p.transform().setLocalScale({2, 2, 2});
  c.transform().setLocalPosition({0, 0, 1});
  expectNear(c.transform().position(), {3, 0, 0});  // +z turned to +x, doubled
  expectNear(c.transform().forward(), {1, 0, 0});
  p.transform().setLocalPosition({0, 5, 0});  // a change of the parent reaches the cached child
  expectNear(c.transform().position(), {2, 5, 0});
  c.transform().translate({0, 0, 1});  // own frame: forward is world +x
  expectNear(c.transform().position(), {3, 5, 0});  // a direction, not scaled by the parent
}

TEST(Transform, ReparentKeepsTheWorldPose) {
  Scene s("t");
  GameObject& a = s.createObject("a");
  GameObject& b = s.createObject("b");
  GameObject& c = s.createObject("c", &a);
  a.transform().setLocalPosition({1, 2, 3});
  b.transform().setLocalPosition({-4, 0, 10});
  b.transform().setLocalRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1)));
  b.transform().setLocalScale({2, 1, 1});
  c.transform().setLocalPosition({0, 1, 0});
  const glm::vec3 before = c.transform().position();
  const glm::quat rotBefore = c.transform().rotation();
  c.transform().setParent(&b.transform());
  expectNear(c.transform().position(), before);
  EXPECT_NEAR(glm::dot(c.transform().rotation(), rotBefore), 1.0f, 1e-5f);
  EXPECT_EQ(c.parent(), &b);
  EXPECT_EQ(a.childCount(), 0u);
  c.transform().setParent(nullptr);
  expectNear(c.transform().position(), before);
  EXPECT_EQ(c.parent(), nullptr);
  // Without keeping the pose the local values stay.
  c.transform().setLocalPosition({0, 0, 0});
  c.transform().setParent(&a.transform(), false);
  expectNear(c.transform().position(), {1, 2, 3});
}

TEST(Transform, FindByPath) {
  Scene s("t");
  GameObject& canvas = s.createObject("Canvas");
  GameObject& panel = s.createObject("panelScore2", &canvas);
  EXPECT_EQ(s.find("Canvas/panelScore2"), &panel);
  EXPECT_EQ(s.find("Canvas/missing"), nullptr);
  EXPECT_EQ(canvas.transform().find("panelScore2"), &panel.transform());
}

TEST(Hierarchy, RemovingChildrenKeepsTheOrderOfTheRest) {
  test::TestWorld w;
  Ref<GameObject> parent;
  w.load([&](Scene& s) {
    GameObject& p = s.createObject("p");
    parent = p;
    for (int i = 0; i < 6; ++i) s.createObject(std::to_string(i), &p);
  });
  w.scene().destroy(parent->child(0));
  w.scene().destroy(parent->child(3));
  w.step();
  std::string names;
  for (GameObject& c : parent->children()) names += c.name();
  EXPECT_EQ(names, "1245");
  EXPECT_EQ(parent->child(2).name(), "4");
}

struct NameLogger : Behaviour {
  std::vector<std::string>* log = nullptr;
  void update() override { log->push_back(gameObject().name()); }
};

// A long-lived parent whose oldest children leave a few at a time while new ones join, as the
// track does: the child list, the tag list and the update list keep holes for a while and are
// compacted later, and through all of it every view of them must match a plain model.
TEST(Hierarchy, ListsWithHolesStayConsistentWhileChildrenComeAndGo) {
  std::vector<std::string> log;
  std::vector<std::string> model;  // live children, in order
  int made = 0;
  test::TestWorld w;
  Ref<GameObject> parent;
  auto add = [&](Scene& s) {
    GameObject& c = s.createObject("c" + std::to_string(made++), parent.get());
    c.setTag("T");
    c.addComponent<NameLogger>().log = &log;
    model.push_back(c.name());
  };
  w.load([&](Scene& s) {
    parent = s.createObject("p");
    for (int i = 0; i < 20; ++i) add(s);
  });
  w.step();
  for (int frame = 0; frame < 30; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    Scene& s = w.scene();
    // The two oldest and one from the middle leave; three join at the end.
    std::vector<std::string> leaving{model[0], model[1], model[model.size() / 2]};
    for (const std::string& name : leaving) s.destroy(*parent->childNamed(name));
    std::erase_if(model, [&](const std::string& n) { return std::find(leaving.begin(), leaving.end(), n) != leaving.end(); });
    for (int i = 0; i < 3; ++i) add(s);
    if (frame == 5) {
      parent->childNamed(model[2])->setTag("U");
      parent->childNamed(model[2])->setTag("T");
    }
    log.clear();
    w.step();
    EXPECT_EQ(log, model);  // newcomers start and update in the next frame

    std::vector<std::string> seen;
    for (GameObject& c : parent->children()) seen.push_back(c.name());
    EXPECT_EQ(seen, model);
    std::vector<std::string> tagged;
    for (GameObject* o : s.findAllWithTag("T")) tagged.push_back(o->name());
    EXPECT_EQ(tagged, model);
    ASSERT_EQ(parent->childCount(), model.size());
    for (std::size_t i = 0; i < model.size(); ++i) EXPECT_EQ(parent->child(i).name(), model[i]);
  }
}

TEST(Hierarchy, FindWithTagSkipsInactiveObjectsAndKeepsCreationOrder) {
  test::TestWorld w;
  w.load([](Scene&) {});
  Scene& s = w.scene();
  GameObject& hidden = s.createObject("hidden");
  hidden.setTag("Arrive");
  hidden.setActive(false);
  GameObject& holder = s.createObject("holder");
  GameObject& underInactive = s.createObject("under", &holder);
  underInactive.setTag("Arrive");
  holder.setActive(false);
  GameObject& visible = s.createObject("visible");
  visible.setTag("Arrive");
  EXPECT_EQ(s.findWithTag("Arrive"), &visible);
  holder.setActive(true);
  EXPECT_EQ(s.findWithTag("Arrive"), &underInactive);
  hidden.setActive(true);
  EXPECT_EQ(s.findWithTag("Arrive"), &hidden);
  EXPECT_EQ(s.findAllWithTag("Arrive"), (std::vector<GameObject*>{&hidden, &underInactive, &visible}));
  // A later re-tag slots in by creation order, not by the time of tagging.
  GameObject& newest = s.createObject("newest");
  newest.setTag("Arrive");
  hidden.setTag("Other");
  hidden.setTag("Arrive");
  EXPECT_EQ(s.findAllWithTag("Arrive").front(), &hidden);
  EXPECT_EQ(s.findWithTag("Nothing"), nullptr);
  // Untagging: the object reads as untagged and leaves every answer.
  hidden.setTag("");
  EXPECT_EQ(hidden.tag(), "");
  EXPECT_TRUE(hidden.compareTag(""));
  EXPECT_FALSE(hidden.compareTag("Arrive"));
  EXPECT_EQ(s.findAllWithTag("Arrive"), (std::vector<GameObject*>{&underInactive, &visible, &newest}));
  // A copy carries the original's tag into its own scene's lists.
  GameObject& copy = s.instantiate(visible);
  EXPECT_EQ(copy.tag(), "Arrive");
  EXPECT_EQ(s.findAllWithTag("Arrive").back(), &copy);
}

// Callers cache find-by-tag answers under (scene, tagEpoch): whatever changes an answer must
// move the epoch, and the epoch of a scene must never come back in a later scene.
TEST(Hierarchy, TagEpochMovesWithEveryChangeOfAFindByTagAnswer) {
  test::TestWorld w;
  w.load([](Scene&) {});
  Scene& s = w.scene();
  GameObject& holder = s.createObject("holder");
  GameObject& a = s.createObject("a", &holder);
  a.setTag("Painter");
  GameObject& b = s.createObject("b");
  b.setTag("Painter");
  GameObject& other = s.createObject("other");  // untagged
  GameObject& shelf = s.createObject("shelf");
  shelf.setActive(false);

  struct Step {
    const char* what;
    std::function<void()> act;
    bool mustMove;  // false: the answers stay, and the epoch should too
  };
  const std::vector<Step> steps = {
      {"untagged object switched off", [&] { other.setActive(false); }, false},
      {"tagged object moved", [&] { a.transform().setLocalPosition({0, 0, 5}); }, false},
      {"ancestor of the first switched off", [&] { holder.setActive(false); }, true},
      {"ancestor switched on again", [&] { holder.setActive(true); }, true},
      {"first one retagged", [&] { a.setTag("Player"); }, true},
      {"tagged back", [&] { a.setTag("Painter"); }, true},
      {"moved under an inactive parent", [&] { a.transform().setParent(&shelf.transform()); }, true},
      {"new tagged object", [&] { s.createObject("c").setTag("Painter"); }, true},
      {"destroyed and flushed", [&] { s.destroy(b); w.step(); }, true},
      {"a frame with nothing happening", [&] { w.step(); }, false},
  };
  for (const Step& st : steps) {
    const std::uint64_t before = s.tagEpoch();
    const std::vector<GameObject*> answers = s.findAllWithTag("Painter");
    st.act();
    if (st.mustMove) {
      EXPECT_NE(s.tagEpoch(), before) << st.what;
    } else {
      EXPECT_EQ(s.tagEpoch(), before) << st.what;
      EXPECT_EQ(s.findAllWithTag("Painter"), answers) << st.what;
    }
  }

  const std::uint64_t last = s.tagEpoch();
  w.load([](Scene& next) { next.createObject("x").setTag("Painter"); }, "Next");
  EXPECT_GT(w.scene().tagEpoch(), last) << "a later scene never shows an earlier epoch";
}

TEST(Hierarchy, ActivationPropagatesAndRespectsOwnSwitches) {
  Scene s("t");
  GameObject& a = s.createObject("a");
  GameObject& b = s.createObject("b", &a);
  GameObject& c = s.createObject("c", &b);
  c.setActive(false);
  a.setActive(false);
  EXPECT_FALSE(b.activeInHierarchy());
  EXPECT_TRUE(b.activeSelf());
  a.setActive(true);
  EXPECT_TRUE(b.activeInHierarchy());
  EXPECT_FALSE(c.activeInHierarchy());  // its own switch is still off
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

// A part that a behaviour looks for among its object's children when it wakes.
struct Part : Behaviour {
  static void describe(SchemaBuilder<Part>& /*s*/) {}
};
struct PartFinder : Behaviour {
  bool found = false;
  bool partActive = false;
  void awake() override {
    Part* p = gameObject().getComponentInChildren<Part>();
    found = p != nullptr;
    partActive = p && p->gameObject().activeInHierarchy();
  }
  static void describe(SchemaBuilder<PartFinder>& /*s*/) {}
};

// Designers expect a tree that comes alive (a copy, an activated subtree, a loaded scene) to be
// whole and active when its first awake() runs.
TEST(Hierarchy, ATreeIsWholeAndActiveBeforeItsFirstAwake) {
  TypeRegistry::global().add<Part>("HierarchyTestPart");
  TypeRegistry::global().add<PartFinder>("HierarchyTestPartFinder");
  test::TestWorld w;
  GameObject* original = nullptr;
  GameObject* late = nullptr;
  Scene& s = w.load([&](Scene& scene) {
    original = &scene.createObject("Gate");
    scene.createObject("Holder", original);
    scene.createObject("Label", &original->child(0)).addComponent<Part>();
    original->addComponent<PartFinder>();
    late = &scene.createObject("Late");
    late->setActive(false);
    scene.createObject("Label", late).addComponent<Part>();
    late->addComponent<PartFinder>();
  });
  EXPECT_TRUE(original->getComponent<PartFinder>()->found) << "a loaded scene";
  for (int i = 0; i < 2; ++i) {
    GameObject& copy = s.instantiate(*original);
    EXPECT_TRUE(copy.getComponent<PartFinder>()->found) << "copy " << i;
    EXPECT_TRUE(copy.getComponent<PartFinder>()->partActive) << "copy " << i;
  }
  late->setActive(true);
  EXPECT_TRUE(late->getComponent<PartFinder>()->found) << "a subtree activated later";
}

// An awake() that copies a template opens a copy and an activation pass inside the pass that
// is waking its own tree: both trees come out whole, woken and with their references remapped.
struct Pointer : Behaviour {
  Ref<GameObject> target;
  static void describe(SchemaBuilder<Pointer>& s) { s.field("target", &Pointer::target); }
};
struct Spawner : Behaviour {
  static inline const GameObject* piece = nullptr;
  GameObject* made = nullptr;
  void awake() override {
    made = &scene().instantiate(*piece, &gameObject());
    made->setActive(true);  // and a third pass, inside both
  }
  static void describe(SchemaBuilder<Spawner>& /*s*/) {}
};

TEST(Hierarchy, AnAwakeThatCopiesATemplateLeavesBothTreesWhole) {
  TypeRegistry::global().add<Part>("HierarchyTestPart");
  TypeRegistry::global().add<PartFinder>("HierarchyTestPartFinder");
  TypeRegistry::global().add<Pointer>("HierarchyTestPointer");
  TypeRegistry::global().add<Spawner>("HierarchyTestSpawner");
  test::TestWorld w;
  GameObject* piece = nullptr;
  GameObject* original = nullptr;
  Scene& s = w.load([&](Scene& scene) {
    piece = &scene.createObject("Piece");
    piece->setActive(false);  // a template: only its copies wake
    scene.createObject("Label", piece).addComponent<Part>();
    piece->addComponent<Pointer>().target = piece->child(0);
    piece->addComponent<PartFinder>();
    original = &scene.createObject("Host");
    original->setActive(false);
    original->addComponent<Spawner>();
    scene.createObject("After", original).addComponent<Part>();
    original->addComponent<PartFinder>();
  });
  Spawner::piece = piece;
  for (int i = 0; i < 2; ++i) {
    GameObject& host = s.instantiate(*original);
    host.setActive(true);
    const auto* spawner = host.getComponent<Spawner>();
    ASSERT_TRUE(spawner->made) << "copy " << i;
    const GameObject& made = *spawner->made;
    EXPECT_TRUE(made.activeInHierarchy()) << "copy " << i;
    EXPECT_TRUE(made.getComponent<PartFinder>()->found) << "copy " << i;
    EXPECT_EQ(made.getComponent<Pointer>()->target.get(), &made.child(0)) << "copy " << i;
    EXPECT_TRUE(host.getComponent<PartFinder>()->partActive) << "the outer pass went on, copy " << i;
    EXPECT_TRUE(host.child(0).getComponent<Part>()->awoken()) << "the outer pass went on, copy " << i;
  }
}

// A copy that throws half way (a behaviour's awake() fails) leaves the scene consistent: the
// failure is reported, the copy is whole, and the next copy works.
struct Fussy : Behaviour {
  static inline int failuresLeft = 0;
  void awake() override {
    if (failuresLeft > 0) {
      --failuresLeft;
      throw std::runtime_error("fussy");
    }
  }
  static void describe(SchemaBuilder<Fussy>& /*s*/) {}
};

TEST(Hierarchy, AnAwakeThatThrowsDuringACopyLeavesTheSceneUsable) {
  TypeRegistry::global().add<Fussy>("HierarchyTestFussy");
  TypeRegistry::global().add<PartFinder>("HierarchyTestPartFinder");
  TypeRegistry::global().add<Part>("HierarchyTestPart");
  test::TestWorld w;
  GameObject* original = nullptr;
  Scene& s = w.load([&](Scene& scene) {
    original = &scene.createObject("Original");
    original->addComponent<Fussy>();
    scene.createObject("Child", original).addComponent<Part>();
    original->addComponent<PartFinder>();
  });
  const std::size_t roots = s.rootObjects().size();
  Fussy::failuresLeft = 1;
  GameObject& broken = s.instantiate(*original);
  EXPECT_EQ(broken.childCount(), 1u);
  EXPECT_TRUE(broken.getComponent<PartFinder>()->found) << "the later behaviours still woke";
  GameObject& fine = s.instantiate(*original);
  EXPECT_TRUE(fine.getComponent<PartFinder>()->found);
  w.step();
  s.destroy(broken);
  w.step();
  EXPECT_EQ(s.rootObjects().size(), roots + 1);
}

// A component whose copy fails (out of memory, a resource that cannot be shared) throws out
// of instantiate(): what was made of the copy stays a well-formed part of the scene, and the
// next copy works.
struct Brittle : Behaviour {
  static inline bool failCopies = false;
  Brittle() = default;
  Brittle(const Brittle& other) : Behaviour(other) {
    if (failCopies) throw std::runtime_error("cannot copy");
  }
  static void describe(SchemaBuilder<Brittle>& /*s*/) {}
};

TEST(Hierarchy, ACopyThatThrowsLeavesTheSceneConsistent) {
  TypeRegistry::global().add<Brittle>("HierarchyTestBrittle");
  TypeRegistry::global().add<Part>("HierarchyTestPart");
  test::TestWorld w;
  GameObject* original = nullptr;
  Scene& s = w.load([&](Scene& scene) {
    original = &scene.createObject("Original");
    scene.createObject("First", original).addComponent<Part>();
    scene.createObject("Second", original).addComponent<Brittle>();
    scene.createObject("Third", original).addComponent<Part>();
  });
  const std::size_t roots = s.rootObjects().size();
  Brittle::failCopies = true;
  EXPECT_THROW(s.instantiate(*original), std::runtime_error);
  Brittle::failCopies = false;
  w.step();
  GameObject& copy = s.instantiate(*original);
  EXPECT_EQ(copy.childCount(), 3u);
  EXPECT_TRUE(copy.activeInHierarchy());
  EXPECT_NE(copy.child(1).getComponent<Brittle>(), nullptr);
  // Everything copied, whole or not, can be destroyed like any other object.
  for (const auto& o : s.rootObjects())
    if (o && o.get() != original && o->name() == "Original") s.destroy(*o);
  w.step();
  EXPECT_EQ(s.rootObjects().size(), roots);
}

}  // namespace
}  // namespace qf
