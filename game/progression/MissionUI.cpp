/*
 * Shows the missions as sorted rows and lets the player claim finished ones. Refresh gathers
 * pointers to the manager's missions, sorts them with Compare and hands them to the list, which
 * calls the renderer set in InitEvent to fill a row through ItemMission::Init. A successful claim
 * broadcasts UpdateMission, and the listener from InitEvent runs Refresh again. Rows hold pointers
 * into the manager's vector, so they depend on that vector not being rebuilt without a refresh.
 */
#include "game/progression/MissionUI.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "game/controls/VirtualList.h"
#include "game/core/EventMgr.h"
#include "game/core/ResMgr.h"
#include "game/progression/Mission.h"
#include "game/progression/MissionMgr.h"

namespace Varnok {

namespace {
// Orders false before true: Cmp(true, false) is 1.
int Cmp(bool x, bool y) { return x == y ? 0 : (x ? 1 : -1); }
// Looks at the node's own switch, so a hidden parent does not change the answer.
bool Shows(const eng::Component* c) { return c && c->node()->activeSelf(); }
}  // namespace

// ---- ItemMission ----

void ItemMission::Fields(eng::FieldVisitor& v) {
  v.Ref("name", name);
  v.Ref("desc", desc);
  v.Ref("progress", progress);
  v.Ref("numReward", numReward);
  v.Ref("imgReward", imgReward);
  v.Ref("btnClaim", btnClaim);
  v.Ref("claimed", claimed);
}

void ItemMission::Awake() {
  if (btnClaim) btnClaim->onClick.AddListener([this] { ClickClaim(); });
}

void ItemMission::ClickClaim() {
  // Only what the button offers: a finished mission not yet claimed.
  if (!mission || mission->isClaimed || !mission->IsAchieved()) return;
  // On failure nothing is broadcast and the row keeps its claim button.
  if (!mission->GetRewards()) return;  // paid and marked claimed together, or neither
  // The news that the missions changed refreshes this screen (open, so it hears it) and the
  // home screen's dot beneath it alike; the rows are rebuilt once.
  EventMgr::Instance().Broadcast(EventDefines::UpdateMission);
}

// A row object is reused for other missions, so the parts below are switched both on and off; one
// that was only switched on would carry over from the previous mission. A null mission returns
// early and leaves the old texts standing.
void ItemMission::Init(int, Mission* mission_, MissionUI* missionUI_) {
  mission = mission_;
  missionUI = missionUI_;
  if (!mission) return;
  if (name) name->SetText(mission->name);
  if (desc) desc->SetText(mission->ShownDesc());
  _picture = mission->rewardType == 0 ? "dil_jb 1" : "dl_sp";
  if (imgReward) imgReward->SetSprite(ResMgr::Instance().GetImgLoadRes(_picture));
  if (numReward) numReward->SetText("x" + std::to_string(mission->num));
  // Finished is judged as the missions themselves judge it, in the kind's own unit: the
  // play-time mission counts minutes against a target in hours.
  bool done = mission->IsAchieved();
  // One of three parts shows: the mark when claimed, the button when finished but unclaimed, the
  // progress text otherwise.
  bool unfinished = !done && !mission->isClaimed;
  if (progress) {
    progress->node()->SetActive(unfinished);
    if (unfinished) progress->SetText(std::to_string(mission->progress) + "/" + std::to_string(mission->ShownTarget()));
  }
  if (claimed) claimed->node()->SetActive(mission->isClaimed);
  if (btnClaim) btnClaim->node()->SetActive(done && !mission->isClaimed);
}

// Texts are read back from the controls, and a hidden progress text is reported as null.
nlohmann::json ItemMission::Shown() const {
  auto textOf = [](const eng::Text* t) { return t ? nlohmann::json(t->text()) : nlohmann::json(nullptr); };
  return {{"index", mission ? nlohmann::json(mission->index) : nlohmann::json(nullptr)},
          {"name", textOf(name)},
          {"desc", textOf(desc)},
          {"progress", Shows(progress) ? textOf(progress) : nlohmann::json(nullptr)},
          {"reward", textOf(numReward)},
          {"picture", _picture},
          {"claimButton", Shows(btnClaim)},
          {"claimed", Shows(claimed)}};
}

// ---- MissionUI ----

void MissionUI::Fields(eng::FieldVisitor& v) {
  v.Ref("bg", bg);
  v.Ref("btnClose", btnClose);
  v.Ref("list", list);
}

void MissionUI::InitEvent() {
  EventMgr::Instance().AddListener(EventDefines::UpdateMission, _uiname, [this](const eng::Params&) { Refresh(); });
  BindClose(bg, "bg");
  BindClose(btnClose, "btnClose");
  if (!list) throw std::runtime_error("MissionUI: the template has no list (\"list\")");
  list->itemRenderer = [this](int position, VirtualListItem* row) {
    auto* item = row->node()->GetComponent<ItemMission>();
    if (!item || !row->Data) return;
    row->node()->SetName(std::to_string(position));  // scripts tap rows by their place in the list
    // The type asked for must match the element type Refresh passes to GenList, a Mission pointer.
    item->Init(position, row->Data->Get<Mission*>(), this);
  };
}

// The factor 2 lets the claim outweigh the achievement. A claimed, achieved a against an
// unclaimed, unfinished b gives 2 - 1 = 1, so b comes first; without the factor they would tie at
// 0. Two unclaimed missions of which a is achieved give 0 - 1 = -1, so a comes first.
int MissionUI::Compare(const Mission& a, const Mission& b) {
  return 2 * Cmp(a.isClaimed, b.isClaimed) - Cmp(a.IsAchieved(), b.IsAchieved());
}

void MissionUI::Refresh() {
  _shown.clear();
  for (Mission& m : MissionMgr::Instance().GetMissions()) _shown.push_back(&m);
  std::stable_sort(_shown.begin(), _shown.end(), [](const Mission* a, const Mission* b) { return Compare(*a, *b) < 0; });
  if (list) list->GenList(_shown);
}

// "order" covers the whole sorted list, "rows" just the row objects that hold data now.
nlohmann::json MissionUI::Shown() const {
  nlohmann::json order = nlohmann::json::array();
  for (const Mission* m : _shown) order.push_back(m->index);
  nlohmann::json rows = nlohmann::json::array();
  if (list)
    for (const VirtualListItem* row : list->virtualListItems) {
      auto* item = row->node()->GetComponent<ItemMission>();
      if (!item || !row->Data) continue;
      nlohmann::json r = item->Shown();
      r["position"] = row->Data->index;
      rows.push_back(r);
    }
  return {{"order", order}, {"rows", rows}};
}

// Reads the list without loading it, so asking has no side effects. Before the list is loaded the
// answer is false; the broadcast at the end of GetMissions is the cue to ask again.
bool HasRewardWaiting() {
  for (const Mission& m : MissionMgr::Instance().missionsNow())
    if (m.IsAchieved() && !m.isClaimed) return true;
  return false;
}

}  // namespace Varnok
