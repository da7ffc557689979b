// The leaderboard: the top hundred rows of the robot table (the generated players and the
// player) by level, in a recycling list that reads each row from the database when the list
// binds it, and above it a fixed panel with the player's own place (every tied row counted
// ahead), flag, id, name and level. The first three places carry medals "rank1" … "rank3"; the
// player's own row, when listed, is drawn on "sl_hdk2" instead of "sl_hdk1".
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/Component.h"
#include "game/core/BaseUI.h"
#include "game/persistence/DbMgr.h"

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng

namespace Varnok {

class VirtualList;

// One position of the list: rows are drawn from the position alone.
struct rankData {
  int index = 0;     // 0 … 99
  std::string name;  // "rank:" + index
};

// One row of the list.
class ItemRank : public eng::Component {
 public:
  void Fields(eng::FieldVisitor& v) override;
  // Fills the row for the 0-based list position `rank`: one database query.
  void Init(int rank);
  nlohmann::json Shown() const;

  eng::Text *rank = nullptr, *ID = nullptr, *itemName = nullptr, *levels = nullptr;
  eng::Image *country = nullptr, *rankImg = nullptr, *bg = nullptr;
  RankInfo _rankInfo;
  int _position = -1;
};

class RankUI : public BaseUI {
 public:
  static constexpr int kRows = 100;

  RankUI();
  void Fields(eng::FieldVisitor& v) override;
  void OnOpen(const eng::Params& param) override;
  void OnClose() override { BaseUI::OnClose(); }
  void OnDispose() override { BaseUI::OnDispose(); }
  // Fills the fixed panel from `_rankInfo`.
  void UpdateMyInfo();

  // The panel and the bound rows top to bottom, for the state snapshot.
  nlohmann::json Shown() const;
  // Rows filled since the screen was created (each one database query).
  int binds() const { return _binds; }

  VirtualList* list = nullptr;
  eng::Text *rank = nullptr, *id = nullptr, *myName = nullptr, *levels = nullptr;
  eng::Image *rankImg = nullptr, *country = nullptr;
  eng::Button* bgClick = nullptr;
  eng::Button* btnClose = nullptr;  // the round close face at the panel's top right
  RankInfo _rankInfo;

 protected:
  void OnInit() override { InitEvent(); }

 private:
  void InitEvent();
  int _binds = 0;
};

// Shows the sprite `name` on `img`; a name the catalogue lacks leaves the picture as it was.
void ShowSprite(eng::Image* img, const std::string& name);

}  // namespace Varnok
