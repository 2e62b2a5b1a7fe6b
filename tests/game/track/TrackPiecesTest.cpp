// Trigger reactions and removal of the track pieces, in the real game scene with the real
// templates. Reactions are driven by calling the hooks with colliders of the tags involved, and
// once through the physics world for the per-step malus drain.
#include <algorithm>
#include <climits>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/services/Random.h"
#include "engine/ui/Text.h"
#include "game/common/Tags.h"
#include "game/generation/LevelWorld.h"
#include "game/generation/RandomNumberSeed.h"
#include "game/generation/SeedMath.h"
#include "game/ink/IncreaseEncre.h"
#include "game/track/BonusXP.h"
#include "game/track/ChangeColor.h"
#include "game/track/Diams.h"
#include "game/track/Increaser.h"
#include "game/track/PaintColor.h"
#include "game/track/Plaque.h"
#include "game/track/Wall.h"
#include "game/track/WallDebris.h"
#include "game/track/initColorEffect.h"
#include "game/track/pfPOINT.h"

namespace {

using qf::test::LevelWorld;
using qf::test::setEditMode;

// glm's quaternion constructor takes w first, so this is the unit quaternion, meaning no rotation.
const glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// A built level with hands to reach into it.
class TrackTest : public ::testing::Test {
 protected:
  // The game manager is read only after buildLevel(), once the level is there. A fatal failure
  // here makes gtest skip the test body, so the tests use gm without checking it again.
  void SetUp() override {
    world.buildLevel();
    gm = GameManager::instance.get();
    ASSERT_TRUE(gm);
    gm->isModeLancer = true;  // no throw or progress logic gets in the way of moved painters
    // Point labels: a bare template under a panel, so that labels can be counted.
    gm->pointPf = labels.createObject("pointPf");
    // Labels are counted as children of this new panel, which starts empty. The template lives in
    // its own `labels` scene, so it is never part of the count.
    gm->canvasPanel = world.scene().createObject("Canvas");
  }

  // Makes a new object on each call and leaves it in the scene. The default place is high up and
  // behind the start, away from the track, because most tests pass the collider straight to a hook
  // and want no contact from the physics world as well.
  qf::Collider& colliderTagged(std::string_view tag, glm::vec3 at = glm::vec3(0.0f, 50.0f, -50.0f)) {
    qf::GameObject& o = world.scene().createObject(std::string(tag));
    o.setTag(std::string(tag));
    o.transform().setPosition(at);
    return o.addComponent<qf::BoxCollider>();
  }
  qf::Collider& painterCollider() { return *gm->painterColor->getComponent<qf::BoxCollider>(); }
  // Counts hidden labels too: a finished label is only switched off and stays a child of the
  // panel.
  std::size_t labelCount() const { return gm->canvasPanel->childCount(); }
  float ink() const { return gm->increase->encreModel()->amount(); }
  // idH is row * 9 + column, so callers write 9 * 20 + 6 for row 20, column 6. A missing tile
  // throws, which ends the test with its number instead of going on with a null pointer.
  Plaque& tileAt(int idH) {
    for (qf::GameObject& t : world.generator().plaqueContainer->children())
      if (auto* p = t.getComponent<Plaque>(); p && p->idH == idH) return *p;
    throw std::runtime_error("no tile " + std::to_string(idH));
  }
  // Takes the first match in child order. Nothing is remembered between calls, so a test that
  // needs a second, different tile must rule out the first one in its own predicate.
  Plaque& firstTile(const std::function<bool(const Plaque&)>& pick) {
    for (qf::GameObject& t : world.generator().plaqueContainer->children())
      if (auto* p = t.getComponent<Plaque>(); p && pick(*p)) return *p;
    throw std::runtime_error("no such tile in this level");
  }
  // Places the roller, not its container, at the given x and z. The roller's current offset is
  // measured and taken off: with the roller 2 ahead of the container, asking for z 400 puts the
  // container at 398. The height is left alone.
  void movePainterTo(float z, float x = 0.0f) {
    qf::Transform& t = gm->painterContainer->transform();
    const glm::vec3 roller = gm->painterColor->transform().position() - t.position();
    t.setPosition({x - roller.x, t.position().y, z - roller.z});
  }
  // A destroyed object stays listed until its frame ends, so those already on their way out are
  // not counted. The comparison yields 0 or 1, which is added to n.
  std::size_t topLevelNamed(std::string_view name) {
    std::size_t n = 0;
    for (const auto& o : world.scene().rootObjects()) n += !o->isDestroying() && o->name() == name;
    return n;
  }

