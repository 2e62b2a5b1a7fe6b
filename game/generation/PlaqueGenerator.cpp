/*
 * Plans a level as marks in flat lists, then turns the marks into scene objects. awake stamps
 * gate, diamond and pink forms into the lists, start builds the track from them, and update lays
 * further bonus groups as the painter advances. Stamping moves the spaceY cursor, while laying
 * moves firstY and nbY; the two meet through idH, the row-major index of both marks and tiles. The
 * random state is reseeded from the level number before nearly every draw, so the order of seeds,
 * draws and counter updates is part of the level: changing it changes existing levels.
 */
#include "game/generation/PlaqueGenerator.h"

#include <initializer_list>
#include <string>
#include <utility>

#include <glm/gtc/quaternion.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/services/Random.h"
#include "engine/render/MeshRenderer.h"
#include "game/common/Tags.h"
#include "game/control/GameManager.h"
#include "game/generation/Helper.h"
#include "game/generation/SeedMath.h"
#include "game/track/ChangeColor.h"
#include "game/track/Increaser.h"
#include "game/track/PaintColor.h"
#include "game/track/Plaque.h"
#include "game/track/TrackSweeper.h"

namespace {

// A form's cells from inclusive offset ranges, e.g. {{0, 22}, {27, 31}}.
std::vector<int> cells(std::initializer_list<std::pair<int, int>> ranges) {
  // Both ends are included: {0, 22} and {27, 31} give 23 + 5 = 28 cells. Ranges must be passed in
  // ascending order, because stampForm stops at the first cell past its limit.
  std::vector<int> out;
  for (const auto& [from, to] : ranges)
    for (int o = from; o <= to; ++o) out.push_back(o);
  return out;
}

FormType gate(std::vector<int> offsets, int sizeY, int decalX) {
  return FormType(PlaqueGenerator::Type1, std::move(offsets), false, sizeY, decalX);
}

// The reserved width is 0 because pink forms are stamped without a column shift.
FormType pink(std::initializer_list<std::pair<int, int>> ranges, int sizeY) {
  return FormType(PlaqueGenerator::Type1, cells(ranges), false, sizeY, 0);
}

int levelIndex() { return GameManager::currentLevelIndex; }

}  // namespace

PlaqueGenerator::PlaqueGenerator()
    : listDiams(kListSize, 0),
      listIncreaser(kListSize, 0),
      listPink(kListSize, 0),
      formType_0(gate({0, 1, 9, 10, 18, 19}, 3, 2)),
      formType_1(gate({0, 1, 2, 9, 10, 11, 18, 19, 20}, 3, 3)),
      formType_2(gate({0, 1, 2, 9, 10, 11, 18, 19, 20, 27, 28, 29}, 4, 3)),
      pinkForm_0_L(pink({{0, 22}, {27, 31}}, 3)),
      pinkForm_0_R(pink({{0, 17}, {22, 26}, {31, 35}}, 3)),
      pinkForm_1_C(pink({{0, 11}, {15, 19}, {25, 26}}, 3)),
      pinkForm_1_L(pink({{0, 19}, {27, 28}}, 4)),
      pinkForm_1_R(pink({{0, 17}, {25, 26}, {34, 35}}, 4)),
      pinkForm_2_L(pink({{0, 11}, {16, 19}, {25, 27}, {34, 35}}, 4)),
      pinkForm_2_R(pink({{0, 10}, {15, 19}, {25, 28}, {35, 35}}, 4)),
      pinkForm_3_L(pink({{0, 19}, {26, 28}, {35, 37}, {44, 44}}, 5)),
      pinkForm_3_R(pink({{0, 18}, {25, 27}, {34, 36}, {43, 44}}, 5)),
      pinkForm_4_L(pink({{0, 21}, {27, 29}}, 4)),
      pinkForm_4_R(pink({{0, 17}, {23, 26}, {33, 35}}, 4)),
      pinkForm_5_L(pink({{0, 22}, {27, 31}}, 4)),
      pinkForm_5_R(pink({{0, 17}, {22, 26}, {31, 35}}, 4)),
      pinkForm_6_L(pink({{0, 5}, {9, 14}, {18, 23}, {27, 32}}, 4)),
      pinkForm_6_R(pink({{3, 8}, {12, 17}, {21, 26}, {30, 35}}, 4)),
      pinkForm_2_C(pink({{0, 2}, {6, 11}, {15, 19}, {25, 26}}, 3)),
      pinkForm_3_C(pink({{0, 9}, {12, 14}, {17, 18}, {22, 22}, {26, 26}}, 3)),
      listChangeColorsPf(6) {}

