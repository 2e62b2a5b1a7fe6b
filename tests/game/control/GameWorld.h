#pragma once
// A headless game world for the control and ink tests: the engine with the modules the game
// control uses (settings, analytics, social client, physics, tweens, input), a template library
// holding the point-label template, and a "GameScene" built in code that wires the GameManager,
// the ink gauge, the painter with its end pieces, the labels, the progress bar, the end-of-level
// panel and (optionally) the finish line and the bonus ground.
//
// Reloading "GameScene" (a tap after a loss or a win) rebuilds the same scene, so the handles
// below always name the current scene's objects.

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/services/AnalyticsClient.h"
#include "engine/services/SettingsStore.h"
#include "engine/services/SocialClient.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "game/Register.h"
#include "game/common/Tags.h"
#include "game/control/GameManager.h"
#include "game/finale/RewardEffect.h"
#include "game/ink/IncreaseEncre.h"
#include "support/TestWorld.h"

namespace game_test {

/// Where the scene puts things. The finish line's z is chosen so that its distance test reads
/// exact floats: with arrive z = 1.3 the gap to the roller is |roller z|.
struct SceneLayout {
  /// False: the engine runs without a tween system (tools and bare sessions), so tweened
  /// counters and the ink's rise land on their end values at once.
  bool withTweenSystem = true;
  bool withArrive = true;
  bool withGroundBonus = true;
  float arriveZ = 1.3f;
  /// The roller's world z at the start (the painter assembly's z; the roller sits at its origin).
  float painterZ = -102.0f;
  /// Adds objects right after the manager, before the ink gauge (probes that run between them).
  std::function<void(qf::Scene&)> afterManager = nullptr;
};

/// Handles on the objects of the current "GameScene".
struct SceneObjects {
  qf::Ref<qf::GameObject> managerObject;
  qf::Ref<GameManager> gm;
  qf::Ref<IncreaseEncre> gauge;
  qf::Ref<qf::GameObject> painterContainer, painter, painterColor, left, right;
  qf::Ref<qf::MeshRenderer> painterMesh;
  qf::Ref<qf::GameObject> canvasPanel, arrive, groundBonus, panel;
  qf::Ref<qf::Text> scoreText, scoreTextTmp, diamsText, levelText, multiText;
  qf::Ref<qf::Slider> slider;
  qf::Ref<qf::Image> inkImage;
  qf::Ref<RewardEffect> reward;
};

/// The point label template's own place under the panel.
inline constexpr glm::vec3 kPointLabelPlace{100.0f, 200.0f, 0.0f};

class GameWorld {
 public:
  /// With `storeFile` the settings store is that file, opened as the program opens it; else
  /// it lives in memory.
  explicit GameWorld(SceneLayout layout = {}, std::string socialAppId = "test-app-id",
                     const std::filesystem::path& storeFile = {})
      : layout_(layout) {
    qf::registerUiTypes();
    registerGameTypes();
    store = &w.engine.addModule<qf::SettingsStore>(storeFile.empty() ? qf::SettingsStore::inMemory()
                                                                      : qf::SettingsStore::openOrRecover(storeFile));
    analytics = &w.engine.addModule<qf::AnalyticsClient>();
    social = &w.engine.addModule<qf::SocialClient>(qf::SocialDesc{.appId = std::move(socialAppId)});
    physics = &w.engine.addModule<qf::PhysicsWorld>();
    input = &w.engine.addModule<qf::Input>();
    if (layout_.withTweenSystem) tweens = &w.engine.addModule<qf::TweenSystem>();

    qf::GameObject& point = templates.createObject("pointPf");
    point.transform().setLocalPosition(kPointLabelPlace);
    point.addComponent<qf::Text>().setText("template");
    pointTemplate = point;
  }

  /// Loads "GameScene" now; its objects are awake on return.
  void load() {
    w.engine.scenes().registerScene("GameScene", [this](qf::Scene& s) {
      build(s);
      return qf::Status{};
    });
    ASSERT_TRUE(w.engine.scenes().loadNow("GameScene").ok());
  }

  void step(int frames = 1, float dt = qf::test::TestWorld::kDt) { w.step(frames, dt); }
  /// A tap (press and release of the primary pointer) in the next frame, as a finger would.
  void tapNextFrame() {
    input->queue(pointer(qf::InputAction::Press));
    input->queue(pointer(qf::InputAction::Release));
  }
  /// Plays a script that taps at each of the given engine frame numbers.
  void playTapsAt(std::initializer_list<std::uint64_t> frames) {
    qf::InputScript script;
    for (std::uint64_t f : frames) {
      script.events.push_back({f, pointer(qf::InputAction::Press)});
      script.events.push_back({f, pointer(qf::InputAction::Release)});
    }
    input->play(std::move(script));
  }
  /// The engine's frame counter (frames run so far).
  std::uint64_t frame() const { return w.engine.time().frameCount; }

