/*
 * Turns a press of P into a screenshot request to the display module, with a file name built from
 * the current date and time text.
 */
#include "game/display/ScreenshotManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Schema.h"
#include "engine/input/Input.h"
#include "engine/services/Display.h"

void ScreenshotManager::update() {
  const qf::Input* input = engine().module<qf::Input>();
  if (input && input->keyPressed("p")) TakeScreen();
}

void ScreenshotManager::TakeScreen() {
  qf::Display* display = engine().module<qf::Display>();
  if (!display) return;
  display->requestScreenshot(fileNameFor(display->localDateTimeText()));
}

std::string ScreenshotManager::fileNameFor(std::string_view dateTimeText) {
  std::string text(dateTimeText);
  // A slash would otherwise split the name into folders, and Windows does not allow a colon in a
  // file name. The replacements touch the date text alone, so the slash after "Recordings" stays.
  std::replace(text.begin(), text.end(), '/', '-');
  std::replace(text.begin(), text.end(), ':', '-');
  std::erase(text, ' ');
  return "Recordings/quillfen-" + text + ".png";
}

void ScreenshotManager::describe(qf::SchemaBuilder<ScreenshotManager>& s) { s.op("TakeScreen", &ScreenshotManager::TakeScreen); }