// ---- creation ---------------------------------------------------------------------------------

void PlaqueGenerator::awake() {
  // The lists must be complete before start, where buildLevel reads them while laying tiles.
  initListDiams();
  InitGroupColor();
  decalZ = 0.0f;
}

void PlaqueGenerator::InitGroupColor() {
  // The order is the index that the sky draw picks from, so reordering changes the sky of existing
  // levels. Colours are copied and appended, so this is meant to run once per generator.
  for (const qf::Color* c : {&skyColor0,  &skyColor1,  &skyColor2,  &skyColor3,  &skyColor4,  &skyColor5,  &skyColor6,
                             &skyColor7,  &skyColor8,  &skyColor9,  &skyColor10, &skyColor11, &skyColor12, &skyColor13,
                             &skyColor14, &skyColor15, &skyColor16, &skyColor17, &skyColor18, &skyColor19})
    listColorsSky.push_back(*c);
}

// ---- placement lists --------------------------------------------------------------------------

void PlaqueGenerator::initListDiams() {
  for (std::size_t i = 0; i < listDiams.size(); ++i) {
    listDiams[i] = 0;
    if (i < listIncreaser.size()) listIncreaser[i] = 0;
    if (i < listPink.size()) listPink[i] = 0;
  }

  // The positions in these two lists are what the random draws select, and the switch in
  // generateListIncreaser also names gate forms by index. New forms therefore change which one a
  // given level gets.
  listFormType = {formType_0, formType_1, formType_2};
  listPinkFormType = {pinkForm_0_L, pinkForm_0_R, pinkForm_1_C, pinkForm_1_L, pinkForm_1_R, pinkForm_2_L,
                      pinkForm_2_R, pinkForm_3_L, pinkForm_3_R, pinkForm_4_L, pinkForm_4_R, pinkForm_5_L,
                      pinkForm_5_R, pinkForm_6_L, pinkForm_6_R, pinkForm_2_C, pinkForm_3_C};

  const int L = levelIndex();
  // Eight sections of one to three gate groups and a pink form each. They all run, even once the
  // cursor is past the stamping limit, so that the counters (and thus every later seed) do not
  // depend on where the limit cuts.
  for (int k = 0; k < 8; ++k) {
    // Level 3, section 2 is seeded with 302. The upper bound of range is excluded, so a is 1, 2 or
    // 3.
    qf::Random::initState(seed::add(seed::mul(L, 100), k));
    const int a = qf::Random::range(1, 4);
    // Only the last group of a section is double, and only if another came before it: a = 3 passes
    // false, false, true, and a = 1 passes false.
    for (int n = a; n >= 1; --n) generateListIncreaser(n == 1 && a != 1);
    // generateListPink stamps at the current cursor and only returns the distance, so the cursor
    // moves here, after the stamp.
    spaceY += generateListPink();
  }
}

// Writes value at every cell of the form, starting from the spaceY cursor, and overwrites any
// earlier mark in that list. It does not move the cursor, so a form and its partner can be stamped
// on the same rows.
void PlaqueGenerator::stampForm(const FormType& form, int shift, std::vector<int>& list, int value) const {
  for (const int o : form.listPositionX) {
    const int base = spaceY + o + kStampBase;
    // The limit is compared before the column shift is added, so where a form is cut does not
    // depend on the shift drawn.
    if (base > kStampLimit) return;  // offsets ascend: the rest of the form is past the limit too
    const int index = base + shift;
    if (index >= 0 && static_cast<std::size_t>(index) < list.size()) list[static_cast<std::size_t>(index)] = value;
  }
}

