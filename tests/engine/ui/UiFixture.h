#pragma once
// A headless world with the UI module, a 540 x 960 frame (half the reference resolution, so the
// canvas scale is 0.5 and canvas units and pixels differ) and helpers to build UI objects.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/PointerEvent.h"
#include "engine/render/OverlayList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiTypes.h"
#include "support/TestWorld.h"

namespace qf::test {

/// Records the pointer hooks it receives.
struct PointerLog : Behaviour {
  struct Entry {
    char phase;  // 'D', 'M' (drag), 'U'
    PointerEvent event;
  };
  std::vector<Entry> entries;
  void onPointerDown(const PointerEvent& e) override { entries.push_back({'D', e}); }
  void onPointerDrag(const PointerEvent& e) override { entries.push_back({'M', e}); }
  void onPointerUp(const PointerEvent& e) override { entries.push_back({'U', e}); }
  [[nodiscard]] std::string phases() const {
    std::string s;
    for (const Entry& e : entries) s += e.phase;
    return s;
  }
};

class UiWorld : public ::testing::Test {
 protected:
  UiWorld() {
    registerUiTypes();
    ui = &w.engine.addModule<UiModule>();
    overlay = &w.engine.addModule<OverlayList>();
    ui->setScreenSize(glm::vec2(540.0f, 960.0f));
  }

  /// A top-level canvas.
  GameObject& canvas(Scene& s, int sortOrder = 0) {
    GameObject& o = s.createObject("Canvas");
    o.addComponent<Canvas>().sortOrder = sortOrder;
    return o;
  }

  /// An object with a RectTransform at `pos` (canvas units from the parent's centre) of `size`.
  GameObject& rect(Scene& s, GameObject& parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
    GameObject& o = s.createObject(name, &parent);
    RectTransform& rt = o.addComponent<RectTransform>();
    rt.setSizeDelta(size);
    rt.setAnchoredPosition(pos);
    return o;
  }

  /// A rect with an Image that records pointer hooks.
  GameObject& target(Scene& s, GameObject& parent, const std::string& name, glm::vec2 pos, glm::vec2 size,
                     bool raycast = true) {
    GameObject& o = rect(s, parent, name, pos, size);
    o.addComponent<Image>().raycastTarget = raycast;
    o.addComponent<PointerLog>();
    return o;
  }

  void press(glm::vec2 p, PointerPhase phase = PointerPhase::Down, int id = 0) {
    ui->pushPointer({phase, p, id});
  }

  static PointerLog& log(GameObject& o) { return *o.getComponent<PointerLog>(); }

  TestWorld w;
  UiModule* ui = nullptr;
  OverlayList* overlay = nullptr;
};

}  // namespace qf::test
