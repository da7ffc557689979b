#include "support/BoardFixture.h"

#include <nlohmann/json.hpp>

#include "engine/assets/AssetCatalogue.h"
#include "game/Game.h"
#include "game/board/Block.h"
#include "game/board/BlockMgr.h"
#include "game/core/MapNode.h"

namespace testing_support {

// The cell must exist on the board on show, since the block is used without a null check.
int Shown(int row, int col) { return Varnok::BlockMgr::Instance().GetBlock(row, col)->ShownNumber(); }

// For example, the rows ".*" and "#." give points [[1,2],[0,1]] and blocks [[1,1],[1,1]]. An empty
// level list still writes a table, with no levels in it.
BoardFixture::BoardFixture(const std::vector<BoardLevel>& levels, uint64_t seed) {
  nlohmann::json table = {{"levels", nlohmann::json::array()}};
  int n = 0;
  for (const auto& lv : levels) {
    // Raised before use, so the first level is level1 and its template file carries the same
    // number.
    ++n;
    nlohmann::json blocks = nlohmann::json::array(), points = nlohmann::json::array();
    nlohmann::json rowsNode = nlohmann::json::array();
    for (size_t r = 0; r < lv.rows.size(); ++r) {
      nlohmann::json b = nlohmann::json::array(), p = nlohmann::json::array();
      nlohmann::json cols = nlohmann::json::array();
      for (size_t c = 0; c < lv.rows[r].size(); ++c) {
        char ch = lv.rows[r][c];
        // Any character other than '#' and '*' counts as blank, so a mistyped one passes silently.
        p.push_back(ch == '#' ? 0 : ch == '*' ? 2 : 1);
        // Obstacles get a 1 here as well; in this table only the points tell the kinds of cell
        // apart.
        b.push_back(1);
        // Columns run along x and rows along z, one unit apart: the cell at row 1, column 2 stands
        // at (2, 0, 1).
        cols.push_back({{"template", "Cube"},
                        {"name", "col" + std::to_string(c)},
                        {"pos", {static_cast<float>(c), 0, static_cast<float>(r)}},
                        {"components", {{{"type", "Block"}}}}});
      }
      blocks.push_back(b);
      points.push_back(p);
      rowsNode.push_back({{"name", "row" + std::to_string(r)}, {"children", cols}});
    }
    // Same rows, same order as the template below, so an index into the table and a row or column
    // node name mean the same cell.
    table["levels"].push_back({{"blocks", blocks}, {"points", points}, {"tools", lv.tools}});
    // The goal's arch reduced to its confetti burst.
    nlohmann::json confetti = {{"name", "Confetti"},
                               {"components", nlohmann::json::array({{{"type", "ParticleBurst"}, {"count", 4}}})}};
    nlohmann::json arch = {{"name", "GoalArch"}, {"children", nlohmann::json::array({confetti})}};
    // A block's path inside the level is node/row1/col2, and the arch sits beside "node" rather
    // than under it, so the rows are the only children of "node".
    nlohmann::json tpl = {{"name", "level" + std::to_string(n)},
                          {"children", nlohmann::json::array({{{"name", "node"}, {"children", rowsNode}}, arch})}};
    content.Write("catalogue/templates/level" + std::to_string(n) + ".json", tpl.dump());
  }
  // Written once, after the loop, because it holds all the levels together.
  content.Write("builtin/Json/LevelInfo.json", table.dump());
  // Plain stand-ins: a digit, a marker, flags and the selection effect.
  for (int d = 0; d <= 9; ++d)
    content.Write("catalogue/templates/" + std::to_string(d) + ".json",
                  R"({"name":")" + std::to_string(d) +
                      R"(","children":[{"name":"m","components":[{"type":"MeshRenderer","mesh":"box"}]}]})");
  for (const char* name : {"bomb", "Fishbone", "Boom", "Fog", "Node"})
    content.Write(std::string("catalogue/templates/") + name + ".json", std::string(R"({"name":")") + name + "\"}");
  // The two states mirror each other: select grows the scale from 1 to 1.2 and deselect brings it
  // back to 1, each ending where the other begins.
  content.Write("catalogue/templates/Xuanze.json", R"({"name":"Xuanze","components":[{"type":"Animator",
    "states":{"select":{"tracks":[{"path":".","property":"scale","keys":[[0,[1,1,1]],[0.3,[1.2,1.2,1.2]]]}]},
              "deselect":{"tracks":[{"path":".","property":"scale","keys":[[0,[1.2,1.2,1.2]],[0.3,[1,1,1]]]}]}}}]})");
  content.Write("catalogue/templates/Infinite.json", R"({"name":"Infinite"})");
  // A stand-in character with the attachment points and skin groups, and a small outfit table.
  content.Write("catalogue/templates/Dog.json", R"({"name":"Dog","components":[{"type":"Animator","states":{
      "Run":{"loop":true,"tracks":[{"path":"Root_M","property":"rotation","keys":[[0,[0,0,0]],[0.5,[10,0,0]]]}]},
      "Idle":{"loop":true,"tracks":[]},"Victory":{"tracks":[]},"Die1":{"tracks":[]}}}],
    "children":[
      {"name":"Mesh","children":[
        {"name":"Skin","components":[{"type":"SkinGroup","material":"TestSkin0"}],
         "children":[{"name":"body","components":[{"type":"MeshRenderer","mesh":"box"}]}]},
        {"name":"Face","components":[{"type":"SkinGroup","material":"TestFace0"}],
         "children":[{"name":"eyes","components":[{"type":"MeshRenderer","mesh":"sphere"}]}]}]},
      {"name":"Root_M","children":[{"name":"Spine1_M","children":[{"name":"Chest_M","children":[
        {"name":"Accessories_locator"},
        {"name":"Neck_M","children":[{"name":"Head_M","children":[{"name":"Head_Accessories_locator"}]}]},
        {"name":"Scapula_L","children":[{"name":"Shoulder_L","children":[{"name":"Elbow_L","children":[
          {"name":"Wrist_L","children":[{"name":"WeaponL_locator"}]}]}]}]},
        {"name":"Scapula_R","children":[{"name":"Shoulder_R","children":[{"name":"Elbow_R","children":[
          {"name":"Wrist_R","children":[{"name":"WeaponR_locator"}]}]}]}]}]}]}]}]})");
  // Names Dog as its template instead of repeating the skeleton, so a change to Dog's nodes
  // concerns Frog too.
  content.Write("catalogue/templates/Frog.json", R"({"name":"Frog","template":"Dog"})");
  // All four share one grey, so a test has to tell them apart by name and not by colour.
  for (const char* name : {"TestSkin0", "TestSkin1", "TestFace0", "TestFace1"})
    content.Write(std::string("catalogue/materials/") + name + ".json", R"({"color":[0.5,0.5,0.5,1]})");
  for (const char* name : {"TestFlag0", "TestFlag1", "TestFlag2", "TestHat0", "TestHat1", "TestHat2", "TestHat3",
                           "TestScarf0", "TestScarf1"})
    content.Write(std::string("catalogue/templates/") + name + ".json", std::string(R"({"name":")") + name + "\"}");
  // The dog's second and third entries share the material TestSkin1, so the material alone does
  // not say which of the two is worn. The frog and the monkey have a single free skin each.
  content.Write("builtin/Json/Skin.json", R"({"dic":{
      "dog":[{"name":"TestSkin0","type":0,"cost":0},{"name":"TestSkin1","type":2,"cost":10},{"name":"TestSkin1","type":2,"cost":10}],
      "frog":[{"name":"TestSkin0","type":0,"cost":0}],
      "monkey":[{"name":"TestSkin0","type":0,"cost":0}],
      "face":[{"name":"TestFace0","type":0,"cost":0},{"name":"TestFace1","type":2,"cost":5}]}})");
  // The first entry of each list costs nothing and the others have a price. A name used here needs
  // a template file of the same name, written above.
  content.Write("builtin/Json/Accessories.json", R"({"dic":{
      "weapon":[{"name":"TestFlag0","type":0,"cost":0,"toolBg":"tool_flag_red"},
                {"name":"TestFlag1","type":2,"cost":1,"toolBg":"tool_flag_blue"},
                {"name":"TestFlag2","type":2,"cost":1,"toolBg":"tool_lollipop"}],
      "head":[{"name":"TestHat0","type":0,"cost":0},{"name":"TestHat1","type":2,"cost":1},{"name":"TestHat2","type":2,"cost":1},
              {"name":"TestHat3","type":2,"cost":1}],
      "neck":[{"name":"TestScarf0","type":0,"cost":0},{"name":"TestScarf1","type":2,"cost":1}]}})");
  // The world reads from the content folder. That folder is declared before the world in the
  // class, so it is destroyed after it.
  w = std::make_unique<TestWorld>(WorldOptions{.extraRoots = {content.path()}, .seed = seed});
  // The board and the character are driven directly: no loading screen, no home screen.
  Varnok::MapNode::SetOpensLoadUI(false);
  // One star opens the pointer and the other the TestWorld, which yields the engine's world.
  Varnok::StartGame(**w);
  (*w)->Frame(1 / 60.f);
}

}  // namespace testing_support