// Stamps one group of gate forms down the track, most with shrink gates beside them, and advances
// spaceY past each. In a double group the first form may become diamonds.
void PlaqueGenerator::generateListIncreaser(bool isDouble) {
  QF_ASSERT(listFormType.size() == 3, "gate forms not filled: initListDiams fills them");
  const int L = levelIndex();
  const int L100 = seed::mul(L, 100);
  // A reference, so the steps added below persist and feed the seeds of later groups and of the
  // pink forms.
  int& R = randNumberUse;

  qf::Random::initState(seed::add(L100, R));
  // The upper bound is excluded, so this yields 3. The draw is repeated for a double group from
  // the same seed and gives the same count.
  int count = qf::Random::range(3, 4);
  if (isDouble) {
    qf::Random::initState(seed::add(L100, R));
    count = qf::Random::range(3, 4);
  }
  // A double group follows another group of 3, so the sum is 3 + 3 = 6 and form 0 goes to the
  // diamond list.
  const int sum = precendant + count;
  precendant = count;
  const int diamondForm = (isDouble && sum >= 6) ? 0 : -1;

  for (int i = 0; i < count; ++i) {
    qf::Random::initState(seed::mul(seed::add(R, 110), L));
    const FormType& form = listFormType[static_cast<std::size_t>(qf::Random::range(0, 3))];
    qf::Random::initState(seed::add(L100, R));
    // The reserved width keeps the form inside the track: with nbX = 9, a form two wide gets a
    // shift from 1 to 6 and one three wide gets 1 to 5.
    const int b = qf::Random::range(1, nbX - form.decalX);
    // Stepped after the form's own draws and before the partner's, so the partner is drawn from a
    // new seed. Moving this line would change every level.
    R = seed::add(R, 10);

    stampForm(form, b, i == diamondForm ? listDiams : listIncreaser, 1);

    // The shrink gates that go with the form, on the other side of the track, same rows.
    const FormType* partner = nullptr;
    int d = 0;
    // The partner's shift is chosen so that the two never share a column. With b = 1 a form three
    // wide covers 1 to 3 and the partner starts at 5 or 6; with b = 5 the partner starts at 1 or 2
    // and ends at 3 at the latest.
    switch (b) {
      case 1: {
        qf::Random::initState(seed::add(L100, R));
        const int f = qf::Random::range(0, 2);
        partner = &listFormType[static_cast<std::size_t>(f)];
        d = 5;
        // Only the form two wide has space to move, so its shift is drawn again; the form three
        // wide keeps 5.
        if (f == 0) {
          qf::Random::initState(seed::add(L100, R));
          d = qf::Random::range(5, 7);
        }
        break;
      }
      case 2:
        partner = &listFormType[0];
        d = 6;
        break;
      case 4:
        partner = &listFormType[0];
        d = 1;
        break;
      case 5: {
        // This seed also includes i, unlike the one for b = 1, so the two cases must stay
        // separate.
        qf::Random::initState(seed::add(seed::add(L100, i), R));
        const int f = qf::Random::range(0, 2);
        partner = &listFormType[static_cast<std::size_t>(f)];
        d = 1;
        if (f == 0) {
          qf::Random::initState(seed::add(L100, R));
          d = qf::Random::range(1, 3);
        }
        break;
      }
      case 6:
        partner = &listFormType[1];
        d = 0;
        break;
      default:  // 3: the form stands in the middle, there is no room for a partner
        break;
    }
    // Mark 2 means a shrink gate and 1 a grow gate when generateGroupPlaque reads the list.
    // Partners are three rows high, never taller than the form beside them.
    if (partner) stampForm(*partner, d, listIncreaser, 2);

    // Leaves one empty row after the form: a height of 3 moves the cursor 9 * 4 = 36 cells.
    spaceY += nbX * (form.sizeY + 1);
  }
}

// Picks one pink form and marks it without a column shift. randNumberUse is read but not advanced,
// so the pink draw leaves the gate counter as it was.
int PlaqueGenerator::generateListPink() {
  QF_ASSERT(!listPinkFormType.empty(), "pink forms not filled: initListDiams fills them");
  const int L = levelIndex();
  qf::Random::initState(seed::add(seed::mul(L, 100), randNumberUse));
  const int k = qf::Random::range(0, static_cast<int>(listPinkFormType.size()));
  const FormType& form = listPinkFormType[static_cast<std::size_t>(k)];
  stampForm(form, 0, listPink, 1);
  // A height of 3 returns 9 * 5 = 45 cells, or five rows.
  return nbX * (form.sizeY + 2);
}

