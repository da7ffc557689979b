// One mission of the day: which configuration entry it comes from, today's drawn variant with its
// target and reward, and the progress counted so far. Every change is written to its row of the
// mission table at once.
#pragma once
#include <string>

#include "game/progression/MissionConfig.h"

namespace Varnok {

class Mission {
 public:
  // A new mission draws its variant from the entry's targets; one loaded from the database
  // (fromDB) leaves randomNum, condition and num for the loader to set.
  Mission(int id, const MissionSub& entry, bool fromDB);

  // Progress divided by the kind's scale reaches the target. A kind without a scale (mission11)
  // is achieved by any progress above zero.
  bool IsAchieved() const;
  int GetProgress() const { return progress; }
  // The target in the unit the progress counts: the play-time kind counts minutes against a
  // target in hours, so its target of 1 is shown as 60 (minutes). A kind without a scale shows
  // its target as it is.
  int ShownTarget() const;
  // The description with the shown target in its placeholder.
  std::string ShownDesc() const;
  // Stores and writes the progress; the push that achieves the mission also counts one for the
  // "all missions" kind.
  void SetProgress(int progress);
  void SetClaimed(bool isClaimed);
  // Pays the reward (gold or fragments) and marks the mission claimed, in one commit, then shows
  // the reward. False (nothing paid, nothing marked) once claimed or when it could not be saved.
  bool GetRewards();

  int id = 0;          // the entry's position in the configuration; also its row ID
  int index = 0;       // the kind, a missionIndex value
  int randomNum = 0;   // today's variant, 0-based
  int condition = 0;   // today's target
  int num = 0;         // today's reward amount
  int progress = 0;
  bool isClaimed = false;
  int rewardType = 0;  // 0 gold, otherwise fragments
  std::string name;
  std::string desc;
};

}  // namespace Varnok
