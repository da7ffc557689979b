// Game-wide constants, the name holders of screens, templates, animations and events, and every
// enumeration of the game with its values.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/Math.h"

namespace Varnok {

struct Consts {
  static constexpr float blockScale = 1.0f;
  static constexpr float blockSize = 1.0f;
  static constexpr float blockSink = -0.1f;
  static constexpr float moveTime = 0.3f;
  static constexpr float deadTime = 1.5f;
  static constexpr int showBombTime = 10;
  static constexpr float cameraMoveTime = 0.6f;
  static constexpr float cameraInfinitMoveTime = 1.2f;
  static constexpr float winTime = 1.0f;
  static constexpr int RoleOrder = 2100;
  static constexpr int TextOrder = 2050;
  static constexpr int FlagAreaOrder = 2040;
  static constexpr int BlockOrder = 2000;
  static constexpr int uiBtnShowTime = 1;
  static constexpr int VerifyOrder = 9999;
  static constexpr int TopUIOrder = 9998;
  static constexpr int LoadUIOrder = 9997;
  static constexpr int GoldGain = 50;
  static constexpr float GoldIncreTime = 1.5f;
  static constexpr int GoldCollectTime = 1;
  static constexpr int ScreenHeight = 1920;
  static constexpr int ScreenWidth = 1080;
  static constexpr float LuckyDrawTime = 5.0f;
  static constexpr int fixedMission = 6;
  static constexpr const char* dressState = "dressState";
  static constexpr const char* vedioState = "vedioState";
  // The colours of the bomb counts by how dangerous they are, on the board and in the help
  // pictures (sRGB): 0 to 2, 3 to 5, and 6 and above. The board's digit decals are painted in
  // these by the sprite tool.
  static constexpr eng::Color numGreen{0, 0.3804f, 1, 1};
  static constexpr eng::Color numYellow{1, 0.3059f, 0, 1};
  static constexpr eng::Color numRed{1, 0.0431f, 0, 1};
  static constexpr int heightNextLv = 12;
  static constexpr int degreeNextLv = 45;
  static constexpr float timeNextLv = 1.0f;
  static constexpr int drawTimes = 3;
};

// Screen template names.
struct EnumsUI {
  static constexpr const char* RankUI = "RankUI";
  static constexpr const char* LoadUI = "LoadUI";
  static constexpr const char* TopUI = "TopUI";
  static constexpr const char* PreviewUI = "PreviewUI";
  static constexpr const char* MainUI = "MainUI";
  static constexpr const char* SummaryUI = "SummaryUI";
  static constexpr const char* SettingMain = "SettingMain";
  static constexpr const char* DressMain = "DressMain";
  static constexpr const char* Node = "UINode";
  static constexpr const char* DragPic = "DragPic";
  static constexpr const char* Panel = "Panel";
  static constexpr const char* Roulette = "Roulette";
  static constexpr const char* MissionUI = "MissionUI";
  static constexpr const char* Notify = "Notify";
  static constexpr const char* Rewards = "Rewards";
  static constexpr const char* ModifyNameUI = "ModifyNameUI";
  static constexpr const char* ModifyCountryUI = "ModifyCountryUI";
  static constexpr const char* VerifyUI = "VerifyUI";
  static constexpr const char* HelpUI = "HelpUI";
};

// Scene template names and name prefixes.
struct EnumsPrefab {
  // Capitalised names such as this one match BaseObj::GetName(true) only. The plain GetName()
  // returns lower case, so an object made as "Dog" answers "dog" there and a comparison with this
  // constant fails.
  static constexpr const char* Dog = "Dog";
  static constexpr const char* Frog = "Frog";
  static constexpr const char* Monkey = "Monkey";
  static constexpr const char* Cube = "Cube";
  static constexpr const char* Map = "Map";
  static constexpr const char* Node = "Node";
  static constexpr const char* Level = "level";
  static constexpr const char* InfiniteChanllenge = "Infinite";
  static constexpr const char* Bomb = "bomb";
  static constexpr const char* Fog = "Fog";
  static constexpr const char* Xuanze = "Xuanze";
};

struct EnumsAnim {
  // The text is Boom, unlike the template prefix bomb in EnumsPrefab, so the two are not
  // interchangeable.
  static constexpr const char* Bomb = "Boom";
};

struct EnumsUIAnim {
  static constexpr const char* DressSelected = "DressSelected";
  static constexpr const char* DressTag = "DressTag";  // a locked card's price or condition
  // The same text as the pool that Utils::PlayCollectEff falls back to when its `ui` is null.
  static constexpr const char* GoldCollect = "Gold";
};

struct EnumData {
  static constexpr const char* Block = "BlockData";
};

struct EventDefines {
  static constexpr const char* UpdateTool = "UpdateTool";
  static constexpr const char* UpdateGold = "UpdateGold";
  static constexpr const char* UpdateMission = "UpdateMission";
  // A payment could not be saved and nothing of it was kept (the top layer tells the player).
  static constexpr const char* SaveFailed = "SaveFailed";
  // The outcomes of the board, told when they happen. [0] the player's Role.
  static constexpr const char* RoleDied = "RoleDied";
  static constexpr const char* RoleArrived = "RoleArrived";
  // A flag was planted. [0] bool: the first flag on a bomb tile, [1] bool: in the endless
  // challenge.
  static constexpr const char* FlagPlanted = "FlagPlanted";
  // The player left the level for the home screen; the board and the character are set up
  // afresh already.
  static constexpr const char* LeftLevel = "LeftLevel";
};

// Zero is obstacle, not blank, so a zero-initialised value already counts as an obstacle.
enum class EnumBlockType : int32_t { obstacle = 0, blank = 1, bomb = 2 };
// Shares its numbering with EnumPartDesc, so a cast by number pairs skin (0) with dil_pf and neck
// (5) with dil_jb. The Enums table agrees for skin, face, neck and head but not for weaponR: by
// number it stays weaponR (4), while the table gives dil_sc.
enum class EnumDressPart : int32_t {
  skin = 0, face = 1, weapon = 2, weaponL = 3, weaponR = 4, neck = 5, head = 6, dress = 7, Charac = 8
};
enum class EnumPartDesc : int32_t {
  dil_pf = 0, dil_bq = 1, dil_sc = 2, weaponL = 3, weaponR = 4, dil_jb = 5, dil_tb = 6, dress = 7, Charac = 8
};
// Numbered differently from EnumDressPart: SKIN is 3 here and skin is 0 there, and WEAPONL comes
// after HEAD. Convert between the two by member, not by cast.
enum class EnumRoleData : int32_t {
  ID = 0, GOLD = 1, CHARAC = 2, SKIN = 3, FACE = 4, WEAPONR = 5, NECK = 6, HEAD = 7, WEAPONL = 8, NAME = 9
};
enum class EnumUnlockType : int32_t { Default = 0, Vedio = 1, Gold = 2, Level = 3, Login = 4, Fragment = 5 };
enum class EnumDressState : int32_t { Lock = 0, Unlock = 1 };
// The values run clockwise, so a right turn is (v + 1) % 4, which takes left (3) round to up (0),
// and the opposite direction is (v + 2) % 4.
enum class roleDir : int32_t { up = 0, right = 1, down = 2, left = 3 };
enum class AudioMode : int32_t { now = 0, loop = 1 };
enum class missionIndex : int32_t {
  mission0 = 0, mission1, mission2, mission3, mission4, mission5,
  mission6, mission7, mission8, mission9, mission10, mission11
};
enum class prefName : int32_t {
  curLevel = 0, bgmVolume = 1, effectVolume = 2, vibrate = 3, loginTime = 4, crossDay = 5,
  accumulateDay = 6, drawTimes = 7, fragment1 = 8, country = 9, verifyID = 10
};

// Member names as text (where the game uses a member's name as a key). An out-of-range value
// gives "".
std::string_view ToString(EnumBlockType v);
std::string_view ToString(EnumDressPart v);
std::string_view ToString(EnumPartDesc v);
std::string_view ToString(EnumRoleData v);
std::string_view ToString(EnumUnlockType v);
std::string_view ToString(EnumDressState v);
std::string_view ToString(roleDir v);
std::string_view ToString(AudioMode v);
std::string_view ToString(missionIndex v);
std::string_view ToString(prefName v);

// The string-to-string lookup of character templates and slot description pictures.
class Enums {
 public:
  static Enums& Instance();
  Enums();
  // The value for `key`, or nothing (with one log line) when the key is absent.
  std::optional<std::string> GetValue(std::string_view key) const;
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

 private:
  // A vector of pairs does not reject a repeated key: GetValue returns the first match, so a
  // second entry with the same key would never be found.
  std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace Varnok