// ---- level build --------------------------------------------------------------------------------

void PlaqueGenerator::reportOnce(const std::string& what) {
  // The message text itself is the key. Groups are laid repeatedly, so without this a missing
  // template would be logged for every group.
  for (const std::string& r : reported_)
    if (r == what) return;
  reported_.push_back(what);
  spdlog::error("PlaqueGenerator on \"{}\": {}", gameObject().name(), what);
}

void PlaqueGenerator::start() { buildLevel(); }

// Builds everything in a fixed order, because later steps use the results of earlier ones: the
// container before the tiles, both paints before the gates are tinted, and the finish before the
// bonus piece.
void PlaqueGenerator::buildLevel() {
  if (built_) return;
  // Set at the start, so a second call returns at once, and code that tests built() must not run
  // in the middle of the build.
  built_ = true;
  const int L = levelIndex();

  qf::GameObject* parent = ParentLevel.get();
  if (!parent) reportOnce("ParentLevel is not set; the level is built at the top of the scene");
  qf::GameObject& container = scene().createObject("PlaqueContainer");
  container.setTag(std::string(Tags::PlaqueContainer));
  if (parent) container.transform().setParent(&parent->transform(), true);
  // The tiles and gates laid under it hand it their removal behind the painter.
  container.addComponent<TrackSweeper>();
  // generateGroupPlaque parents its tiles to this and lays none while it is unset.
  plaqueContainer = container;

  // Sky colour: the first draw of the level.
  qf::Random::initState(L);
  skyIndex_ = qf::Random::range(0, static_cast<int>(listColorsSky.size()));
  // The range check also covers an empty colour list, where no index is valid.
  if (skyIndex_ >= 0 && static_cast<std::size_t>(skyIndex_) < listColorsSky.size()) {
    if (skyMat)
      skyMat->color = listColorsSky[static_cast<std::size_t>(skyIndex_)];
    else
      reportOnce("skyMat is not set; the sky keeps its colour");
  }

  randomdStartColor();

  // The wall's template draw continues the start colour's sequence; creating the wall reseeds.
  wallColorType_ = generateWallChangeColor(true, 150.0f);
  // Needed before any group is laid, since gates take firstColor or secondColor when they are
  // created. Without a GameManager secondColor keeps its earlier value.
  if (const GameManager* gm = GameManager::instance.get()) secondColor = gm->painterColorOf(wallColorType_);

  // The first group uses the rows already set in firstY and nbY; each later call appends 21. That
  // makes six ordinary groups, then two bonus groups.
  generateGroupPlaque(true, false);
  for (int k = 0; k < 5; ++k) generateGroupPlaque(false, false);
  for (int k = 0; k < 2; ++k) generateGroupPlaque(false, true);

  // 126 is the row count of the six ordinary groups, 6 * 21, so the finish stands near the start
  // of the bonus ground.
  decalZ = sizeScale * 126.0f + 15.0f;
  generateArrive();
  generateBonus();
}

void PlaqueGenerator::randomdStartColor() {
  // Reseeds with its own multiple of the level, so the start colour does not depend on the sky
  // draw. The wall's template draw carries on from this state, so an extra draw here would change
  // the wall.
  qf::Random::initState(seed::mul(levelIndex(), 249));
  const int d = qf::Random::range(0, kColorWallTypeCount);
  // Stored before the GameManager check, so the colour type is known even when the paint cannot be
  // applied.
  startColorType_ = colorOfDrawIndex(d);
  GameManager* gm = GameManager::instance.get();
  if (!gm) {
    reportOnce("no GameManager: the painter's start colour cannot be applied");
    return;
  }
  const qf::Color c = gm->painterColorOf(startColorType_);
  if (setPaintColor(*gm, c)) {
    firstColor = currentPaintColor(*gm).value_or(c);  // read back from the material
  } else {
    reportOnce("GameManager painterColor has no mesh renderer; the start colour is not shown");
    firstColor = c;
  }
}

