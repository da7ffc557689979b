// Script commands for play: `drag-flag ROW COL` drags a flag from the HUD's flag icon to a
// tile's place on the screen, through the real touch path, event system and pick ray.
#include <climits>
#include <cmath>
#include <sstream>
#include <string>

#include "app/Runner.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "engine/ui/RectTransform.h"
#include "game/board/Block.h"
#include "game/board/BlockMgr.h"
#include "game/board/DragMgr.h"
#include "game/characters/CameraMgr.h"
#include "game/core/Consts.h"
#include "game/screens/UIMgr.h"

namespace Varnok {

namespace {

using Result = std::optional<Runner::CommandError>;

// Two whole numbers that fit an int; anything else (a third word, a number that would wrap) is
// refused rather than read as some other tile.
bool ParseCell(const std::string& rest, int& row, int& col) {
  std::istringstream in(rest);
  long long r = 0, c = 0;
  std::string tail;
  if (!(in >> r >> c) || (in >> tail)) return false;
  if (r < INT_MIN || r > INT_MAX || c < INT_MIN || c > INT_MAX) return false;
  row = static_cast<int>(r);
  col = static_cast<int>(c);
  return true;
}

Result DragFlag(Runner& r, const ScriptLine& l) {
  int row = 0, col = 0;
  ParseCell(l.rest, row, col);
  auto& ui = UIMgr::Instance();
  eng::Node* hud = nullptr;
  for (auto& e : ui.OpenScreens())
    if (e.name == EnumsUI::MainUI) hud = e.node;
  if (!hud) return Runner::CommandError{2, "drag-flag: the HUD (MainUI) is not open"};
  DragExt* icon = hud->GetComponentInChildren<DragExt>();
  auto* rt = icon ? icon->node()->GetComponent<eng::RectTransform>() : nullptr;
  if (!rt) return Runner::CommandError{2, "drag-flag: the HUD has no flag icon"};
  Block* tile = BlockMgr::Instance().GetBlock(row, col);
  if (!tile) return Runner::CommandError{2, "drag-flag: the board has no tile at row " + std::to_string(row) +
                                                 ", column " + std::to_string(col)};
  CameraMgr* cam = CameraMgr::Instance();
  if (!cam || !cam->camera()) return Runner::CommandError{2, "drag-flag: there is no main camera"};

  eng::World& w = r.world();
  eng::Vec2 size = w.input().screenSize();
  eng::Mat4 vp = cam->camera()->ProjectionMatrix(size.x / size.y) * cam->camera()->ViewMatrix();
  eng::Vec3 ndc = vp.MultiplyPoint(tile->GetTransform()->position());
  eng::Vec2 to{(ndc.x + 1) * 0.5f * size.x, (ndc.y + 1) * 0.5f * size.y};
  eng::Vec2 from = rt->ScreenCenter();
  // Press on the icon, move over eight frames to the tile, lift there.
  r.Touch(eng::TouchPhase::Began, from);
  for (int i = 1; i <= 8; ++i) r.Touch(eng::TouchPhase::Moved, from + (to - from) * (static_cast<float>(i) / 8));
  bool flaggedBefore = tile->IsFlag();
  r.Touch(eng::TouchPhase::Ended, to);
  w.input().ClearTouches();
  w.Frame(Runner::kFrameStep);
  // The game refuses a drop it does not allow (a tile out of reach, no flags left) without a
  // word; the script is told, as a tap on a covered control is.
  if (flaggedBefore || !tile->IsFlag())
    return Runner::CommandError{2, "drag-flag " + std::to_string(row) + " " + std::to_string(col) +
                                       ": the flag was not placed (the tile is out of reach, flagged or"
                                       " taken, or no flags are left)"};
  return std::nullopt;
}

}  // namespace

void AddBoardCommands(Runner& r) {
  r.AddCommand("drag-flag", DragFlag, [](const ScriptLine& l) -> std::string {
    int row, col;
    return ParseCell(l.rest, row, col) ? "" : "drag-flag needs a row and a column";
  });
}

}  // namespace Varnok
