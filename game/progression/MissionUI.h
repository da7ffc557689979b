// The missions screen: the day's missions on a recycling list, unclaimed before claimed and, in
// each group, finished before unfinished; each row shows its title, its description with the
// target, its progress ("3/5") while unfinished, its reward, and a claim button once finished or
// the claimed mark once taken. The rows follow "UpdateMission" while the screen is open.
#pragma once
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "game/core/BaseUI.h"
#include "game/core/Consts.h"

namespace Varnok {

class Mission;
class MissionUI;
class VirtualList;

// One row of the missions list.
class ItemMission : public eng::Component {
 public:
  void Fields(eng::FieldVisitor& v) override;
  // The claim button pays the mission, marks it claimed and refreshes the screen.
  void Awake() override;
  void OnDestroy() override { mission = nullptr; }
  // Fills the row for `mission`; index is not used.
  void Init(int index, Mission* mission, MissionUI* missionUI);
  void ClickClaim();
  // What the row shows now, for the state snapshot.
  nlohmann::json Shown() const;

  eng::Text* name = nullptr;
  eng::Text* desc = nullptr;
  eng::Text* progress = nullptr;
  eng::Text* numReward = nullptr;
  eng::Image* imgReward = nullptr;
  eng::Button* btnClaim = nullptr;
  eng::Image* claimed = nullptr;
  Mission* mission = nullptr;
  MissionUI* missionUI = nullptr;

 private:
  std::string _picture;  // the reward picture's name
};

class MissionUI : public BaseUI {
 public:
  MissionUI() : BaseUI(EnumsUI::MissionUI) {}
  void Fields(eng::FieldVisitor& v) override;
  void OnOpen(const eng::Params& param) override { Refresh(); }
  void OnClose() override { BaseUI::OnClose(); }
  void OnDispose() override { BaseUI::OnDispose(); }

  // Rebuilds the list from the day's missions in display order.
  void Refresh();
  // The rows' order: negative when a comes first. Unclaimed before claimed, then achieved before
  // not achieved; equal missions keep the configuration's order.
  static int Compare(const Mission& a, const Mission& b);
  // The missions in the order the list shows them.
  const std::vector<Mission*>& shownMissions() const { return _shown; }
  // The list and its row objects, for the state snapshot.
  nlohmann::json Shown() const;

  eng::Button* bg = nullptr;
  eng::Button* btnClose = nullptr;  // the round close face at the panel's top right
  VirtualList* list = nullptr;

 protected:
  void OnInit() override { InitEvent(); }

 private:
  void InitEvent();
  std::vector<Mission*> _shown;
};

// Whether a mission's reward is waiting to be claimed (finished and not taken): the home screen's
// mission button shows a dot then.
bool HasRewardWaiting();

}  // namespace Varnok