// Places the colour wall at posZ and returns the colour type it gives. When no usable template
// exists it still returns a type, so the caller can set secondColor either way.
ColorWallType PlaqueGenerator::generateWallChangeColor(bool isFirstWall, float posZ) {
  const int count = static_cast<int>(listChangeColorsPf.size());
  int k = 0;
  if (count > 0) {
    // With one template and lastChangeColor already 0 this would never end: nothing places a
    // second wall, and lastChangeColor starts at 999.
    do {
      k = qf::Random::range(0, count);
    } while (k == lastChangeColor && count > 1);
    // Recorded before the template is checked, so this index alone does not prove that a wall was
    // placed.
    lastChangeColor = k;
  }
  const qf::GameObject* wallPf = count > 0 ? listChangeColorsPf[static_cast<std::size_t>(k)].get() : nullptr;
  qf::GameObject* wallParent = ParentLevel.get();
  if (!wallPf || !wallPf->getComponent<ChangeColor>()) {
    reportOnce(count == 0 ? "listChangeColorsPf holds no colour-wall template; no colour wall is placed"
                          : "listChangeColorsPf entry " + std::to_string(k) +
                                " is not a template with ChangeColor; no colour wall is placed");
    // The painter still needs a second colour: the one that wall would have taken.
    return colorOfDrawIndex(ChangeColor::pickColorIndex(levelIndex()));
  }
  qf::GameObject& wall = scene().instantiate(*wallPf, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                             wallParent);
  ChangeColor* cc = wall.getComponent<ChangeColor>();
  cc->isFirstWall = isFirstWall;
  wall.transform().setPosition({0.0f, 3.7f, posZ});
  wall_ = wall;
  return cc->ColorWallType;
}

// Lays the tiles of rows firstY to nbY - 1 and one ground piece. Every call but the first moves
// that window on by 21 rows, even if the tiles then cannot be laid.
void PlaqueGenerator::generateGroupPlaque(bool isFirst, bool isForBonus) {
  if (!isFirst) {
    firstY = nbY;
    nbY += 21;
  }
  const qf::GameObject* tilePf = plaquePf.get();
  qf::GameObject* container = plaqueContainer.get();
  if (!tilePf || !tilePf->getComponent<Plaque>()) {
    reportOnce("plaquePf is not a template with Plaque; no tiles are laid");
  } else if (!container) {
    reportOnce("no PlaqueContainer (the level build makes it); no tiles are laid");
  } else {
    // Tile pitch 1 + b in both directions; the centre column sits on x = 0.
    const float b = tileGapFor(sizeScale);
    // For nbX = 9 this is 4 + 4b, so column 4 gives 4 + 4b - (4 + 4b) = 0 and column 0 gives -(4 +
    // 4b).
    const float x0 = static_cast<float>(nbX / 2) + b * static_cast<float>((nbX - 1) / 2);
    const glm::vec3 scale{sizeScale, sizeScaleY, sizeScale};
    const glm::quat identity{1.0f, 0.0f, 0.0f, 0.0f};
    const std::string bonusTag(Tags::PlaqueBonus);
    for (int c = 0; c < nbX; ++c) {
      const float x = static_cast<float>(c) + b * static_cast<float>(c) - x0;
      for (int r = firstY; r < nbY; ++r) {
        const float z = rowZ(r);
        qf::GameObject& tile = scene().instantiate(*tilePf, {x, 0.5f, z}, identity, container);
        tile.transform().setLocalScale(scale);
        Plaque& plaque = *tile.getComponent<Plaque>();
        // nbY already includes this group, so the same cell would get another id if it were laid
        // at another time; idH depends only on nbX, which is why the mark lists use it.
        plaque.id = Helper::GetFlatIndexWithCoords({c, r}, nbY);
        plaque.idH = Helper::GetFlatIndexWithCoordsOther({c, r}, nbX);
        if (isForBonus) tile.setTag(bonusTag);

        const int i = plaque.idH;
        // The first match wins: a cell marked for both a diamond and a gate gets the diamond, and
        // pink applies only where neither stands. LevelMap::of reads tiles back in this order.
        if (markAt(listDiams, i) == 1) {
          plaque.InitColor(isForBonus);
          if (qf::GameObject* d = plaque.makeDiams()) d->setActive(true);
        } else if (const int gate = markAt(listIncreaser, i); gate == 1 || gate == 2) {
          plaque.InitColor(isForBonus);
          if (qf::GameObject* g = plaque.makeIncreaser()) {
            // The kind first, so that the gate wakes up showing its own symbol in the very first
            // frame it is drawn.
            if (gate == 2)
              if (auto* inc = g->getComponent<Increaser>()) inc->isIncrease = false;
            g->setActive(true);
            // A grow gate shows the colour the painter carries on its stretch of track, a shrink
            // gate the other one; the wall between rows 59 and 60 swaps them.
            const bool beforeWall = i < kSecondColorFirstIdH;
            // The comparison covers four cases: before the wall, grow gives firstColor and shrink
            // secondColor; after it, grow gives secondColor and shrink firstColor.
            if (auto* look = g->getComponentInChildren<qf::MeshRenderer>())
              look->material().color = (gate == 1) == beforeWall ? firstColor : secondColor;
          }
        } else if (markAt(listPink, i) == 1) {
          plaque.InitColor(true);
          plaque.isMalus = true;
          plaque.InitMalusColor();
        } else {
          plaque.InitColor(isForBonus);
        }
      }
    }
  }

  if (const qf::GameObject* ground = groundPf.get()) {
    const float z0 = plaqueContainer ? plaqueContainer->transform().position().z : 0.0f;
    // The division is whole: nbY = 21 gives an offset of 35 and nbY = 42 gives 105, so consecutive
    // pieces lie 70 apart.
    const float z = z0 + 35.0f + static_cast<float>(nbY / 21 * 70 - 70);
    scene().instantiate(*ground, {0.0f, 0.4f, z}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), ParentLevel.get());
  } else {
    reportOnce("groundPf is not set; no ground pieces are laid");
  }
}

