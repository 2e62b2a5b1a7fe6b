/*
 * Turns the ink into a size level for the listener and a fill fraction for the image. awake() has
 * to run first, since update() and the ink operations use the model without a check. The last
 * level is kept between frames, so update() asks for a rescale only when the level has moved.
 */
#include "game/ink/IncreaseEncre.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Schema.h"
#include "engine/ui/Image.h"
#include "game/ink/InkListener.h"

void IncreaseEncre::awake() { encre = std::make_unique<Encre>(engine(), qf::Ref<qf::GameObject>(gameObject())); }

InkListener* IncreaseEncre::listener() const { return dynamic_cast<InkListener*>(sizeListener.get()); }

void IncreaseEncre::start() {
  if (InkListener* l = listener()) l->setInkSizeLevel(6);
}

void IncreaseEncre::update() {
  InkListener* gm = listener();
  if (!gm) return;

  // Size search: the first threshold at or below the ink percent gives the level.
  for (int i = 0; i < 100; ++i) {
    const double threshold = 100.0 + i * (-0.9);
    const float p = encre->GetEncreNormalized() * 100.0f;
    // An ink of 99.5 percent fails at 100, meets 99.1 at i = 1 and gives level 84. Below the last
    // threshold nothing matches and the listener keeps its level.
    if (threshold <= static_cast<double>(p)) {
      if (p <= 100.0f) {
        gm->setInkSizeLevel(85 - i);
      } else {
        // Above full the percent itself is the level, cut to a whole number: 150.7 gives 150.
        gm->setInkSizeLevel(static_cast<int>(p * 100.0f / 100.0f));
      }
      break;
    }
    if (p < 0.0f) gm->inkRanOut();
  }

  // One call per change, however many levels were crossed: the rescale uses the level itself.
  const int level = gm->inkSizeLevel();
  if (level < currentLevelPaint) {
    gm->inkSizeChanged(false, false);
  } else if (level > currentLevelPaint) {
    gm->inkSizeChanged(true, false);
  }
  // Read again after the calls, so a level the listener sets while handling them counts as
  // applied.
  currentLevelPaint = gm->inkSizeLevel();

  if (qf::Image* img = imgEncre.get()) img->setFillAmount(encre->GetEncreNormalized());
}

void IncreaseEncre::ChangeEncre(int amount) {
  encre->IncreaseEncre(amount);
  if (InkListener* l = listener()) l->inkSizeChanged(true, true);
}

void IncreaseEncre::decreaseMaluseEncre(float amount) { encre->decreaseMaluseEncre(amount); }

void IncreaseEncre::increaseMaluseEncre(float amount) { encre->increaseMaluseEncre(amount); }

void IncreaseEncre::describe(qf::SchemaBuilder<IncreaseEncre>& s) {
  s.field("imgEncre", &IncreaseEncre::imgEncre)
      .op("ChangeEncre", &IncreaseEncre::ChangeEncre)
      .op("decreaseMaluseEncre", &IncreaseEncre::decreaseMaluseEncre)
      .op("increaseMaluseEncre", &IncreaseEncre::increaseMaluseEncre);
}
