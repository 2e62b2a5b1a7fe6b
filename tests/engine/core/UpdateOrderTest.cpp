// Updates run in creation order, also for behaviours whose object was first activated long after
// it was made (they join the update list when they start, in their place). Behaviours that do not
// override one of the per-frame hooks drop out of that pass without disturbing the others.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "support/TestWorld.h"

namespace qf {
namespace {

struct Counter : Behaviour {
  std::vector<std::string>* log = nullptr;
  std::string id;
  void update() override { log->push_back(id); }
  void lateUpdate() override { log->push_back(id + "'"); }
};

TEST(UpdateOrder, LateActivatedBehavioursTakeTheirCreationPlace) {
  std::vector<std::string> log;
  test::TestWorld w;
  GameObject* sleeper = nullptr;
  GameObject* third = nullptr;
  w.load([&](Scene& s) {
    auto add = [&](GameObject& o, std::string id) {
      Counter& c = o.addComponent<Counter>();
      c.log = &log;
      c.id = std::move(id);
    };
    add(s.createObject("a"), "a");
    sleeper = &s.createObject("b");
    sleeper->setActive(false);
    add(*sleeper, "b");
    third = &s.createObject("c");
    add(*third, "c");
  });
  w.step();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "a'", "c'"}));

  log.clear();
  sleeper->setActive(true);
  w.step();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "a'", "b'", "c'"}));

  // Destroyed ones leave the list; a new one joins at the end.
  log.clear();
  w.scene().destroy(*sleeper);
  w.step();
  Counter& d = w.scene().createObject("d").addComponent<Counter>();
  d.log = &log;
  d.id = "d";
  log.clear();
  w.step();
  sleeper = &w.scene().createObject("late");
  sleeper->setActive(false);
  Counter& e = sleeper->addComponent<Counter>();
  e.log = &log;
  e.id = "e";
  third->setActive(false);
  w.step();
  third->setActive(true);  // started before: it keeps its place
  sleeper->setActive(true);
  log.clear();
  w.step();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "d", "e", "a'", "c'", "d'", "e'"}));
}

struct UpdateOnly : Behaviour {
  std::vector<std::string>* log = nullptr;
  std::string id;
  void update() override { log->push_back(id); }
};

struct LateOnly : Behaviour {
  std::vector<std::string>* log = nullptr;
  std::string id;
  void lateUpdate() override { log->push_back(id + "'"); }
};

struct Neither : Behaviour {};

// Behaviours with one hook, the other or none, mixed: each gets exactly its own hooks in
// creation order, frame after frame, also after being disabled and enabled again and after
// others around them left.
TEST(UpdateOrder, EachPassCallsOnlyTheBehavioursThatHaveIt) {
  std::vector<std::string> log;
  test::TestWorld w;
  Behaviour* paused = nullptr;
  GameObject* doomed = nullptr;
  w.load([&](Scene& s) {
    auto& u1 = s.createObject("u1").addComponent<UpdateOnly>();
    u1.log = &log;
    u1.id = "u1";
    s.createObject("n1").addComponent<Neither>();
    auto& l1 = s.createObject("l1").addComponent<LateOnly>();
    l1.log = &log;
    l1.id = "l1";
    doomed = &s.createObject("n2");
    doomed->addComponent<Neither>();
    auto& u2 = s.createObject("u2").addComponent<UpdateOnly>();
    u2.log = &log;
    u2.id = "u2";
    auto& both = s.createObject("b").addComponent<Counter>();
    both.log = &log;
    both.id = "b";
    paused = &both;
  });
  const std::vector<std::string> all{"u1", "u2", "b", "l1'", "b'"};
  for (int frame = 0; frame < 3; ++frame) {
    log.clear();
    w.step();
    EXPECT_EQ(log, all) << "frame " << frame;
  }

  paused->setEnabled(false);
  w.scene().destroy(*doomed);
  log.clear();
  w.step();
  EXPECT_EQ(log, (std::vector<std::string>{"u1", "u2", "l1'"}));

  paused->setEnabled(true);
  auto& late = w.scene().createObject("l2").addComponent<LateOnly>();
  late.log = &log;
  late.id = "l2";
  w.step();  // l2 starts in this frame
  log.clear();
  w.step();
  EXPECT_EQ(log, (std::vector<std::string>{"u1", "u2", "b", "l1'", "b'", "l2'"}));
}

// A behaviour that destroys a chosen object in its update, from the middle of the pass.
struct Destroyer : Behaviour {
  GameObject* target = nullptr;
  void update() override {
    if (target) scene().destroy(*target);
    target = nullptr;
  }
};

// destroy() stops, within the same frame, every behaviour of the subtree that runs later in the
// pass, however deep it sits and wherever it was moved from; objects beside it keep running.
// Every object of the subtree reads as destroying, those without behaviours too.
TEST(UpdateOrder, DestroyStopsTheWholeSubtreeAtOnceAfterMoves) {
  std::vector<std::string> log;
  test::TestWorld w;
  Destroyer* destroyer = nullptr;
  GameObject* tile = nullptr;
  GameObject* plain = nullptr;
  GameObject* deep = nullptr;
  GameObject* other = nullptr;
  GameObject* mover = nullptr;
  w.load([&](Scene& s) {
    destroyer = &s.createObject("destroyer").addComponent<Destroyer>();
    auto add = [&](GameObject& o, const std::string& id) {
      Counter& c = o.addComponent<Counter>();
      c.log = &log;
      c.id = id;
    };
    tile = &s.createObject("tile");
    plain = &s.createObject("plain", tile);  // no behaviour at all
    s.createObject("leaf", plain);
    GameObject& mid = s.createObject("mid", tile);
    deep = &s.createObject("deep", &mid);
    add(*deep, "deep");
    other = &s.createObject("other");
    add(*other, "other");
    mover = &s.createObject("mover", other);
    add(*mover, "mover");
  });
  w.step();
  // The mover's subtree goes from under `other` to under the tile's plain child.
  mover->transform().setParent(&plain->transform());
  log.clear();
  w.step();
  EXPECT_EQ(log, (std::vector<std::string>{"deep", "other", "mover", "deep'", "other'", "mover'"}));

  destroyer->target = tile;
  log.clear();
  w.step();
  EXPECT_EQ(log, (std::vector<std::string>{"other", "other'"}));

  // Destroying the old parent now takes only itself.
  destroyer->target = other;
  const Ref<GameObject> otherRef(*other);
  log.clear();
  w.step();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(otherRef.alive());

  // Marks reach objects without behaviours through their parents.
  GameObject& box = w.scene().createObject("box");
  GameObject& lid = w.scene().createObject("lid", &box);
  GameObject& hinge = w.scene().createObject("hinge", &lid);
  const std::size_t objects = w.scene().objectCount();
  w.scene().destroy(box);
  EXPECT_TRUE(lid.isDestroying());
  EXPECT_TRUE(hinge.isDestroying());
  w.scene().destroy(hinge);  // already on its way: nothing more happens
  w.step();
  EXPECT_EQ(w.scene().objectCount(), objects - 3);
}

}  // namespace
}  // namespace qf