// Anything outside the list reads as 0, no mark, so rows laid beyond the planned area become plain
// tiles.
int PlaqueGenerator::markAt(const std::vector<int>& list, int idH) {
  return idH >= 0 && idH < kListSize && static_cast<std::size_t>(idH) < list.size() ? list[static_cast<std::size_t>(idH)] : 0;
}

// Answers from the marks rather than the tiles, so it does not notice a diamond or gate that has
// since been removed.
bool PlaqueGenerator::carriesDiamondOrGate(int idH) const {
  const int gate = markAt(listIncreaser, idH);
  return markAt(listDiams, idH) == 1 || gate == 1 || gate == 2;
}

// Row 0 is at z = 0 and each row adds 1 + b. Tiles and breakable walls both use this, so they line
// up.
float PlaqueGenerator::rowZ(int row) const {
  const float b = tileGapFor(sizeScale);
  return static_cast<float>(row) + b * static_cast<float>(row);
}

void PlaqueGenerator::generateArrive() {
  // decalZ must be set first; from buildLevel this comes to sizeScale * 126 + 11.6.
  const glm::vec3 at{0.0f, 0.0f, decalZ - 3.4f};
  if (const qf::GameObject* finish = arrivePf.get()) {
    qf::GameObject& copy = scene().instantiate(*finish, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), ParentLevel.get());
    copy.transform().setPosition(at);
  } else {
    reportOnce("arrivePf is not set; the level has no finish line");
  }
  // Stored even when there is no finish template, because generateBonus measures from it.
  groundArrivePosition = at;
}

void PlaqueGenerator::generateBonus() {
  const qf::GameObject* bonus = bonusPf.get();
  if (!bonus) {
    reportOnce("bonusPf is not set; the level has no bonus set-piece");
    return;
  }
  // The bonus piece stands 702 units past the finish line.
  const glm::vec3 at{0.0f, 0.4f, groundArrivePosition.z + 700.0f + 2.0f};
  qf::GameObject& copy = scene().instantiate(*bonus, {at.x, 0.0f, at.z}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), ParentLevel.get());
  copy.transform().setPosition(at);
  // Half a turn about the vertical axis, applied after the piece is in place.
  copy.transform().rotate(glm::angleAxis(glm::radians(-180.0f), glm::vec3(0.0f, 1.0f, 0.0f)), qf::Space::Self);
}

