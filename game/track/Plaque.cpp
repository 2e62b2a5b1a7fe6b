/*
 * Runs a floor tile through its looks (plain, bonus, malus) and its contact with the painter.
 * Entering paints and scores an ordinary tile once, while staying on a malus tile drains ink for
 * as long as contact lasts. The isMalus flag separates the two paths, so the look and the flag
 * must change together, as InitMalusColor and resetMalus do. Diamonds, gates and splashes are
 * copied from templates when first asked for and then kept by reference.
 */
#include "game/track/Plaque.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/render/SpriteRenderer.h"
#include "game/common/AnimFlags.h"
#include "game/common/Tags.h"
#include "game/control/GameManager.h"
#include "game/track/PaintColor.h"
#include "game/track/TrackSweeper.h"
#include "game/common/Sounds.h"

namespace {

// The bonus look's base: black, see-through. 0.65 is no whole 0-255 step, so it is a float.
constexpr qf::Color kBonusBaseColor{0.0f, 0.0f, 0.0f, 0.65f};

}  // namespace

// The plain branch sets colours only. It neither clears isBonus nor shows a top sprite that the
// bonus branch has hidden.
void Plaque::InitColor(bool isForBonus) {
  if (isForBonus) {
    isBonus = true;
    if (qf::SpriteRenderer* top = renderer.get()) top->setEnabled(false);
    if (qf::SpriteRenderer* base = baseRenderer.get()) base->color = kBonusBaseColor;
  } else {
    if (qf::SpriteRenderer* top = renderer.get()) top->color = borderColor;
    if (qf::SpriteRenderer* base = baseRenderer.get()) base->color = plaqueColor;
  }
}

// Can be called repeatedly: the mark is copied once and afterwards just switched on again. The
// mark template needs a SpriteRenderer on its top object, since without one malusMark stays empty
// and the next call makes another copy.
void Plaque::InitMalusColor() {
  if (qf::SpriteRenderer* base = baseRenderer.get()) base->color = malusColor;
  qf::SpriteRenderer* top = renderer.get();
  if (top) top->color = malusColor;
  isMalus = true;
  if (top) top->setEnabled(true);  // undoes the hidden top sprite of the bonus look
  if (!malusMark)
    if (const qf::GameObject* pf = malusMarkPf.get())
      malusMark = scene().instantiate(*pf, &gameObject()).getComponent<qf::SpriteRenderer>();
  if (qf::SpriteRenderer* mark = malusMark.get()) mark->setEnabled(true);
}

// The mark is hidden rather than destroyed so that InitMalusColor can reuse it. The top sprite
// stays enabled and isBonus is untouched, so this gives the plain colours, not the bonus look.
void Plaque::resetMalus() {
  if (qf::SpriteRenderer* base = baseRenderer.get()) base->color = plaqueColor;
  if (qf::SpriteRenderer* top = renderer.get()) top->color = borderColor;
  if (qf::SpriteRenderer* mark = malusMark.get()) mark->setEnabled(false);
  neverEdit = true;
  isMalus = false;
}

// Returns the child already held, or copies the template under this tile and remembers the copy.
// Null means there is neither a child nor a template, so callers must test the result.
qf::GameObject* Plaque::makeChild(qf::Ref<qf::GameObject>& child, const qf::Ref<qf::GameObject>& pf) {
  if (qf::GameObject* made = child.get()) return made;
  const qf::GameObject* original = pf.get();
  if (!original) return nullptr;
  qf::GameObject& copy = scene().instantiate(*original, &gameObject());
  child = copy;
  return &copy;
}

qf::GameObject* Plaque::makeDiams() { return makeChild(diams, diamsPf); }

qf::GameObject* Plaque::makeIncreaser() { return makeChild(Increaser, IncreaserPf); }

// Removes only the Animator component but the whole splash object.
void Plaque::removeAnimation() {
  if (qf::Animator* a = animator.get()) scene().destroy(*a);
  if (qf::GameObject* sprite = spriteAnimation.get()) scene().destroy(*sprite);
}

// A malus tile is turned away before isValid is set, so it can still be painted later if
// resetMalus clears it.
void Plaque::onTriggerEnter(qf::Collider& other) {
  if (!other.gameObject().compareTag(Tags::Painter) || isValid || isMalus) return;
  isValid = true;
  // The splash is optional: without a template this does nothing and painting goes on.
  makeChild(spriteAnimation, splashPf);
  if (qf::Animator* a = animator.get()) a->setBool(AnimFlags::isCenter, true);
  if (auto* own = gameObject().getComponent<qf::Animator>()) own->setEnabled(true);

  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  const std::optional<qf::Color> paint = currentPaintColor(*gm);
  // Bonus tiles skip the recolouring, as their top sprite is hidden, but still score a point and
  // show the label.
  if (!isBonus && paint)
    if (qf::SpriteRenderer* top = renderer.get()) top->color = *paint;
  gm->score += 1;
  Sounds::playPaint(engine());
  // The label reads the colour again: it is the painter's colour of this very moment.
  gm->showPointLabel(currentPaintColor(*gm).value_or(qf::Color{}), kPointLabelOffsetX);
}

// isValid is not consulted, so the drain repeats with each stay callback. Invulnerability
// suppresses both the loss and the sound.
void Plaque::onTriggerStay(qf::Collider& other) {
  if (!isMalus || !other.gameObject().compareTag(Tags::Painter)) return;
  GameManager* gm = GameManager::instance.get();
  if (!gm || gm->isInvulnarable) return;
  gm->decEncre(kMalusDrainPerStep);
  Sounds::play(engine(), Sounds::Malus);
}

// The sweeper is told to keep tiles in edit mode, unlike gates, so that a designer can go on
// editing those behind the painter. A tile with no sweeper above it is not registered for removal.
void Plaque::start() {
  if (TrackSweeper* sweeper = TrackSweeper::above(*this))
    sweeper->add(*this, transform().position().z + kRemoveDistance, /*keptInEditMode=*/true);
}

void Plaque::describe(qf::SchemaBuilder<Plaque>& s) {
  s.field("idTop", &Plaque::idTop)
      .field("idRight", &Plaque::idRight)
      .field("idLeft", &Plaque::idLeft)
      .field("idBottom", &Plaque::idBottom)
      .field("topPlaque", &Plaque::topPlaque)
      .field("rightPlaque", &Plaque::rightPlaque)
      .field("leftPlaque", &Plaque::leftPlaque)
      .field("bottomPlaque", &Plaque::bottomPlaque)
      .field("diams", &Plaque::diams)
      .field("Increaser", &Plaque::Increaser)
      .field("id", &Plaque::id)
      .field("idH", &Plaque::idH)
      .field("animator", &Plaque::animator)
      .field("spriteAnimation", &Plaque::spriteAnimation)
      .field("ispecial", &Plaque::ispecial)
      .field("isMalus", &Plaque::isMalus)
      .field("renderer", &Plaque::renderer)
      .field("baseRenderer", &Plaque::baseRenderer)
      .field("malusMark", &Plaque::malusMark)
      .field("typePlaqueBonus", &Plaque::typePlaqueBonus)
      .field("diamsPf", &Plaque::diamsPf)
      .field("IncreaserPf", &Plaque::IncreaserPf)
      .field("malusMarkPf", &Plaque::malusMarkPf)
      .field("splashPf", &Plaque::splashPf)
      .op("InitMalusColor", &Plaque::InitMalusColor)
      .op("resetMalus", &Plaque::resetMalus)
      .op("removeAnimation", &Plaque::removeAnimation)
      .op("InitColor", &Plaque::InitColor);
}
