// Script commands for play: `drag-flag ROW COL` drags a flag from the HUD's flag icon to a
// tile's place on the screen, through the real touch path, event system and pick ray;
// `drag-hold ROW COL` makes the same drag and keeps the finger down over the tile.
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
#include "game/characters/CameraMgr.h"
#include "game/characters/DragMgr.h"
#include "game/core/Consts.h"
#include "game/core/UIMgr.h"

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

// Where a drag of the flag starts (the HUD's flag icon) and where the tile at the line's row and
// column lies on the screen; an error when the HUD, the icon, the tile or the camera is missing.
struct DragPath {
  int row = 0, col = 0;
  Block* tile = nullptr;
  eng::Vec2 from, to;
};
Result AimDrag(Runner& r, const ScriptLine& l, const char* command, DragPath& path) {
  ParseCell(l.rest, path.row, path.col);
  const int row = path.row, col = path.col;
  const std::string name = command;
  auto& ui = UIMgr::Instance();
  eng::Node* hud = nullptr;
  for (auto& e : ui.OpenScreens())
    if (e.name == EnumsUI::MainUI) hud = e.node;
  if (!hud) return Runner::CommandError{kExitBadInput, name + ": the HUD (MainUI) is not open"};
  DragExt* icon = hud->GetComponentInChildren<DragExt>();
  auto* rt = icon ? icon->node()->GetComponent<eng::RectTransform>() : nullptr;
  if (!rt) return Runner::CommandError{kExitBadInput, name + ": the HUD has no flag icon"};
  path.tile = BlockMgr::Instance().GetBlock(row, col);
  if (!path.tile)
    return Runner::CommandError{kExitBadInput, name + ": the board has no tile at row " + std::to_string(row) + ", column " +
                                       std::to_string(col)};
  CameraMgr* cam = CameraMgr::Instance();
  if (!cam || !cam->camera()) return Runner::CommandError{kExitBadInput, name + ": there is no main camera"};
  eng::Vec2 size = r.world().input().screenSize();
  eng::Mat4 vp = cam->camera()->ProjectionMatrix(size.x / size.y) * cam->camera()->ViewMatrix();
  eng::Vec3 ndc = vp.MultiplyPoint(path.tile->GetTransform()->position());
  path.to = {(ndc.x + 1) * 0.5f * size.x, (ndc.y + 1) * 0.5f * size.y};
  path.from = rt->ScreenCenter();
  return std::nullopt;
}

// Press on the icon and move over eight frames to the tile.
void PressAndMove(Runner& r, const DragPath& path) {
  r.Touch(eng::TouchPhase::Began, path.from);
  for (int i = 1; i <= 8; ++i)
    r.Touch(eng::TouchPhase::Moved, path.from + (path.to - path.from) * (static_cast<float>(i) / 8));
}

Result DragFlag(Runner& r, const ScriptLine& l) {
  DragPath path;
  if (auto failed = AimDrag(r, l, "drag-flag", path)) return failed;
  eng::World& w = r.world();
  PressAndMove(r, path);
  Block* tile = path.tile;
  bool flaggedBefore = tile->IsFlag();
  r.Touch(eng::TouchPhase::Ended, path.to);
  w.input().ClearTouches();
  w.Frame(Runner::kFrameStep);
  // The game refuses a drop it does not allow (a tile out of reach, no flags left) without a
  // word; the script is told, as a tap on a covered control is.
  if (flaggedBefore || !tile->IsFlag())
    return Runner::CommandError{kExitBadInput, "drag-flag " + std::to_string(path.row) + " " + std::to_string(path.col) +
                                       ": the flag was not placed (the tile is out of reach, flagged or"
                                       " taken, or no flags are left)"};
  return std::nullopt;
}

// The same drag, held over the tile: the finger stays down until a later command lifts it (a
// picture of a drag in progress).
Result DragHold(Runner& r, const ScriptLine& l) {
  DragPath path;
  if (auto failed = AimDrag(r, l, "drag-hold", path)) return failed;
  PressAndMove(r, path);
  r.Touch(eng::TouchPhase::Stationary, path.to);
  return std::nullopt;
}

}  // namespace

void AddBoardCommands(Runner& r) {
  r.AddCommand("drag-flag", DragFlag, [](const ScriptLine& l) -> std::string {
    int row, col;
    return ParseCell(l.rest, row, col) ? "" : "drag-flag needs a row and a column";
  });
  r.AddCommand("drag-hold", DragHold, [](const ScriptLine& l) -> std::string {
    int row, col;
    return ParseCell(l.rest, row, col) ? "" : "drag-hold needs a row and a column";
  });
}

}  // namespace Varnok
