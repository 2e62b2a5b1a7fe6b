// An animator written in a template file, as the level designer does: it loads through the
// Schema, copies with its template and plays.
#include <gtest/gtest.h>

#include "engine/anim/AnimModule.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/TypeRegistry.h"
#include "engine/data/JsonFile.h"
#include "engine/data/TemplateLibrary.h"
#include "support/TestWorld.h"

namespace qf {
namespace {

// Takes animators from JSON text to a loaded template, and in one case on to a playing copy. Both
// tests register the component types, then hand parsed sources to TemplateLibrary::fromSources.
// The first instantiates the template in a TestWorld and steps time in eighths of a second while
// Remover counts the clip's event calls; the second looks only at the load result.
struct Remover : Behaviour {
  int removed = 0;
  void removeAnimation() { ++removed; }
  // A clip event finds this operation by its string, so the name here and the "operation" in the
  // JSON must change together.
  static void describe(SchemaBuilder<Remover>& s) { s.op("removeAnimation", &Remover::removeAnimation); }
};

constexpr const char* kPlaque = R"({
  "name": "Plaque",
  "components": [
    {"type": "AnimFileTestRemover"},
    {"type": "Animator", "fields": {
      "enabled": false,
      "flags": [{"name": "isCenter"}],
      "defaultState": "Idle",
      "states": [
        {"name": "Idle"},
        {"name": "Paint", "clip": {
          "name": "paint", "length": 0.5,
          "curves": [
            {"path": "spriteAnimation", "property": "Scale", "interpolation": "Linear",
             "keys": [{"time": 0.5, "vector": [2, 2, 2]}, {"time": 0, "vector": [1, 1, 1]}]},
            {"path": "spriteAnimation", "property": "Rotation",
             "keys": [{"time": 0, "vector": [0, 0, 0]}, {"time": 0.5, "vector": [0, 90, 0]}]}
          ],
          "events": [{"time": 0.5, "operation": "removeAnimation"}]}}
      ],
      "transitions": [{"from": "Idle", "to": "Paint", "conditions": [{"flag": "isCenter", "value": true}]}]
    }}
  ],
  "children": [{"name": "spriteAnimation"}]
})";

TEST(AnimatorFile, TemplateAnimatorLoadsCopiesAndPlays) {
  // The JSON names its components by registered type name, so both registrations come before the
  // library is built.
  registerAnimTypes();
  TypeRegistry::global().add<Remover>("AnimFileTestRemover");
  std::vector<TemplateSource> sources;
  sources.push_back({"Plaque", "templates/Plaque.json", Json::parse(kPlaque)});
  auto lib = TemplateLibrary::fromSources(std::move(sources));
  ASSERT_TRUE(lib.ok()) << lib.error();
  const GameObject* tpl = lib.value()->find("Plaque");
  ASSERT_NE(tpl, nullptr);
  const Animator* ta = tpl->getComponent<Animator>();
  ASSERT_NE(ta, nullptr);
  ASSERT_EQ(ta->states.size(), 2u);
  EXPECT_EQ(ta->states[1].clip.curves[0].property, AnimProperty::Scale);
  EXPECT_FALSE(ta->enabled());

  test::TestWorld w;
  w.engine.addModule<AnimModule>();
  w.load([](Scene&) {});
  GameObject& tile = w.scene().instantiate(*tpl, nullptr);
  Animator& a = *tile.getComponent<Animator>();
  a.setEnabled(true);
  a.setBool("isCenter", true);
  // Two steps bring the clip to 0.25 s of 0.5 s, halfway between the keys: scale 1 + 0.5 * (2 - 1)
  // = 1.5, and 45 of the 90 degrees.
  w.step(2, 0.125f);
  const Transform& sprite = tile.childNamed("spriteAnimation")->transform();
  EXPECT_FLOAT_EQ(sprite.localScale().x, 1.5f);  // keys given out of order are sorted
  EXPECT_NEAR(glm::degrees(glm::angle(sprite.localRotation())), 45.0f, 1e-3f);
  EXPECT_EQ(tile.getComponent<Remover>()->removed, 0);
  // Clip time reaches 0.5 s, both the event's time and the clip's end, so the count becomes 1.
  w.step(2, 0.125f);
  EXPECT_EQ(tile.getComponent<Remover>()->removed, 1);
  // Another 0.5 s is room for a whole second pass; the count stays at 1 although isCenter is still
  // set.
  w.step(4, 0.125f);
  EXPECT_EQ(tile.getComponent<Remover>()->removed, 1);
}

// An event past its clip's end never fires (a clip played once stops at its end, a looping one
// starts over), so the file is refused with the place of the event; one at the very end plays.
TEST(AnimatorFile, EventPastItsClipsEndIsALoadError) {
  registerAnimTypes();
  TypeRegistry::global().add<Remover>("AnimFileTestRemover");
  const auto panel = [](const char* eventTime) {
    return std::string(R"({"components": [{"type": "AnimFileTestRemover"}, {"type": "Animator", "fields": {"states": [
        {"name": "Idle"},
        {"name": "Show", "clip": {"name": "show", "length": 0.6, "events": [
          {"time": 0.1, "operation": "removeAnimation"}, {"time": )") +
           eventTime + R"(, "operation": "animateReward"}]}}]}}]})";
  };
  std::vector<TemplateSource> bad;
  bad.push_back({"Panel", "templates/Panel.json", Json::parse(panel("2.6"))});
  auto refused = TemplateLibrary::fromSources(std::move(bad));
  ASSERT_FALSE(refused.ok());
  // Indices in the path count from 0: components/1 is the Animator, states/1 is "Show" and
  // events/1 its second event. The first event, at 0.1 s, is accepted.
  EXPECT_EQ(refused.error(),
            "templates/Panel.json /components/1/fields/states/1/clip/events/1/time: event \"animateReward\" at 2.6 s lies "
            "past the end of clip \"show\" (0.6 s long): it would never fire");

  // An event time equal to the clip length is still accepted. Remover has no "animateReward"
  // operation, yet this loads, so an unknown operation name is no load error.
  std::vector<TemplateSource> good;
  good.push_back({"Panel", "templates/Panel.json", Json::parse(panel("0.6"))});
  EXPECT_TRUE(TemplateLibrary::fromSources(std::move(good)).ok());
}

}  // namespace
}  // namespace qf
