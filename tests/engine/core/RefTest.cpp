// Handles stay safe across destruction and scene reloads.
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "support/TestWorld.h"

namespace qf {
namespace {

// The lifetime tests fill Ref handles inside the callback given to TestWorld::load, destroy an
// object or reload the scene, and read the handles after step(), because both changes take effect
// only as the frame ends. The last test checks conversion and comparison on their own.
struct Probe : Behaviour {};

TEST(Ref, ReadsNullOnlyAfterTheFrameThatDestroyedIt) {
  test::TestWorld w;
  Ref<GameObject> obj;
  Ref<Probe> probe;
  w.load([&](Scene& s) {
    GameObject& o = s.createObject("target");
    obj = o;
    probe = o.addComponent<Probe>();
  });
  w.scene().destroy(*obj);
  // Destruction is deferred: still readable for the rest of the frame, but marked.
  ASSERT_TRUE(obj);
  EXPECT_TRUE(obj->isDestroying());
  w.step();
  EXPECT_FALSE(obj);
  EXPECT_FALSE(probe);
  EXPECT_EQ(obj.get(), nullptr);
  EXPECT_THROW((void)obj->name(), NullRefError);
}

TEST(Ref, ASlotReusedByANewObjectDoesNotReviveOldHandles) {
  test::TestWorld w;
  Ref<GameObject> old;
  w.load([&](Scene& s) { old = s.createObject("a"); });
  w.scene().destroy(*old);
  // The step has to come before the next createObject: it completes the deferred destruction,
  // without which "a" would still hold its slot.
  w.step();
  GameObject& fresh = w.scene().createObject("b");
  EXPECT_EQ(old.get(), nullptr);
  // A handle to the new object does resolve, so the null above comes from the old handle being
  // stale.
  EXPECT_NE(Ref<GameObject>(fresh).get(), nullptr);
}

TEST(Ref, EveryHandleOfASceneReadsNullAfterAReload) {
  test::TestWorld w;
  Ref<GameObject> parent, child;
  Ref<Probe> probe;
  auto build = [&](Scene& s) {
    GameObject& p = s.createObject("p");
    parent = p;
    child = s.createObject("c", &p);
    probe = p.addComponent<Probe>();
  };
  w.load(build, "Level");
  // The reload runs build again, which assigns parent, child and probe anew. These copies keep the
  // first scene's targets.
  Ref<GameObject> oldParent = parent, oldChild = child;
  Ref<Probe> oldProbe = probe;
  w.engine.scenes().load("Level");
  EXPECT_TRUE(oldParent);  // the reload happens at the end of the frame
  w.step();
  EXPECT_FALSE(oldParent);
  EXPECT_FALSE(oldChild);
  EXPECT_FALSE(oldProbe);
  EXPECT_TRUE(parent);  // the new scene's objects
  EXPECT_NE(parent, oldParent);
}

TEST(Ref, ConvertsToABaseTypeAndComparesByTarget) {
  test::TestWorld w;
  Ref<Probe> probe;
  w.load([&](Scene& s) { probe = s.createObject("o").addComponent<Probe>(); });
  Ref<Behaviour> asBase = probe;
  EXPECT_EQ(asBase.get(), probe.get());
  EXPECT_TRUE(Ref<Probe>() == nullptr);
}

}  // namespace
}  // namespace qf
