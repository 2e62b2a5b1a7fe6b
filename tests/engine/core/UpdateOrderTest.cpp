// Updates run in creation order, also for behaviours whose object was first activated long after
// it was made (they join the update list when they start, in their place).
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

}  // namespace
}  // namespace qf