// ---- per frame ------------------------------------------------------------------------------------

void PlaqueGenerator::update() {
  const GameManager* gm = GameManager::instance.get();
  const qf::GameObject* painter = gm ? gm->painterContainer.get() : nullptr;
  if (!painter) return;
  const float z = painter->transform().position().z;
  // One count (and at most one group) per frame: a long jump is caught up over the next frames.
  if (z / 30.0f > static_cast<float>(nbNormalGenerate)) {
    nbNormalGenerate += 1;
    if (nbNormalGenerate >= 9) generateGroupPlaque(false, true);
  }
}

// ---- schema ---------------------------------------------------------------------------------------

void PlaqueGenerator::describe(qf::SchemaBuilder<PlaqueGenerator>& s) {
  // The placement lists, the forms and built_ are not registered here; awake and buildLevel fill
  // or set them at run time.
  s.field("nbX", &PlaqueGenerator::nbX)
      .field("nbY", &PlaqueGenerator::nbY)
      .field("firstY", &PlaqueGenerator::firstY)
      .field("sizeScale", &PlaqueGenerator::sizeScale)
      .field("sizeScaleY", &PlaqueGenerator::sizeScaleY)
      .field("decalZ", &PlaqueGenerator::decalZ)
      .field("groundArrivePosition", &PlaqueGenerator::groundArrivePosition)
      .field("spaceY", &PlaqueGenerator::spaceY)
      .field("randNumberUse", &PlaqueGenerator::randNumberUse)
      .field("precendant", &PlaqueGenerator::precendant)
      .field("skyColor0", &PlaqueGenerator::skyColor0)
      .field("skyColor1", &PlaqueGenerator::skyColor1)
      .field("skyColor2", &PlaqueGenerator::skyColor2)
      .field("skyColor3", &PlaqueGenerator::skyColor3)
      .field("skyColor4", &PlaqueGenerator::skyColor4)
      .field("skyColor5", &PlaqueGenerator::skyColor5)
      .field("skyColor6", &PlaqueGenerator::skyColor6)
      .field("skyColor7", &PlaqueGenerator::skyColor7)
      .field("skyColor8", &PlaqueGenerator::skyColor8)
      .field("skyColor9", &PlaqueGenerator::skyColor9)
      .field("skyColor10", &PlaqueGenerator::skyColor10)
      .field("skyColor11", &PlaqueGenerator::skyColor11)
      .field("skyColor12", &PlaqueGenerator::skyColor12)
      .field("skyColor13", &PlaqueGenerator::skyColor13)
      .field("skyColor14", &PlaqueGenerator::skyColor14)
      .field("skyColor15", &PlaqueGenerator::skyColor15)
      .field("skyColor16", &PlaqueGenerator::skyColor16)
      .field("skyColor17", &PlaqueGenerator::skyColor17)
      .field("skyColor18", &PlaqueGenerator::skyColor18)
      .field("skyColor19", &PlaqueGenerator::skyColor19)
      .field("firstColor", &PlaqueGenerator::firstColor)
      .field("secondColor", &PlaqueGenerator::secondColor)
      .field("plaqueContainer", &PlaqueGenerator::plaqueContainer)
      .field("nbNormalGenerate", &PlaqueGenerator::nbNormalGenerate)
      .field("lastChangeColor", &PlaqueGenerator::lastChangeColor)
      .field("plaquePf", &PlaqueGenerator::plaquePf)
      .field("groundPf", &PlaqueGenerator::groundPf)
      .field("bonusPf", &PlaqueGenerator::bonusPf)
      .field("arrivePf", &PlaqueGenerator::arrivePf)
      .field("ParentLevel", &PlaqueGenerator::ParentLevel)
      .field("listChangeColorsPf", &PlaqueGenerator::listChangeColorsPf)
      .field("skyMat", &PlaqueGenerator::skyMat)
      .op("InitGroupColor", &PlaqueGenerator::InitGroupColor)
      .op("randomdStartColor", &PlaqueGenerator::randomdStartColor)
      .op("generateArrive", &PlaqueGenerator::generateArrive)
      .op("generateBonus", &PlaqueGenerator::generateBonus);
}
