/*
 * Fills the global type registry with the UI component classes, pairing each with a string that
 * the compiler does not check against the class name.
 */
#include "engine/ui/UiTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace qf {

void registerUiTypes() {
  TypeRegistry& r = TypeRegistry::global();
  r.add<Canvas>("Canvas");
  r.add<RectTransform>("RectTransform");
  r.add<Image>("Image");
  r.add<Text>("Text");
  r.add<Slider>("Slider");
  r.add<Button>("Button");
}

}  // namespace qf
