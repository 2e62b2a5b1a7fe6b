// The animation player: flag transitions, clip events on the right frame and only once per
// pass, curves on children and components, and the enabled switch.
#include <gtest/gtest.h>

#include "engine/anim/AnimBindings.h"
#include "engine/anim/AnimModule.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"
#include "support/TestWorld.h"

namespace qf {
namespace {

/// Records on which frames its operations ran.
struct Listener : Behaviour {
  std::vector<std::uint64_t> hits;
  std::vector<std::uint64_t> ends;
  std::string said;
  Color tint{};
  float level = 0.0f;
  void hit() { hits.push_back(engine().time().frameCount); }
  void end() { ends.push_back(engine().time().frameCount); }
  void say(std::string s) { said = std::move(s); }
  static void describe(SchemaBuilder<Listener>& s) {
    s.field("tint", &Listener::tint).field("level", &Listener::level).op("hit", &Listener::hit).op("end", &Listener::end).op("say", &Listener::say);
  }
};

/// Sets a flag on its object's animator from update() on a chosen frame.
struct FlagSetter : Behaviour {
  std::uint64_t onFrame = 0;
  void update() override {
    if (engine().time().frameCount == onFrame) gameObject().getComponent<Animator>()->setBool("isCenter", true);
  }
};

AnimState idleState() { return AnimState{.name = "Idle"}; }

/// "Paint": a 0.5 s clip played once, scaling the child "sprite" up and calling hit at 0.25 s.
AnimState paintState() {
  AnimState s;
  s.name = "Paint";
  s.clip.name = "paint";
  AnimCurve scale;
  scale.path = "sprite";
  scale.property = AnimProperty::Scale;
  scale.keys = {{.time = 0.0f, .vector = {1, 1, 1}}, {.time = 0.5f, .vector = {2, 2, 2}}};
  s.clip.curves.push_back(scale);
  s.clip.events.push_back({.time = 0.25f, .operation = "hit"});
  return s;
}

class AnimatorWorld : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.125f;  // exact in binary, so clip times land on keys

  AnimatorWorld() {
    registerAnimTypes();
    TypeRegistry::global().add<Listener>("AnimTestListener");
    w.engine.addModule<AnimModule>();
  }

  /// A tile-like object: animator Idle -> Paint on "isCenter", a child "sprite" and a listener.
  Animator& buildTile(Scene& s, bool enabled = true) {
    GameObject& tile = s.createObject("Plaque");
    s.createObject("sprite", &tile);
    listener = &tile.addComponent<Listener>();
    Animator& a = tile.addComponent<Animator>();
    a.states = {idleState(), paintState()};
    a.transitions = {AnimTransition{.from = "Idle", .to = "Paint", .conditions = {{.flag = "isCenter", .value = true}}}};
    a.setEnabled(enabled);
    object = &tile;
    return a;
  }

  glm::vec3 spriteScale() const { return object->childNamed("sprite")->transform().localScale(); }
  std::uint64_t frame() const { return w.engine.time().frameCount; }