  GameManager& gm() { return *o.gm; }
  Encre& ink() { return *o.gauge->encreModel(); }
  /// Sets the ink to exactly `amount` (0 first, then the amount added: both exact in float).
  void setInk(float amount) {
    ink().decreaseMaluseEncre(ink().amount());
    ink().increaseMaluseEncre(amount);
  }
  /// Moves the roller to world z (the painter assembly carries it).
  void setPainterZ(float z) { o.painterContainer->transform().setPosition({0.0f, 0.0f, z}); }
  /// Point labels currently under the panel.
  std::size_t labelCount() const { return o.canvasPanel->childCount(); }
  qf::Text& label(std::size_t i) const { return *o.canvasPanel->child(i).getComponent<qf::Text>(); }

  qf::test::TestWorld w;
  qf::Scene templates{"templates"};
  qf::Ref<qf::GameObject> pointTemplate;
  qf::SettingsStore* store = nullptr;
  qf::AnalyticsClient* analytics = nullptr;
  qf::SocialClient* social = nullptr;
  qf::PhysicsWorld* physics = nullptr;
  qf::Input* input = nullptr;
  qf::TweenSystem* tweens = nullptr;
  SceneObjects o;

 private:
  static qf::InputEvent pointer(qf::InputAction action) {
    qf::InputEvent e;
    e.action = action;
    e.position = {216.0f, 300.0f};
    return e;
  }
  static qf::Ref<qf::Text> labelUnder(qf::Scene& s, qf::GameObject& parent, const char* name) {
    qf::GameObject& obj = s.createObject(name, &parent);
    return obj.addComponent<qf::Text>();
  }

  void build(qf::Scene& s) {
    o = {};
    // The manager first: it must be the shared instance before anything else starts.
    qf::GameObject& managerObj = s.createObject("GameManager");
    GameManager& gm = managerObj.addComponent<GameManager>();
    o.managerObject = managerObj;
    o.gm = gm;
    if (layout_.afterManager) layout_.afterManager(s);

    qf::GameObject& gaugeObj = s.createObject("Encre");
    o.gauge = gaugeObj.addComponent<IncreaseEncre>();

    qf::GameObject& container = s.createObject("painterContainer");
    container.transform().setPosition({0.0f, 0.0f, layout_.painterZ});
    qf::GameObject& body = s.createObject("painter", &container);
    body.transform().setLocalScale({1.0f, 0.43f, 1.0f});
    o.painterMesh = body.addComponent<qf::MeshRenderer>();
    qf::GameObject& roller = s.createObject("painterColor", &body);
    roller.transform().setLocalScale({0.9f, 0.4f, 0.9f});
    qf::GameObject& left = s.createObject("painterIncreaseLeft", &container);
    qf::GameObject& right = s.createObject("painterIncreaseRight", &container);
    left.setActive(false);
    right.setActive(false);
    o.painterContainer = container;
    o.painter = body;
    o.painterColor = roller;
    o.left = left;
    o.right = right;

    qf::GameObject& canvas = s.createObject("Canvas");
    o.scoreText = labelUnder(s, canvas, "scoreText");
    o.scoreTextTmp = labelUnder(s, canvas, "scoreTextTmp");
    o.diamsText = labelUnder(s, canvas, "diamsText");
    o.levelText = labelUnder(s, canvas, "currentLevelText2");
    qf::GameObject& bar = s.createObject("slider", &canvas);
    o.slider = bar.addComponent<qf::Slider>();
    qf::GameObject& gaugeImage = s.createObject("imgEncre", &canvas);
    o.inkImage = gaugeImage.addComponent<qf::Image>();
    qf::GameObject& pointPanel = s.createObject("canvasPanel", &canvas);
    o.canvasPanel = pointPanel;

    qf::GameObject& panel = s.createObject("panelScore2", &canvas);
    RewardEffect& reward = panel.addComponent<RewardEffect>();
    reward.newScoreOrScoreText = labelUnder(s, panel, "newScoreOrScoreText");
    reward.currentScore = labelUnder(s, panel, "currentScore");
    reward.currentScoreDiams = labelUnder(s, panel, "currentScoreDiams");
    o.multiText = labelUnder(s, panel, "multiText");
    panel.setActive(false);
    o.panel = panel;
    o.reward = reward;

    if (layout_.withGroundBonus) {
      qf::GameObject& ground = s.createObject("groundBonus");
      ground.setTag(std::string(Tags::GroundBonus));
      o.groundBonus = ground;
    }
    if (layout_.withArrive) {
      qf::GameObject& finish = s.createObject("Arrive");
      finish.setTag(std::string(Tags::Arrive));
      finish.transform().setPosition({0.0f, 0.0f, layout_.arriveZ});
      o.arrive = finish;
    }

    gm.painter = body;
    gm.painterColor = roller;
    gm.painterContainer = container;
    gm.painterIncreaseLeft = left;
    gm.painterIncreaseRight = right;
    gm.increase = o.gauge;
    gm.currentLevelText2 = o.levelText;
    gm.scoreText = o.scoreText;
    gm.scoreTextTmp = o.scoreTextTmp;
    gm.diamsText = o.diamsText;
    gm.multiText = o.multiText;
    gm.slider = o.slider;
    gm.canvasPanel = pointPanel;
    gm.pointPf = pointTemplate;
    gm.panelScore2 = panel;
    o.gauge->imgEncre = o.inkImage;
  }

  SceneLayout layout_;
};

}  // namespace game_test