  LevelWorld world{17};
  // Declared after `world`, so it is destroyed before it.
  qf::Scene labels{"labels"};
  GameManager* gm = nullptr;
};

// ---- tiles ---------------------------------------------------------------------------------

// The level is built in its first frame, and that frame is drawn: every gate shows its own
// symbol already then (a shrink gate never flashes the template's "+").
TEST_F(TrackTest, EveryGateShowsItsSymbolInTheLevelsFirstFrame) {
  int shrink = 0;
  int grow = 0;
  for (qf::GameObject& t : world.generator().plaqueContainer->children()) {
    const Plaque* p = t.getComponent<Plaque>();
    // A tile may have no gate, or one that is switched off. Neither is on screen, so neither
    // counts.
    if (!p || !p->Increaser || !p->Increaser->activeSelf()) continue;
    const Increaser& gate = *p->Increaser->getComponent<Increaser>();
    (gate.isIncrease ? grow : shrink) += 1;
    // The shrink symbol is the Unicode minus sign U+2212, not the keyboard hyphen; the two would
    // not compare equal.
    EXPECT_EQ(p->Increaser->getComponentInChildren<qf::TextMesh>()->text, gate.isIncrease ? "+" : "\u2212") << "tile " << p->idH;
  }
  // Without these two checks a level lacking one kind of gate would pass without its symbol ever
  // being compared.
  EXPECT_GT(shrink, 0);
  EXPECT_GT(grow, 0);
}

// Colour is never the only cue: a malus tile carries a pattern that no painted tile has, and the
// scene's orange wall paints the roller orange (the code's defaults repeat the violet entry).
TEST_F(TrackTest, MalusTilesAreMarkedAndTheOrangeWallPaintsOrange) {
  Plaque& pink = firstTile([](const Plaque& p) { return p.isMalus; });
  ASSERT_TRUE(pink.malusMark);
  EXPECT_TRUE(pink.malusMark->enabled());
  Plaque& plain = firstTile([](const Plaque& p) { return !p.isMalus; });
  EXPECT_FALSE(plain.malusMark) << "a tile that never was a malus tile has no mark";
  // Resetting only disables the mark and does not destroy it, so the handle can still be followed
  // on the next line.
  pink.resetMalus();
  EXPECT_FALSE(pink.malusMark->enabled());
  // The mark is made on demand: this tile had none a moment ago, and turning it into a malus tile
  // creates one under the tile itself.
  plain.InitMalusColor();
  ASSERT_TRUE(plain.malusMark);
  EXPECT_TRUE(plain.malusMark->enabled());
  EXPECT_EQ(plain.malusMark->gameObject().parent(), &plain.gameObject());

  const qf::Color orange = gm->orangePainter;
  EXPECT_NE(orange, gm->violetPainter);
  // Bounds instead of exact values leave room to tune the shade. The wall's own colour is held
  // even more loosely, just to the order red, green, blue.
  EXPECT_GT(orange.r, 0.9f);
  EXPECT_GT(orange.g, 0.3f);
  EXPECT_LT(orange.b, 0.2f);
  EXPECT_GT(gm->orangeWallColor.r, gm->orangeWallColor.g);
  EXPECT_GT(gm->orangeWallColor.g, gm->orangeWallColor.b);
}

TEST_F(TrackTest, TilePaintsOnceInThePaintersColour) {
  // 9 * 30 is 270, the first tile of row 30, so this accepts plain, unpainted tiles that come
  // after it.
  auto plain = [](const Plaque& p) { return p.idH > 9 * 30 && !p.isMalus && !p.hasBonusLook() && !p.isPainted(); };
  Plaque& tile = firstTile(plain);
  const int score = gm->score;
  // A copy of the colour, taken before the painter changes to red further down, so it still holds
  // what the first tile should keep.
  const qf::Color paint = *currentPaintColor(*gm);
  tile.onTriggerEnter(painterCollider());
  tile.onTriggerEnter(painterCollider());
  // The once-only rule belongs to the tile, not to the collider: two enters from one collider and
  // one from another add up to a single point and a single label.
  tile.onTriggerEnter(colliderTagged(Tags::Painter));  // a second painter collider
  EXPECT_EQ(gm->score, score + 1);
  EXPECT_EQ(labelCount(), 1u);
  EXPECT_TRUE(tile.isPainted());
  EXPECT_EQ(tile.renderer->color, paint);
  EXPECT_TRUE(tile.animator->getBool("isCenter"));
  EXPECT_TRUE(tile.gameObject().getComponent<qf::Animator>()->enabled());

  // A later colour change does not reach it; a tile painted afterwards takes the new colour.
  setPaintColor(*gm, gm->redPainter);
  // The painted tile is excluded by address as well as by isPainted(), so this is a different tile
  // even if the painted flag were wrong.
  Plaque& later = firstTile([&](const Plaque& p) { return plain(p) && &p != &tile; });
  later.onTriggerEnter(painterCollider());
  EXPECT_EQ(tile.renderer->color, paint);
  EXPECT_EQ(later.renderer->color, gm->redPainter);
}

TEST_F(TrackTest, PaintingAnimationPlaysAndRemovesItself) {
  Plaque& tile = firstTile([](const Plaque& p) { return p.idH > 9 * 30 && !p.isMalus && !p.hasBonusLook(); });
  // Held as a Ref because the animator is destroyed during the test. A Ref reads false once its
  // object is gone, while a plain reference would dangle.
  const qf::Ref<qf::Animator> anim = tile.animator;
  ASSERT_TRUE(anim);
  EXPECT_FALSE(tile.spriteAnimation) << "an unpainted tile has no splash";
  tile.onTriggerEnter(painterCollider());
  // Must be read after the trigger, since the splash does not exist before the tile is painted.
  const qf::Ref<qf::GameObject> splash = tile.spriteAnimation;
  ASSERT_TRUE(splash) << "painting makes it";
  EXPECT_EQ(splash->parent(), &tile.gameObject());
  world.step();
  EXPECT_TRUE(splash && splash->activeSelf()) << "the splash shows while the animation plays";
  world.step(30);  // 0.5 s: the clip has ended and called removeAnimation
  EXPECT_FALSE(splash);
  EXPECT_FALSE(anim);
  EXPECT_TRUE(tile.isPainted());
}

TEST_F(TrackTest, TileIgnoresEveryOtherTag) {
  Plaque& tile = tileAt(9 * 30 + 2);
  const int score = gm->score;
  // The tile's reaction depends on the collider's tag. Even the player's body and its green box
  // leave score, paint and labels untouched.
  for (std::string_view tag : {Tags::Player, Tags::PlayerGreenBox, Tags::Diams, Tags::Plaque}) tile.onTriggerEnter(colliderTagged(tag));
  EXPECT_EQ(gm->score, score);
  EXPECT_FALSE(tile.isPainted());
  EXPECT_EQ(labelCount(), 0u);
}

TEST_F(TrackTest, BonusTileScoresButKeepsItsLook) {
  // Row 130, column 3, which is idH 1173. The assertion below makes sure this spot really is bonus
  // ground before anything is concluded from it.
  Plaque& tile = tileAt(9 * 130 + 3);
  ASSERT_TRUE(tile.hasBonusLook());
  const int score = gm->score;
  tile.onTriggerEnter(painterCollider());
  EXPECT_EQ(gm->score, score + 1);
  EXPECT_EQ(labelCount(), 1u);
  EXPECT_TRUE(tile.animator->getBool("isCenter"));
  EXPECT_FALSE(tile.renderer->enabled());
  EXPECT_EQ(tile.baseRenderer->color, (qf::Color{0.0f, 0.0f, 0.0f, 0.65f}));
  // The top sprite is disabled, but its colour is checked too: paint must not be stored on it out
  // of sight.
  EXPECT_NE(tile.renderer->color, *currentPaintColor(*gm));
}

TEST_F(TrackTest, MalusTileDrainsPerStayAndNeverPaints) {
  Plaque& tile = firstTile([](const Plaque& p) { return p.isMalus; });
  const int score = gm->score;
  const qf::Color look = tile.renderer->color;
  tile.onTriggerEnter(painterCollider());
  EXPECT_EQ(gm->score, score);
  EXPECT_EQ(labelCount(), 0u);
  EXPECT_EQ(tile.renderer->color, look);
  EXPECT_FALSE(tile.isPainted());

  // Read after the enter call, so the difference below comes from the stays alone. Seven stays at
  // 1.1 each take 7.7.
  const float before = ink();
  for (int i = 0; i < 7; ++i) tile.onTriggerStay(painterCollider());
  EXPECT_NEAR(ink(), before - 7 * 1.1f, 1e-4f);
  tile.onTriggerStay(colliderTagged(Tags::Player));
  EXPECT_NEAR(ink(), before - 7 * 1.1f, 1e-4f);

  // While this flag is set the malus tile stops draining, but it does not turn into an ordinary
  // tile either: the score stays where it was.
  gm->isInvulnarable = true;
  tile.onTriggerEnter(painterCollider());
  tile.onTriggerStay(painterCollider());
  EXPECT_NEAR(ink(), before - 7 * 1.1f, 1e-4f);
  EXPECT_EQ(gm->score, score);
}

// Through the physics world: the drain is counted per fixed step, whatever the frame rate.
TEST_F(TrackTest, MalusDrainFollowsFixedSteps) {
  Plaque& tile = firstTile([](const Plaque& p) { return p.isMalus; });
  const glm::vec3 at = tile.transform().position();
  // Both x and z are set, because the roller has to be over this very tile for the physics world
  // to report the contact.
  movePainterTo(at.z, at.x);
  // Arrival gets a step of its own, so that the ink read next is a baseline with the enter and
  // first stay already behind it.
  world.step(1, 0.02f);  // the painter arrives: enter and first stay
  const float start = ink();
  const auto steps0 = world.engine.time().fixedStepCount;
  world.step(5, 1.0f / 30.0f);  // ~8 fixed steps in 5 frames
  const auto steps = world.engine.time().fixedStepCount - steps0;
  // Five frames of 1/30 s last about 0.167 s, which holds about 8 fixed steps of 0.02 s. That
  // costs about 8.8 ink, where a drain counted per frame would cost 5.5. With more steps than
  // frames the two cannot be confused.
  ASSERT_GT(steps, 5u);
  EXPECT_NEAR(ink(), start - 1.1f * static_cast<float>(steps), 1e-3f);
}

TEST_F(TrackTest, TileGoesOnlyWhenThePainterIsMoreThan17AndAHalfPast) {
  Plaque& tile = tileAt(9 * 20 + 6);  // z 50.4
  const qf::Ref<qf::GameObject> tileObj = tile.gameObject();
  const qf::Ref<qf::GameObject> gate = tile.Increaser;
  const float z = tile.transform().position().z;
  // The limit itself still keeps the tile. With the tile at z 50.4 it stays while the painter is
  // at 67.9 and goes at 67.91.
  movePainterTo(z + 17.5f);
  world.step();
  ASSERT_TRUE(tileObj);
  movePainterTo(z + 17.51f);
  world.step();
  EXPECT_FALSE(tileObj);
  EXPECT_FALSE(gate) << "its children go with it";
}

TEST_F(TrackTest, EditModeKeepsEveryTileUntilItEnds) {
  setEditMode(*gm, true);
  // Counted before the painter jumps ahead; the count must not change over the three frames that
  // follow.
  const std::size_t tiles = world.generator().plaqueContainer->childCount();
  movePainterTo(400.0f);
  world.step(3);
  EXPECT_EQ(world.generator().plaqueContainer->childCount(), tiles);
  // Tiles passed while editing go as soon as edit mode is off, unless the painter has gone back.
  const Plaque& ahead = firstTile([](const Plaque& p) { return p.transform().position().z > 60.0f; });
  const qf::Ref<qf::GameObject> aheadObj = ahead.gameObject();
  // The chosen tile lies beyond z 60, so from here the painter is less than the removal distance
  // past it and it must survive. Tiles further back are due and go in the same frame.
  movePainterTo(60.0f + Plaque::kRemoveDistance);
  setEditMode(*gm, false);
  world.step();
  EXPECT_TRUE(aheadObj);
  EXPECT_LT(world.generator().plaqueContainer->childCount(), tiles);
  movePainterTo(400.0f);
  world.step();
  EXPECT_FALSE(aheadObj);
}

TEST_F(TrackTest, MissingPainterMeansNoRemoval) {
  // Puts the painter far past the tiles before any frame runs. They are all due for removal by
  // distance, so the missing painter is the one thing that keeps them.
  movePainterTo(400.0f);
  gm->painterColor->setActive(false);  // the only object tagged "Painter"
  const std::size_t tiles = world.generator().plaqueContainer->childCount();
  world.step(2);
  EXPECT_EQ(world.generator().plaqueContainer->childCount(), tiles);
  gm->painterColor->setActive(true);  // the cached lookup notices it again
  world.step(2);
  EXPECT_LT(world.generator().plaqueContainer->childCount(), tiles);
}

TEST_F(TrackTest, MalusResetAndLooks) {
  Plaque& tile = tileAt(9 * 50 + 1);
  tile.InitMalusColor();
  EXPECT_TRUE(tile.isMalus);
  EXPECT_EQ(tile.baseRenderer->color, qf::Color::fromBytes(255, 0, 118));
  tile.resetMalus();
  EXPECT_FALSE(tile.isMalus);
  // A reset gives fixed colours, grey 205 on the top sprite and white on the base, and does not
  // bring back whatever was there before.
  EXPECT_EQ(tile.renderer->color, qf::Color::fromBytes(205, 205, 205));
  EXPECT_EQ(tile.baseRenderer->color, qf::Color::fromBytes(255, 255, 255));

  // With no base sprite the malus pink has to show on the main sprite, and neither call may rely
  // on the base being there.
  tile.baseRenderer = nullptr;  // a tile without a base sprite
  tile.InitMalusColor();
  EXPECT_EQ(tile.renderer->color, qf::Color::fromBytes(255, 0, 118));
  tile.resetMalus();
  EXPECT_EQ(tile.renderer->color, qf::Color::fromBytes(205, 205, 205));
}

// ---- diamonds and gates ----------------------------------------------------------------------

TEST_F(TrackTest, DiamondCollectsOnceWithAPinkBurstLeftBehind) {
  Plaque& tile = firstTile([](const Plaque& p) { return p.diams && p.diams->activeSelf(); });
  Diams& diamond = *tile.diams->getComponent<Diams>();
  const qf::Ref<qf::GameObject> obj = diamond.gameObject();
  const int diamonds = gm->diams;
  // The painter is made green first, so a burst that wrongly took the paint colour could not pass
  // for the pink one.
  setPaintColor(*gm, gm->greenPainter);
  qf::Collider& painter = colliderTagged(Tags::Painter, {1.0f, 0.8f, 60.0f});
  diamond.onTriggerEnter(colliderTagged(Tags::Player));
  EXPECT_EQ(gm->diams, diamonds);
  diamond.onTriggerEnter(painter);
  // The diamond still exists until the frame ends, so a second contact can reach it. Its own flag,
  // not its removal, keeps the count at one.
  diamond.onTriggerEnter(painter);
  EXPECT_EQ(gm->diams, diamonds + 1);
  EXPECT_EQ(labelCount(), 1u);
  // The burst is a root object and not a child of the diamond, which lets it go on after the
  // diamond is destroyed.
  ASSERT_EQ(topLevelNamed("ColorBurst"), 1u);
  qf::GameObject* burst = nullptr;
  for (const auto& o : world.scene().rootObjects())
    if (o->name() == "ColorBurst") burst = o.get();
  // The burst follows the painter's collider at (1, 0.8, 60): same x, one unit further along z,
  // and at height 2.
  EXPECT_EQ(burst->transform().position(), glm::vec3(1.0f, 2.0f, 61.0f));
  EXPECT_EQ(burst->transform().localScale(), glm::vec3(2.0f));
  // The argument `true` takes in emitters on inactive children, so no part of the burst can keep
  // another colour.
  for (const qf::ParticleEmitter* e : burst->getComponentsInChildren<qf::ParticleEmitter>(true)) EXPECT_EQ(e->startColor, gm->pinkPainter);
  world.step();
  EXPECT_FALSE(obj);
}

TEST_F(TrackTest, DiamondStaysInertInEditMode) {
  Plaque& tile = firstTile([](const Plaque& p) { return p.diams && p.diams->activeSelf(); });
  Diams& diamond = *tile.diams->getComponent<Diams>();
  const qf::Ref<qf::GameObject> obj = diamond.gameObject();
  setEditMode(*gm, true);
  const int diamonds = gm->diams;
  diamond.onTriggerEnter(painterCollider());
  // Edit mode keeps the object but not its value: the first contact counts one diamond and marks
  // it collected, and this second one adds nothing.
  diamond.onTriggerEnter(painterCollider());
  world.step();
  setEditMode(*gm, false);
  EXPECT_TRUE(obj);
  EXPECT_TRUE(diamond.collected());
  EXPECT_EQ(gm->diams, diamonds + 1);
}

class GateTest : public TrackTest {
 protected:
  // Looks for an active gate of the wanted kind and does not check whether it has been used. A
  // test that needs a fresh gate each time must switch the last one off first.
  Increaser& gate(bool grow) {
    Plaque& tile = firstTile([grow](const Plaque& p) {
      return p.Increaser && p.Increaser->activeSelf() && p.Increaser->getComponent<Increaser>()->isIncrease == grow;
    });
    return *tile.Increaser->getComponent<Increaser>();
  }
};

TEST_F(GateTest, ShrinkGateTakes40OnceAndExplodesAlsoInEditMode) {
  Increaser& g = gate(false);
  const qf::Ref<qf::GameObject> obj = g.gameObject();
  setEditMode(*gm, true);
  const float before = ink();
  g.onTriggerEnter(painterCollider());  // the painter never sets off a shrink gate
  EXPECT_EQ(ink(), before);
  g.onTriggerEnter(colliderTagged(Tags::PlayerGreenBox));
  // Two contacts in one frame: 40 is taken once, not 80, and one explosion appears.
  g.onTriggerEnter(colliderTagged(Tags::PlayerGreenBox));
  EXPECT_NEAR(ink(), before - 40.0f, 1e-4f);
  ASSERT_EQ(topLevelNamed("Explosion"), 1u);
  for (const auto& o : world.scene().rootObjects()) {
    if (o->name() != "Explosion") continue;
    EXPECT_EQ(o->transform().localScale(), glm::vec3(2.5f));
    // The gate can still be read here because its removal waits for the end of the frame. The
    // explosion stands at the gate, not at the collider that set it off.
    EXPECT_EQ(o->transform().position(), g.transform().position());
  }
  world.step();
  // Edit mode ends only after the frame in which the gate goes, so the check below shows a removal
  // that edit mode did not hold back.
  setEditMode(*gm, false);
  EXPECT_FALSE(obj);
}

TEST_F(GateTest, GrowGateGivesThreeOrFourOnce) {
  struct Case {
    int lvlPainter;
    float ink;
  };
  // Above zero the gate gives 3, and at zero or below it gives 4. The values -2 and 7 show that it
  // is the sign that decides, not an exact match with 0 or 1.
  for (const Case c : {Case{1, 3.0f}, Case{0, 4.0f}, Case{-2, 4.0f}, Case{7, 3.0f}}) {
    SCOPED_TRACE(c.lvlPainter);
    Increaser& g = gate(true);
    gm->lvlPainter = c.lvlPainter;
    const float before = ink();
    g.onTriggerEnter(colliderTagged(Tags::PlayerGreenBox));  // the player's box never grows
    EXPECT_EQ(ink(), before);
    g.onTriggerEnter(painterCollider());
    g.onTriggerEnter(painterCollider());
    EXPECT_NEAR(ink(), before + c.ink, 1e-4f);
    EXPECT_TRUE(g.used());
    g.gameObject().setActive(false);  // the next case takes another gate
  }
}

TEST_F(GateTest, UsedGrowGateStaysInEditModeAndGatesGoBehindThePainter) {
  Increaser& g = gate(true);
  const qf::Ref<qf::GameObject> obj = g.gameObject();
  setEditMode(*gm, true);
  // Using a grow gate normally removes it. In edit mode it is spent but stays, so its distance
  // rule can be tried on the same object below.
  g.onTriggerEnter(painterCollider());
  world.step();
  EXPECT_TRUE(obj);
  EXPECT_EQ(g.obj.get(), &g.gameObject());
  // Gates remove themselves behind the painter even in edit mode (tiles do not).
  const float z = g.transform().position().z;
  movePainterTo(z + 17.5f);
  world.step();
  EXPECT_TRUE(obj);
  // The limit is strict, as for tiles: exactly 17.5 past keeps the gate, and a hundredth more
  // removes it.
  movePainterTo(z + 17.51f);
  world.step();
  setEditMode(*gm, false);
  EXPECT_FALSE(obj);
}

// ---- multiplier gates ------------------------------------------------------------------------

TEST_F(TrackTest, LastMultiplierGatePassedWins) {
  // Inactive gates are collected too, in the order of the scene tree. The test uses the first two.
  std::vector<BonusXP*> gates;
  for (const auto& o : world.scene().rootObjects())
    for (BonusXP* b : o->getComponentsInChildren<BonusXP>(true)) gates.push_back(b);
  ASSERT_GE(gates.size(), 2u);
  EXPECT_EQ(gates[0]->gameObject().getComponentInChildren<qf::TextMesh>(true)->text, gates[0]->multiStr);
  EXPECT_EQ(gm->multi, 1.0f);
  gates[0]->onTriggerEnter(colliderTagged(Tags::Player));
  EXPECT_EQ(gm->multiStr, "1");
  gates[1]->onTriggerEnter(painterCollider());
  // The gates are passed in reverse order, so a rule such as "the later in the list wins" would
  // fail here. Going through gate 1 again then shows that a gate already passed can take over once
  // more.
  gates[0]->onTriggerEnter(painterCollider());
  EXPECT_EQ(gm->multi, gates[0]->multi);
  EXPECT_EQ(gm->multiStr, gates[0]->multiStr);
  gates[1]->onTriggerEnter(painterCollider());  // no once-only guard
  EXPECT_EQ(gm->multiStr, gates[1]->multiStr);
  EXPECT_TRUE(gates[1]->gameObject().getComponent<qf::Animator>()->enabled());
}

// The template's labels already read like their gates, so build one whose label says otherwise.
TEST_F(TrackTest, MultiplierGateWritesItsTextOnItsFirstLabelWhenCreated) {
  qf::GameObject& o = world.scene().createObject("Gate3");
  // The first label sits one level deeper than the other, under a holder, so the gate has to
  // search its whole subtree and stop at the first text it meets.
  qf::GameObject& holder = world.scene().createObject("Holder", &o);
  qf::GameObject& label = world.scene().createObject("Label", &holder);
  label.addComponent<qf::TextMesh>().text = "x?";
  qf::GameObject& second = world.scene().createObject("Second", &o);
  second.addComponent<qf::TextMesh>().text = "x?";
  // The fields are filled in before the component is attached, because attaching it to an active
  // object runs its awake(), and that is when the label is written.
  auto made = std::make_unique<BonusXP>();
  made->multiStr = "x3";
  made->multi = 3.0f;
  o.attachComponent(std::move(made));
  EXPECT_EQ(label.getComponent<qf::TextMesh>()->text, "x3");
  EXPECT_EQ(second.getComponent<qf::TextMesh>()->text, "x?") << "only the first label found";
}

// A copy runs its gate's awake() with the whole copy active, so the label under it is found: a
// template whose label reads otherwise still shows the gate's multiplier on every copy.
TEST_F(TrackTest, CopiesOfAGateWriteTheirMultiplierOnTheirLabel) {
  qf::GameObject& original = world.scene().createObject("GateTemplate");
  original.setActive(false);
  qf::GameObject& label = world.scene().createObject("Label", &original);
  label.addComponent<qf::TextMesh>().text = "x?";
  auto made = std::make_unique<BonusXP>();
  made->multiStr = "x7";
  made->multi = 7.0f;
  original.attachComponent(std::move(made));
  original.setActive(true);  // a copy of an active object is active from its start
  // The original may have written its own label when it was switched on. Putting the wrong text
  // back makes sure that a copy showing "x7" wrote it itself and did not just inherit it.
  label.getComponent<qf::TextMesh>()->text = "x?";
  for (int i = 0; i < 3; ++i) {
    qf::GameObject& copy = world.scene().instantiate(original, {0.0f, 5.0f, 400.0f + 25.0f * i}, kIdentity);
    EXPECT_EQ(copy.getComponentInChildren<qf::TextMesh>()->text, "x7") << "copy " << i;
  }
  // And the real bonus set-piece: every gate's label reads its own multiplier.
  int gates = 0;
  for (const auto& o : world.scene().rootObjects())
    for (BonusXP* b : o->getComponentsInChildren<BonusXP>(true)) {
      if (b->gameObject().parent() == nullptr) continue;  // the hand-made ones above
      EXPECT_EQ(b->gameObject().getComponentInChildren<qf::TextMesh>(true)->text, b->multiStr);
      ++gates;
    }
  // The original and its three copies carry their gate on a root object and were skipped above, so
  // these ten belong to the level's own set-piece.
  EXPECT_EQ(gates, 10);
}

TEST_F(TrackTest, ZeroMultiplierGateNeverReacts) {
  qf::GameObject& o = world.scene().createObject("Gate0");
  qf::GameObject& label = world.scene().createObject("Label", &o);
  label.addComponent<qf::TextMesh>().text = "x?";
  qf::Animator& anim = o.addComponent<qf::Animator>();
  // Starts disabled, so that a gate which reacted by mistake would be caught by its animator being
  // switched on.
  anim.setEnabled(false);
  auto made = std::make_unique<BonusXP>();
  made->multiStr = "0";
  // The text and the number disagree on purpose: the text "0" alone makes the gate inert, even
  // with a multiplier of 9.
  made->multi = 9.0f;
  BonusXP& b = static_cast<BonusXP&>(o.attachComponent(std::move(made)));
  EXPECT_EQ(label.getComponent<qf::TextMesh>()->text, "x?") << "a \"0\" gate keeps its label";
  b.onTriggerEnter(painterCollider());
  EXPECT_EQ(gm->multi, 1.0f);
  EXPECT_FALSE(anim.enabled());
  EXPECT_FALSE(b.passed());
}

// ---- colour walls ----------------------------------------------------------------------------

int levelWithWallColor(ColorWallType type) {
  // Tries levels from 0 upwards with no upper limit, so the colour asked for must be one that some
  // level picks.
  for (int level = 0;; ++level)
    if (colorOfDrawIndex(ChangeColor::pickColorIndex(level)) == type) return level;
}

TEST_F(TrackTest, WallPickMakesNoExtraDrawWhenTheFirstDiffers) {
  for (int level = 0; level < 40; ++level) {
    SCOPED_TRACE(level);
    // Works out the two draws the pick is based on, from seeds level * 209 and level * 249. For
    // level 2 these are 418 and 498. For level 0 both seeds are 0, the draws are equal, and the
    // pick has to move to another colour.
    const int a = RandomNumberSeed::generateRandomInt(level * 209, 0, 7);
    const int s = RandomNumberSeed::generateRandomInt(level * 249, 0, 7);
    const int picked = ChangeColor::pickColorIndex(level);
    // Must directly follow the pick. The next raw number shows where the pick left the shared
    // generator, and any other draw in between would spoil that.
    const std::uint32_t after = qf::Random::nextUInt32();
    EXPECT_NE(picked, s);
    if (a != s) {
      EXPECT_EQ(picked, a);
      // Replays the expected end state: seed with level * 249, throw away one draw, and the next
      // number must match the one read after the pick.
      qf::Random::initState(level * 249);
      (void)qf::Random::nextUInt32();
      EXPECT_EQ(after, qf::Random::nextUInt32()) << "the pick drew again although the first colour differed";
    }
  }
  for (int level : {INT_MIN, INT_MAX, -1})
    EXPECT_NE(ChangeColor::pickColorIndex(level), RandomNumberSeed::generateRandomInt(seed::mul(level, 249), 0, 7));
}

TEST_F(TrackTest, RedWallRecoloursThePainterOnceAndRestartsTheBoost) {
  // Set before the wall is created, since the wall takes its colour from the current level when it
  // is made.
  GameManager::currentLevelIndex = levelWithWallColor(ColorWallType::RED);
  qf::GameObject& wallObj = world.scene().instantiate(world.templateNamed("ChangeColor2"), {0, 3.7f, 80}, kIdentity);
  ChangeColor& wall = *wallObj.getComponent<ChangeColor>();
  ASSERT_EQ(wall.ColorWallType, ColorWallType::RED);
  EXPECT_EQ(wallObj.getComponent<qf::MeshRenderer>()->sharedMaterialPtr(), gm->redWallMat);
  EXPECT_EQ(wall.particleSystem->startColor, gm->redWallColor);

  // The scene's runner, the first object tagged "Player".
  qf::GameObject& player = *world.scene().findWithTag(Tags::Player);
  player.transform().setPosition({2.0f, 1.0f, 70.0f});
  const std::size_t parts = player.childCount();
  wall.onTriggerEnter(colliderTagged(Tags::Player));  // the body alone does nothing
  EXPECT_FALSE(wall.used());

  // A boost is already running when the wall is hit, so the test can tell replacing it from
  // starting a second one beside it.
  const qf::RoutineHandle oldBoost = gm->startRoutine(gm->goBonusSpeed());
  gm->currentSpeedCoroutine = oldBoost;
  const std::size_t running = world.engine.routines().runningCount();
  wall.onTriggerEnter(painterCollider());
  EXPECT_EQ(*currentPaintColor(*gm), gm->redPainter);
  EXPECT_FALSE(world.engine.routines().isRunning(oldBoost));
  EXPECT_TRUE(world.engine.routines().isRunning(gm->currentSpeedCoroutine));
  // The count taken with the old boost running is unchanged: one routine stopped and one started.
  EXPECT_EQ(world.engine.routines().runningCount(), running);
  ASSERT_EQ(player.childCount(), parts + 1);
  // New children are added at the end, so the index equal to the old child count is the burst.
  qf::GameObject& burst = player.child(parts);
  EXPECT_EQ(burst.transform().position(), glm::vec3(2.0f, 2.0f, 70.0f));
  EXPECT_EQ(burst.transform().localScale(), glm::vec3(2.0f));
  const auto emitters = burst.getComponentsInChildren<qf::ParticleEmitter>(true);
  ASSERT_EQ(emitters.size(), 5u);
  for (const qf::ParticleEmitter* e : emitters) EXPECT_EQ(e->startColor, gm->redPainter);

  const qf::RoutineHandle boost = gm->currentSpeedCoroutine;
  // Blue is set by hand so that a second reaction would show: the wall would turn the painter red
  // again, restart the boost and add another burst.
  setPaintColor(*gm, gm->bluePainter);
  wall.onTriggerEnter(painterCollider());
  EXPECT_EQ(*currentPaintColor(*gm), gm->bluePainter);
  EXPECT_EQ(gm->currentSpeedCoroutine, boost);
  EXPECT_EQ(player.childCount(), parts + 1);
}

TEST_F(TrackTest, WallGoesOnlyWhenThePlayerIsMoreThan14Past) {
  qf::GameObject& wallObj = world.scene().instantiate(world.templateNamed("ChangeColor0"), {0, 3.7f, 80}, kIdentity);
  const qf::Ref<qf::GameObject> wall = wallObj;
  world.step();
  EXPECT_TRUE(wall) << "no player: nothing happens";
  colliderTagged(Tags::Player, {0.0f, 1.0f, 94.0f});
  world.step();
  EXPECT_TRUE(wall);
  // The wall stands at z 80, so this puts the first object tagged "Player" 14.01 past it, just
  // over the limit.
  world.scene().findWithTag(Tags::Player)->transform().setPosition({0.0f, 1.0f, 94.01f});
  world.step();
  EXPECT_FALSE(wall);
}

TEST_F(TrackTest, BurstIgnoresValuesOutsideTheSevenColours) {
  qf::GameObject& burst = world.scene().instantiate(world.templateNamed("ColorBurst"), glm::vec3(0.0f), kIdentity);
  const qf::Color before = burst.getComponent<qf::ParticleEmitter>()->startColor;
  // The seven colours have the values 0 to 6, so 7 and -1 are the nearest ones outside on either
  // side. init must leave the burst's colour as it was for both.
  burst.getComponent<initColorEffect>()->init(static_cast<ColorWallType>(7));
  burst.getComponent<initColorEffect>()->init(static_cast<ColorWallType>(-1));
  EXPECT_EQ(burst.getComponent<qf::ParticleEmitter>()->startColor, before);
  burst.getComponent<initColorEffect>()->init(ColorWallType::ORANGE);
  for (const qf::ParticleEmitter* e : burst.getComponentsInChildren<qf::ParticleEmitter>(true)) EXPECT_EQ(e->startColor, gm->orangePainter);
}

// A finished label (its animation calls removePoint) leaves the screen and is the one the next
// point shows again: back at the template's placement, moved by the new offset, in the new colour.
TEST_F(TrackTest, FinishedPointLabelsAreShownAgainInsteadOfCopied) {
  qf::GameObject& tpl = *gm->pointPf;
  tpl.transform().setLocalPosition({10.0f, 20.0f, 0.0f});
  // The fixture's template is bare. The text and label script are added before the first point is
  // shown, because labels are copied from the template.
  tpl.addComponent<qf::Text>();
  tpl.addComponent<pfPOINT>();
  gm->showPointLabel(qf::Color::fromBytes(36, 255, 0), 30.0f);
  gm->showPointLabel(qf::Color::fromBytes(255, 0, 175), 30.0f);
  ASSERT_EQ(labelCount(), 2u);
  qf::GameObject& first = gm->canvasPanel->child(0);
  first.transform().setLocalPosition({40.0f, 300.0f, 0.0f});  // where its float took it
  first.getComponent<pfPOINT>()->removePoint();
  EXPECT_FALSE(first.activeSelf()) << "a finished label is off the screen";

  gm->showPointLabel(qf::Color::fromBytes(200, 10, 10), -15.0f);
  EXPECT_EQ(labelCount(), 2u) << "the finished label is reused, not a new copy";
  EXPECT_TRUE(first.activeSelf());
  // The template's x of 10 plus the offset of -15 gives -5, and y is back at 20 instead of the 300
  // the label had floated to.
  EXPECT_EQ(first.transform().localPosition(), glm::vec3(-5.0f, 20.0f, 0.0f));
  EXPECT_EQ(first.getComponent<qf::Text>()->text(), "+1");
  EXPECT_EQ(first.getComponent<qf::Text>()->color, qf::Color::fromBytes(200, 10, 10));

  gm->showPointLabel(qf::Color::fromBytes(36, 255, 0), 30.0f);
  EXPECT_EQ(labelCount(), 3u) << "every label on screen: a new copy";

  // However fast points come, no more than ten labels are ever on screen: the oldest starts over.
  for (int i = 0; i < 30; ++i) gm->showPointLabel(qf::Color::fromBytes(36, 255, 0), 30.0f);
  EXPECT_EQ(labelCount(), 10u);
  for (const qf::GameObject& l : gm->canvasPanel->children()) EXPECT_TRUE(l.activeSelf());
}

// ---- breakable walls ---------------------------------------------------------------------------

class BreakableWallTest : public TrackTest {
 protected:
  void SetUp() override {
    TrackTest::SetUp();
    qf::GameObject& root = world.scene().createObject("Wall");
    root.transform().setPosition({0.0f, 0.0f, 30.0f});
    wall = &root.addComponent<Wall>();
    debris = &root.addComponent<WallDebris>();
    for (int i = 0; i < 3; ++i) {
      // The blocks stand side by side at x -1.5, 0 and 1.5, five units up so that they have room
      // to fall.
      qf::GameObject& block = world.scene().createObject("Block" + std::to_string(i), &root);
      block.transform().setLocalPosition({static_cast<float>(i) * 1.5f - 1.5f, 5.0f, 0.0f});
      qf::GameObject& look = world.scene().createObject("Look", &block);
      // All three blocks share one material and carry it on a child object. The wall must search
      // below each block, and recolouring the shared material in place would show up at once.
      look.addComponent<qf::MeshRenderer>().setSharedMaterial(shared);
      block.addComponent<qf::BoxCollider>();
      qf::Rigidbody& body = block.addComponent<qf::Rigidbody>();
      // Kinematic and without gravity, a block hangs in place until the wall lets it go.
      body.setKinematic(true);
      body.setUseGravity(false);
      wall->blocsObj.push_back(block);
    }
  }
  qf::Rigidbody& body(int i) { return *wall->blocsObj[static_cast<std::size_t>(i)]->getComponent<qf::Rigidbody>(); }
  qf::MeshRenderer& look(int i) {
    return *wall->blocsObj[static_cast<std::size_t>(i)]->getComponentInChildren<qf::MeshRenderer>();
  }

