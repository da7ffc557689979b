// The day's missions: made afresh by the day rollover, loaded lazily from the mission table
// otherwise, and counted by the game's events through PushMissionProgress.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/Consts.h"
#include "game/core/EventMgr.h"
#include "game/progression/Mission.h"

namespace Varnok {

// The divisor of each kind's progress in the achievement test ("mission6" counts minutes against
// a target in hours). A key without an entry has the divisor 0.
class missionScale {
 public:
  static float GetScale(std::string_view key);

 private:
  static std::map<std::string, float, std::less<>>& table();
};

class MissionMgr {
 public:
  static MissionMgr& Instance();
  MissionMgr();
  // What the board's outcomes count, with the parameters they are told with: a death
  // (mission10); a planted flag (mission5 outside the endless challenge, mission8 for the first
  // flag on a bomb). The kept run hears them, so that each count is kept with it (ResumeMgr).
  void CountDeath(const eng::Params& told);
  void CountFlag(const eng::Params& told);

  // Clears the stored progress and claims, draws today's variants, writes every row, counts the
  // login mission and tells the missions screen.
  void InitMissions();
  // The day's missions, loaded from the table (or made, when the table is empty) on first use.
  std::vector<Mission>& GetMissions();
  // The mission at list position id; nullptr when there is none.
  Mission* GetMission(int id);
  // The first mission of that kind; nullptr when there is none.
  Mission* GetMission(missionIndex kind);
  void SetMissionClaimed(int id);
  // Progress has reached the target, unscaled; false without such a mission.
  bool CheckMissionAchieve(missionIndex kind);
  // Counts num for the first mission of that kind in the list as it is now (the list is not
  // loaded here); nothing for a missing or already achieved mission.
  void PushMissionProgress(missionIndex kind, int num);
  void ClearMissionProgress();
  // The in-memory list read again from the table (after a change that could not be saved), and
  // the missions screen told.
  void ReloadMissions();

  // The in-memory list as it stands, without loading it.
  const std::vector<Mission>& missionsNow() const { return missions; }

 private:
  std::vector<Mission> missions;
};

}  // namespace Varnok
