// Reads every configuration table of the game at start-up: the level and block-name tables of the
// board, the missions and the wheel of progression, the outfits' accessories and skins.
#pragma once

namespace Varnok {

class ConfigMgr {
 public:
  // The folder of the built-in resources that holds the tables.
  static constexpr const char* jsonPath = "Json/";
  // Reads Mission, LevelInfo, BlockName, Accessories, Skin and Luck, in that order.
  static void InitConfigs();
};

}  // namespace Varnok