  qf::MaterialPtr shared = std::make_shared<qf::Material>(qf::Material{"blockMat", qf::Color::fromBytes(10, 20, 30)});
  Wall* wall = nullptr;
  WallDebris* debris = nullptr;
};

TEST_F(BreakableWallTest, BurstsOnceInThePaintersColourOfThatMoment) {
  // Releasing the blocks depends on the wall's burst flag. Called before any trigger has set it,
  // this does nothing.
  wall->ExploseWall();  // a standing wall stays standing
  EXPECT_TRUE(body(0).isKinematic());
  wall->onTriggerEnter(colliderTagged(Tags::Increaser));
  EXPECT_FALSE(wall->isExplose);

  setPaintColor(*gm, gm->yellowPainter);
  wall->onTriggerEnter(colliderTagged(Tags::Player));
  EXPECT_TRUE(wall->isExplose);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(body(i).isKinematic());
    EXPECT_TRUE(body(i).useGravity());
    EXPECT_EQ(look(i).sharedMaterial()->color, gm->yellowPainter);
  }
  EXPECT_EQ(shared->color, qf::Color::fromBytes(10, 20, 30)) << "blocks recolour their own copies";

  setPaintColor(*gm, gm->bluePainter);
  // The wall has already burst, so this contact does not repaint the blocks: they keep the yellow
  // of the moment they broke.
  wall->onTriggerEnter(painterCollider());
  EXPECT_EQ(look(0).sharedMaterial()->color, gm->yellowPainter);