  test::TestWorld w;
  GameObject* object = nullptr;
  Listener* listener = nullptr;
};

TEST_F(AnimatorWorld, FlagTransitionsAndTheEventFiresOnTheRightFrameOnce) {
  Animator* a = nullptr;
  w.load([&](Scene& s) { a = &buildTile(s); });
  w.step(3, kDt);
  EXPECT_EQ(a->currentState(), "Idle");
  EXPECT_TRUE(listener->hits.empty());

  a->setBool("isCenter", true);
  w.step(1, kDt);  // transition frame: clip time 0.125
  const std::uint64_t transitionFrame = frame();
  EXPECT_EQ(a->currentState(), "Paint");
  EXPECT_FLOAT_EQ(spriteScale().x, 1.25f);
  EXPECT_TRUE(listener->hits.empty());
  w.step(1, kDt);  // 0.25: the clip time reaches the event
  ASSERT_EQ(listener->hits.size(), 1u);
  EXPECT_EQ(listener->hits[0], transitionFrame + 1);
  w.step(10, kDt);  // the clip ends and holds; the flag stays set, no second pass
  EXPECT_EQ(listener->hits.size(), 1u);
  EXPECT_EQ(spriteScale(), glm::vec3(2.0f));
}

TEST_F(AnimatorWorld, AFlagSetInUpdateTakesEffectInThatFrame) {
  Animator* a = nullptr;
  w.load([&](Scene& s) {
    a = &buildTile(s);
    a->states[1].clip.events = {{.time = 0.0f, .operation = "hit"}};
    object->addComponent<FlagSetter>().onFrame = 4;
  });
  w.step(8, kDt);
  ASSERT_EQ(listener->hits.size(), 1u);
  EXPECT_EQ(listener->hits[0], 4u);
}

TEST_F(AnimatorWorld, LoopingClipFiresOncePerLoop) {
  Animator* a = nullptr;
  w.load([&](Scene& s) {
    a = &buildTile(s);
    a->states[1].clip.loop = true;
    a->states[1].clip.events.push_back({.time = 0.5f, .operation = "end"});  // on the loop's end
    a->setBool("isCenter", true);
  });
  // Time runs to 2.0 s: four passes of 0.5 s; hit at 0.25 and end at 0.5 of each pass.
  w.step(16, kDt);
  EXPECT_EQ(listener->hits.size(), 4u);
  EXPECT_EQ(listener->ends.size(), 4u);
  // One big frame over several loops still fires once per pass.
  w.step(1, 1.0f);
  EXPECT_EQ(listener->hits.size(), 6u);
}

TEST_F(AnimatorWorld, DisabledAnimatorDoesNothingUntilEnabled) {
  Animator* a = nullptr;
  w.load([&](Scene& s) { a = &buildTile(s, /*enabled=*/false); });
  a->setBool("isCenter", true);  // flags can be set while disabled
  w.step(10, kDt);
  EXPECT_TRUE(listener->hits.empty());
  EXPECT_EQ(spriteScale(), glm::vec3(1.0f));
  EXPECT_TRUE(a->getBool("isCenter"));

  a->setEnabled(true);
  w.step(1, kDt);
  EXPECT_EQ(a->currentState(), "Paint");
  EXPECT_FLOAT_EQ(spriteScale().x, 1.25f);
  w.step(1, kDt);
  EXPECT_EQ(listener->hits.size(), 1u);

  // Disabled mid-clip: frozen; re-enabled: starts over in the default state.
  a->setEnabled(false);
  const glm::vec3 frozen = spriteScale();
  w.step(5, kDt);
  EXPECT_EQ(spriteScale(), frozen);
  a->setBool("isCenter", false);
  a->setEnabled(true);
  w.step(1, kDt);
  EXPECT_EQ(a->currentState(), "Idle");
}

TEST_F(AnimatorWorld, ExitTimeTransitionAndAnyStateTransition) {
  Animator* a = nullptr;
  w.load([&](Scene& s) {
    a = &buildTile(s);
    a->states.push_back(AnimState{.name = "Cry"});
    a->transitions.push_back(AnimTransition{.from = "Paint", .to = "Idle", .exitTime = 0.5f});
    a->transitions.push_back(AnimTransition{.from = "*", .to = "Cry", .conditions = {{.flag = "isCry"}}});
    a->setBool("isCenter", true);
  });
  w.step(4, kDt);  // 0.5 s in Paint
  EXPECT_EQ(a->currentState(), "Paint");
  a->setBool("isCenter", false);
  w.step(1, kDt);
  EXPECT_EQ(a->currentState(), "Idle");
  a->setBool("isCry", true);
  w.step(3, kDt);
  EXPECT_EQ(a->currentState(), "Cry");
  EXPECT_FLOAT_EQ(a->stateTime(), 0.375f);  // the held flag does not restart it
}

TEST_F(AnimatorWorld, CurvesReachComponentFieldsBindingsAndActivation) {
  struct Tinted : Component {
    Color paint{};
    static void describe(SchemaBuilder<Tinted>& s) { s.field("paint", &Tinted::paint); }
  };
  TypeRegistry::global().add<Tinted>("AnimTestTinted");
  static Color bound{};
  AnimBindings::global().addColor("AnimTestTinted", {[](Component&) { return bound; }, [](Component&, const Color& c) { bound = c; }});

  Animator* a = nullptr;
  GameObject* fx = nullptr;
  w.load([&](Scene& s) {
    a = &buildTile(s);
    fx = &s.createObject("fx", object);
    fx->setActive(false);
    fx->addComponent<Tinted>();
    AnimState& st = a->states[0];
    st.clip.length = 1.0f;
    AnimCurve tint{.property = AnimProperty::Color, .field = "tint"};
    tint.keys = {{.time = 0.0f, .color = {0, 0, 0, 1}}, {.time = 1.0f, .color = {1, 1, 1, 1}}};
    AnimCurve level{.property = AnimProperty::Float, .component = "AnimTestListener", .field = "level"};
    level.keys = {{.time = 0.0f, .value = 10.0f}, {.time = 1.0f, .value = 20.0f}};
    AnimCurve fade{.path = "fx", .property = AnimProperty::Alpha, .component = "AnimTestTinted"};
    fade.keys = {{.time = 0.0f, .value = 1.0f}, {.time = 1.0f, .value = 0.0f}};
    AnimCurve show{.path = "fx", .property = AnimProperty::Active};
    show.keys = {{.time = 0.0f, .value = 0.0f}, {.time = 0.3f, .value = 1.0f}};
    st.clip.curves = {tint, level, fade, show};
  });
  bound = Color{0.2f, 0.4f, 0.6f, 1.0f};
  w.step(1, 0.25f);
  EXPECT_EQ(listener->tint, (Color{0.25f, 0.25f, 0.25f, 1.0f}));
  EXPECT_FLOAT_EQ(listener->level, 12.5f);
  EXPECT_FLOAT_EQ(bound.a, 0.75f);  // through the binding, only alpha
  EXPECT_FLOAT_EQ(bound.r, 0.2f);
  EXPECT_FALSE(fx->activeSelf());
  w.step(1, 0.25f);
  EXPECT_TRUE(fx->activeSelf());
}

TEST_F(AnimatorWorld, RelativeAndPerAxisCurvesKeepWhereCodePutTheObject) {
  Animator* a = nullptr;
  GameObject* label = nullptr;
  w.load([&](Scene& s) {
    a = &buildTile(s);
    label = object->childNamed("sprite");
    AnimCurve rise{.path = "sprite", .property = AnimProperty::Position, .axes = "y", .relative = true};
    rise.keys = {{.time = 0.0f, .vector = {0, 0, 0}}, {.time = 1.0f, .vector = {999, 100, 999}}};
    AnimCurve squash{.path = "sprite", .property = AnimProperty::Scale, .axes = "x"};
    squash.keys = {{.time = 0.0f, .vector = {1, 7, 7}}, {.time = 1.0f, .vector = {3, 7, 7}}};
    a->states[1].clip.curves = {rise, squash};
  });
  // Code places the label before its animation starts (a "+1" moved 30 units along x).
  label->transform().setLocalPosition({30, 200, 5});
  label->transform().setLocalScale({1, 2, 2});
  a->setBool("isCenter", true);
  w.step(4, kDt);
  EXPECT_EQ(label->transform().localPosition(), glm::vec3(30, 250, 5));
  EXPECT_EQ(label->transform().localScale(), glm::vec3(2, 2, 2));
}

TEST_F(AnimatorWorld, MeshRendererColourAnimatesItsOwnMaterialCopy) {
  registerRenderTypes();
  auto shared = std::make_shared<Material>();
  shared->color = Color{0.0f, 1.0f, 0.0f, 1.0f};
  MeshRenderer *animated = nullptr, *other = nullptr;
  w.load([&](Scene& s) {
    Animator& a = buildTile(s);
    animated = &object->addComponent<MeshRenderer>();
    animated->setSharedMaterial(shared);
    other = &s.createObject("neighbour").addComponent<MeshRenderer>();
    other->setSharedMaterial(shared);
    AnimCurve fade{.property = AnimProperty::Alpha, .component = "MeshRenderer"};
    fade.keys = {{.time = 0.0f, .value = 1.0f}, {.time = 1.0f, .value = 0.5f}};
    a.states[0].clip.curves = {fade};
  });
  w.step(1, 0.5f);
  EXPECT_TRUE(animated->hasOwnMaterial());
  EXPECT_EQ(animated->sharedMaterial()->color, (Color{0.0f, 1.0f, 0.0f, 0.75f}));
  EXPECT_EQ(shared->color.a, 1.0f);
  EXPECT_EQ(other->sharedMaterial(), shared.get());
}

TEST_F(AnimatorWorld, EventsReachEveryBehaviourWithTheOperationAndPassArguments) {
  Listener* second = nullptr;
  w.load([&](Scene& s) {
    Animator& a = buildTile(s);
    second = &object->addComponent<Listener>();
    AnimState& st = a.states[0];
    st.clip.events = {{.time = 0.0f, .operation = "hit"}, {.time = 0.0f, .operation = "say", .argument = "Perfect"},
                      {.time = 0.0f, .operation = "nobodyHasThis"}};
  });
  w.step(1, kDt);
  EXPECT_EQ(listener->hits.size(), 1u);
  EXPECT_EQ(second->hits.size(), 1u);
  EXPECT_EQ(listener->said, "Perfect");
}

TEST_F(AnimatorWorld, TemplateCopiesPlayTheirOwnChildren) {
  Scene library("Templates");
  GameObject& tpl = library.createObject("Plaque");
  library.createObject("sprite", &tpl);
  tpl.addComponent<Listener>();
  Animator& ta = tpl.addComponent<Animator>();
  ta.states = {idleState(), paintState()};
  ta.transitions = {AnimTransition{.from = "Idle", .to = "Paint", .conditions = {{.flag = "isCenter"}}}};
  ta.setEnabled(false);

  w.load([](Scene&) {});
  GameObject& one = w.scene().instantiate(tpl, nullptr);
  GameObject& two = w.scene().instantiate(tpl, nullptr);
  Animator& a = *one.getComponent<Animator>();
  a.setEnabled(true);
  a.setBool("isCenter", true);
  w.step(3, kDt);
  EXPECT_EQ(one.getComponent<Listener>()->hits.size(), 1u);
  EXPECT_TRUE(two.getComponent<Listener>()->hits.empty());
  EXPECT_FLOAT_EQ(one.childNamed("sprite")->transform().localScale().x, 1.75f);
  EXPECT_EQ(two.childNamed("sprite")->transform().localScale(), glm::vec3(1.0f));
  EXPECT_EQ(tpl.childNamed("sprite")->transform().localScale(), glm::vec3(1.0f));
}


// Copies of one template share their clip; the module samples a shared curve once for all the
// animators that play it at the same time in a row. Each copy still poses by its own clip time:
// one started a frame later and one at twice the speed sit between copies that are in step.
TEST_F(AnimatorWorld, CopiesOfOneSpinPoseByTheirOwnTime) {
  Scene library("Templates");
  GameObject& tpl = library.createObject("Pickup");
  library.createObject("gem", &tpl);
  Animator& ta = tpl.addComponent<Animator>();
  AnimState spin{.name = "Spin"};
  spin.clip.loop = true;
  AnimCurve turn;
  turn.path = "gem";
  turn.property = AnimProperty::Rotation;
  turn.keys = {{.time = 0.0f, .vector = {0, 0, 0}}, {.time = 0.3f, .vector = {0, 90, 0}}, {.time = 1.0f, .vector = {0, 360, 0}}};
  spin.clip.curves.push_back(turn);
  ta.states = {spin};
  ta.setEnabled(false);

  w.load([](Scene&) {});
  auto copy = [&](float speed) -> Animator& {
    Animator& a = *w.scene().instantiate(tpl, nullptr).getComponent<Animator>();
    a.speed = speed;
    return a;
  };
  // Module order: first, fast, second in step with the first, late (enabled a frame after).
  Animator& first = copy(1.0f);
  Animator& fast = copy(2.0f);
  Animator& second = copy(1.0f);
  Animator& late = copy(1.0f);
  for (Animator* a : {&first, &fast, &second}) a->setEnabled(true);
  w.step(1, kDt);
  late.setEnabled(true);
  w.step(3, kDt);

  const AnimCurve& curve = ta.states[0].clip.curves[0];
  auto expected = [&](const Animator& a) {
    return glm::angleAxis(glm::radians(curve.sample(a.clipTime()).y), glm::vec3(0, 1, 0));
  };
  auto gemOf = [](const Animator& a) { return a.gameObject().childNamed("gem")->transform().localRotation(); };
  EXPECT_EQ(first.clipTime(), 0.5f);
  EXPECT_EQ(fast.clipTime(), 1.0f);  // at the end of its first loop
  EXPECT_EQ(late.clipTime(), 0.375f);
  for (const Animator* a : {&first, &fast, &second, &late}) {
    SCOPED_TRACE(a == &first ? "first" : a == &fast ? "fast" : a == &second ? "second" : "late");
    EXPECT_EQ(gemOf(*a), expected(*a));
  }
  EXPECT_NE(gemOf(late), gemOf(first));
}

}  // namespace
}  // namespace qf
