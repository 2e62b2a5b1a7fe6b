#pragma once
// Registration of the UI component types with the type registry (scene files name them:
// "Canvas", "RectTransform", "Image", "Text", "Slider", "Button").

namespace qf {

/// Registers the UI types; calling it again is harmless.
void registerUiTypes();

}  // namespace qf