  // Released blocks get no push: they fall straight down.
  const glm::vec3 start = wall->blocsObj[1]->transform().position();
  world.step(20, 0.02f);
  const glm::vec3 now = wall->blocsObj[1]->transform().position();
  EXPECT_LT(now.y, start.y - 0.5f);
  EXPECT_NEAR(now.x, start.x, 1e-3f);
  EXPECT_NEAR(now.z, start.z, 1e-3f);
}

// Loose blocks must not outlive the collapse: pushed along by the runner they would end up in
// the throw lane. They tumble for `lifetime`, shrink over `fadeTime`, and are gone.
TEST_F(BreakableWallTest, LooseBlocksShrinkAwayAfterTheCollapseAndAStandingWallKeepsThem) {
  world.step(200, 0.02f);  // a standing wall keeps its blocks, however long
  EXPECT_EQ(wall->gameObject().childCount(), 3u);

  const glm::vec3 scale = wall->blocsObj[0]->transform().localScale();
  wall->onTriggerEnter(painterCollider());
  // Stops two steps short of the end of the lifetime. A lifetime of 2 s, for example, makes 100
  // steps of 0.02 s, and 98 are run.
  world.step(static_cast<int>(debris->lifetime / 0.02f) - 2, 0.02f);
  EXPECT_EQ(wall->blocsObj[0]->transform().localScale(), scale) << "whole while they tumble";
  // Half the fade plus the two steps held back above lands near the middle of the shrinking. A
  // fade of 1 s would give 25 + 2 steps. The checks below are therefore loose: under 90 percent of
  // full size, but not yet zero.
  world.step(static_cast<int>(debris->fadeTime / 0.02f / 2.0f) + 2, 0.02f);
  const glm::vec3 shrinking = wall->blocsObj[0]->transform().localScale();
  EXPECT_LT(shrinking.x, scale.x * 0.9f);
  EXPECT_GT(shrinking.x, 0.0f);
  // Another full fade on top of the half already run goes well past the end, so the blocks must be
  // gone by now.
  world.step(static_cast<int>(debris->fadeTime / 0.02f) + 2, 0.02f);
  EXPECT_EQ(wall->gameObject().childCount(), 0u);
  EXPECT_FALSE(wall->blocsObj[0]) << "the wall's handles read as gone";
  wall->ExploseWall();  // releasing again finds nothing and does nothing
}

