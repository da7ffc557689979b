/*
 * Fills the leaderboard and the player's own panel above it. OnOpen reads the player's record,
 * then gives the list rows that carry just a position and a label; the renderer set in InitEvent
 * passes the position to ItemRank::Init, which queries the database for that row. Both row and
 * panel draw place and medal through ShowPlace. The Shown methods report the result, partly from
 * the controls and partly from the records behind them.
 */
#include "game/progression/RankUI.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "game/controls/VirtualList.h"
#include "game/core/Consts.h"
#include "game/core/ResMgr.h"

namespace Varnok {

namespace {
void SetText(eng::Text* t, const std::string& s) {
  if (t) t->SetText(s);
}

// The place is written in dark ink over a medal and in white on the card.
void ShowPlace(eng::Text* t, eng::Image* medal, int place) {
  bool hasMedal = place >= 1 && place <= 3;
  if (medal) {
    medal->node()->SetActive(hasMedal);
    if (hasMedal) ShowSprite(medal, "rank" + std::to_string(place));
  }
  if (!t) return;
  t->SetText(std::to_string(place));
  t->color = hasMedal ? eng::Color{0.1f, 0.1f, 0.1f, 1} : eng::Color{1, 1, 1, 1};
}
// What a place text shows as a number (null when it shows no whole number): the snapshot
// reports what the player sees, not what the screen meant to write.
nlohmann::json ShownPlace(const eng::Text* t) {
  if (!t) return nullptr;
  const std::string& s = t->text();
  // Nine digits at most keep std::stoi within a 32-bit int: 999999999 fits, while ten digits could
  // overflow and throw. A sign or a space also gives null.
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return nullptr;
  return std::stoi(s);
}

// The medal's picture while it shows, else null.
nlohmann::json ShownMedal(const eng::Image* medal) {
  // This test includes the parents, whereas the "medal" field of the snapshots looks at the
  // image's own switch; under a hidden parent "medal" can be true while the picture is null.
  if (!medal || !medal->node()->activeInHierarchy() || !medal->sprite()) return nullptr;
  return medal->sprite()->name;
}
}  // namespace

void ShowSprite(eng::Image* img, const std::string& name) {
  if (!img) return;
  if (auto sprite = ResMgr::Instance().GetImgLoadRes(name)) img->SetSprite(sprite);
}

// ---- ItemRank ----

void ItemRank::Fields(eng::FieldVisitor& v) {
  v.Ref("rank", rank);
  v.Ref("ID", ID);
  v.Ref("itemName", itemName);
  v.Ref("levels", levels);
  v.Ref("country", country);
  v.Ref("rankImg", rankImg);
  v.Ref("bg", bg);
}

// List positions start at 0 and places at 1: position 0 shows place 1 with "rank1", position 3
// shows place 4 without a medal.
void ItemRank::Init(int position) {
  _position = position;
  auto& db = DbMgr::Instance();
  // Has to come first, since the lines below draw from the record it fills.
  db.GetInfoByRank(position, _rankInfo);
  ShowPlace(rank, rankImg, position + 1);
  ShowSprite(country, _rankInfo.COUNTRY);
  SetText(ID, _rankInfo.ID);
  SetText(itemName, _rankInfo.NAME);
  SetText(levels, std::to_string(_rankInfo.LEVELS));
  // Either background is set explicitly, as a reused row may last have shown the player. The
  // snapshot's "mine" is read from this picture.
  ShowSprite(bg, _rankInfo.ID == db.GetMyRoleID() ? "sl_hdk2" : "sl_hdk1");
}

// Place, medal and "mine" come from the controls; id, name, level and country come from the record
// of the last Init.
nlohmann::json ItemRank::Shown() const {
  return {{"rank", ShownPlace(rank)},
          {"position", _position},
          {"id", _rankInfo.ID},
          {"name", _rankInfo.NAME},
          {"level", _rankInfo.LEVELS},
          {"country", _rankInfo.COUNTRY},
          {"medal", rankImg && rankImg->node()->activeSelf()},
          {"medalPicture", ShownMedal(rankImg)},
          {"mine", bg && bg->sprite() && bg->sprite()->name == "sl_hdk2"}};
}

// ---- RankUI ----

RankUI::RankUI() : BaseUI(EnumsUI::RankUI) {}

void RankUI::Fields(eng::FieldVisitor& v) {
  v.Ref("list", list);
  v.Ref("rank", rank);
  v.Ref("rankImg", rankImg);
  v.Ref("id", id);
  v.Ref("myName", myName);
  v.Ref("country", country);
  v.Ref("levels", levels);
  v.Ref("bgClick", bgClick);
  v.Ref("btnClose", btnClose);
}

void RankUI::InitEvent() {
  // OnOpen and Shown use the list without a null test and rely on this check.
  if (!list) throw std::runtime_error("screen \"RankUI\": its template lacks the list");
  BindClose(bgClick, "bgClick");
  BindClose(btnClose, "btnClose");
  list->itemRenderer = [this](int position, VirtualListItem* row) {
    auto* item = row->node()->GetComponent<ItemRank>();
    if (!item) throw std::runtime_error("screen \"RankUI\": a list row without ItemRank");
    // Counts fillings, not distinct positions: a row scrolled away and bound again adds another.
    ++_binds;
    item->Init(position);
  };
}

void RankUI::OnOpen(const eng::Params&) {
  // Must precede UpdateMyInfo, which draws the panel from this record.
  DbMgr::Instance().ReadMyRankData(_rankInfo);
  std::vector<rankData> rows;
  rows.reserve(kRows);
  // Runs from {0, "rank:0"} to {99, "rank:99"}. The players' data is left out here and read when a
  // row is bound.
  for (int i = 0; i < kRows; ++i) rows.push_back({i, "rank:" + std::to_string(i)});
  list->GenList(rows);
  UpdateMyInfo();
}

void RankUI::UpdateMyInfo() {
  // RANK goes in unchanged, without the + 1 that list positions need.
  ShowPlace(rank, rankImg, _rankInfo.RANK);
  SetText(id, _rankInfo.ID);
  SetText(myName, _rankInfo.NAME);
  SetText(levels, std::to_string(_rankInfo.LEVELS));
  // The flag is asked from DbMgr directly, not taken from _rankInfo.
  ShowSprite(country, DbMgr::Instance().MyCountry());
}

nlohmann::json RankUI::Shown() const {
  nlohmann::json rows = nlohmann::json::array();
  std::vector<const ItemRank*> bound;
  // A position of -1 marks a row object that Init has not filled yet.
  for (const VirtualListItem* row : list->virtualListItems)
    if (auto* item = row->node()->GetComponent<ItemRank>(); item && item->_position >= 0) bound.push_back(item);
  // Top to bottom by position: the list keeps its rows in that order already, but a row rebound
  // during a glide may sit at either end for a frame.
  std::sort(bound.begin(), bound.end(), [](const ItemRank* a, const ItemRank* b) { return a->_position < b->_position; });
  for (const ItemRank* item : bound) rows.push_back(item->Shown());
  // A missing text gives an empty string here, and the panel's "level" is a string, while "level"
  // in the rows is a number.
  auto textOf = [](const eng::Text* t) { return t ? t->text() : std::string(); };
  return {{"place", ShownPlace(rank)},
          {"medal", rankImg && rankImg->node()->activeSelf()},
          {"medalPicture", ShownMedal(rankImg)},
          {"id", textOf(id)},
          {"name", textOf(myName)},
          {"level", textOf(levels)},
          {"country", country && country->sprite() ? nlohmann::json(country->sprite()->name) : nlohmann::json(nullptr)},
          {"rows", rows},
          {"binds", _binds}};
}

}  // namespace Varnok