// The designer's wall clears its own debris.
TEST_F(TrackTest, TheWallTemplateClearsItsLooseBlocks) {
  qf::GameObject& copy = world.scene().instantiate(world.templateNamed("BreakWall"), {0.0f, 0.0f, 60.0f}, kIdentity);
  const std::size_t blocks = copy.getComponent<Wall>()->blocsObj.size();
  // A wall with no blocks would end with no children if it never burst at all, so the template
  // must have some for the last check to mean anything.
  ASSERT_GT(blocks, 0u);
  ASSERT_TRUE(copy.getComponent<WallDebris>());
  copy.getComponent<Wall>()->onTriggerEnter(colliderTagged(Tags::Player));
  // 150 steps of 0.02 s are 3 s, which has to cover both the tumbling and the shrinking. The
  // wall's root itself stays and can still be asked for its children.
  world.step(150, 0.02f);
  EXPECT_EQ(copy.childCount(), 0u);
}

TEST_F(BreakableWallTest, EmptyWallOnlySetsTheFlag) {
  // This empties just the wall's list; the blocks remain in the scene. Bursting with nothing to
  // release must still record that the wall has burst.
  wall->blocsObj.clear();
  wall->onTriggerEnter(painterCollider());
  EXPECT_TRUE(wall->isExplose);
}

}  // namespace
