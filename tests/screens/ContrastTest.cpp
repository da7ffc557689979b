// Every text of every shipped screen template against what it is drawn on: at least 4.5 : 1, and
// 3 : 1 for large titles (72 units and up at the 1080 x 1920 reference). What a text lies on is
// the stack of its own and its ancestors' images, and of earlier siblings that fill their parent
// (a screen's backdrop, a wedge of the wheel), blended in order over the sky (both ends of its
// gradient are tried). The skin's panel and button pictures and the painted button faces count
// with their painted colours; other pictures (icons, coins) are not backgrounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Contrast.h"

namespace {

struct Rgba {
  double r, g, b, a;
};

Rgba FromJson(const nlohmann::json& c) {
  return {c.at(0).get<double>(), c.at(1).get<double>(), c.at(2).get<double>(), c.size() > 3 ? c.at(3).get<double>() : 1};
}

Rgba Over(Rgba top, Rgba under) {
  double a = top.a;
  return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}

double Ratio(Rgba a, Rgba b) {
  return testing_support::ContrastRatio(testing_support::RelativeLuminance(a.r, a.g, a.b),
                                        testing_support::RelativeLuminance(b.r, b.g, b.b));
}

// The colour an image lays down, or nothing when it is a picture rather than a surface.
bool Surface(const nlohmann::json& image, Rgba& out) {
  Rgba tint = image.contains("color") ? FromJson(image["color"]) : Rgba{1, 1, 1, 1};
  std::string sprite = image.value("sprite", "");
  if (sprite.empty() || sprite == "ui_button" || sprite == "ui_track" || sprite == "ui_round" || sprite == "ui_band" || sprite == "dil_card") {
    out = tint;
  } else if (sprite == "ui_dialog") {
    out = {tint.r * 0x24 / 255.0, tint.g * 0x34 / 255.0, tint.b * 0x47 / 255.0, tint.a};
  } else if (sprite == "ui_panel") {
    out = {tint.r * 0x24 / 255.0, tint.g * 0x34 / 255.0, tint.b * 0x47 / 255.0, tint.a * 0.92};
  } else if (sprite == "dil_kspdann" || sprite == "dil_zbanls") {  // the shop's painted pill faces
    Rgba face = sprite == "dil_kspdann" ? Rgba{0xC0 / 255.0, 0x53 / 255.0, 0x0A / 255.0, 1}
                                        : Rgba{0x12 / 255.0, 0x85 / 255.0, 0x7A / 255.0, 1};
    out = {tint.r * face.r, tint.g * face.g, tint.b * face.b, tint.a};
  } else {
    return false;
  }
  return out.a > 0.02;
}

// Texts that draw shapes rather than words.
bool IsShape(const std::string& t) {
  for (const char* s : {"●", "▶", "◀", "■", "▲", "▼", "×", "✕"})
    if (t == s) return true;
  return t.find_first_not_of(" \n") == std::string::npos;
}

struct Finding {
  std::string where;
  double ratio, needed;
};

const nlohmann::json* RectOf(const nlohmann::json& node) {
  if (node.contains("components"))
    for (const auto& c : node["components"])
      if (c.value("type", "") == "RectTransform") return &c;
  return nullptr;
}

// The surface a node lays under what follows it, if any (an image, or a wedge of the wheel).
bool NodeSurface(const nlohmann::json& node, Rgba& out) {
  if (node.contains("components"))
    for (const auto& c : node["components"]) {
      std::string type = c.value("type", "");
      if ((type == "Image" && Surface(c, out)) || (type == "ImgSector" && c.contains("color"))) {
        if (type == "ImgSector") out = FromJson(c["color"]);
        return out.a > 0.02;
      }
    }
  return false;
}

// Whether a child covers (nearly) all of its parent: stretched to it, or at least 85 % of its size.
bool FillsParent(const nlohmann::json& child, const nlohmann::json& parent) {
  const nlohmann::json* r = RectOf(child);
  if (!r) return false;
  auto v = [](const nlohmann::json& j, const char* k, int i) { return j.contains(k) ? j[k][i].get<double>() : 0.0; };
  if (v(*r, "anchorMin", 0) == 0 && v(*r, "anchorMin", 1) == 0 && v(*r, "anchorMax", 0) == 1 &&
      v(*r, "anchorMax", 1) == 1)
    return true;
  const nlohmann::json* pr = RectOf(parent);
  if (!pr) return false;
  double pw = v(*pr, "sizeDelta", 0), ph = v(*pr, "sizeDelta", 1);
  return pw > 0 && ph > 0 && v(*r, "sizeDelta", 0) >= 0.85 * pw && v(*r, "sizeDelta", 1) >= 0.85 * ph;
}

void Walk(const nlohmann::json& node, const std::string& path, std::vector<Rgba> backs, std::vector<Finding>& out,
          int& texts) {
  std::string here = path + "/" + node.value("name", "?");
  Rgba own;
  if (NodeSurface(node, own))
    for (Rgba& b : backs) b = Over(own, b);
  if (node.contains("components"))
    for (const auto& c : node["components"]) {
      if (c.value("type", "") != "Text" || IsShape(c.value("text", ""))) continue;
      ++texts;
      Rgba ink = c.contains("color") ? FromJson(c["color"]) : Rgba{0, 0, 0, 1};
      double needed = c.value("fontSize", 14.0) >= 72 ? 3.0 : 4.5;
      double worst = 100;
      for (const Rgba& b : backs) worst = std::min(worst, Ratio(Over(ink, b), b));
      if (worst < needed) out.push_back({here + " \"" + c.value("text", "") + "\"", worst, needed});
    }
  if (node.contains("children"))
    for (const auto& ch : node["children"]) {
      Walk(ch, here, backs, out, texts);
      Rgba under;
      if (FillsParent(ch, node) && NodeSurface(ch, under))
        for (Rgba& b : backs) b = Over(under, b);
    }
}

TEST(Contrast, EveryTextOfTheShippedScreensReadsOnWhatItIsDrawnOn) {
  const std::vector<Rgba> sky = {{0x7E / 255.0, 0xC8 / 255.0, 0xF2 / 255.0, 1}, {0xCD / 255.0, 0xEB / 255.0, 0xFA / 255.0, 1}};
  std::vector<Finding> findings;
  int texts = 0, templates = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(FERNLOCK_ASSET_DIR) + "/builtin/UI")) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    nlohmann::json t = nlohmann::json::parse(in);
    ++templates;
    Walk(t, e.path().stem().string(), sky, findings, texts);
  }
  EXPECT_GT(templates, 10);
  EXPECT_GT(texts, 100);
  for (const Finding& f : findings) ADD_FAILURE() << f.where << ": " << f.ratio << " : 1, needs " << f.needed;
}

// The help and loading pictures show the board's own digit decals (its colours, outline and
// rim), never a digit typed in a colour of its own.
TEST(Contrast, TheHelpAndLoadingPicturesShowTheBoardsDigits) {
  for (const char* name : {"HelpUI", "LoadUI"}) {
    std::ifstream in(std::string(FERNLOCK_ASSET_DIR) + "/builtin/UI/" + name + ".json");
    nlohmann::json t = nlohmann::json::parse(in);
    int digits = 0;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
      if (n.contains("components"))
        for (const auto& c : n["components"]) {
          std::string s = c.value("text", "");
          EXPECT_FALSE(c.value("type", "") == "Text" && s.size() == 1 && std::isdigit(static_cast<unsigned char>(s[0])))
              << name << ": the digit " << s << " is typed";
          if (c.value("type", "") == "Image" && c.value("sprite", "").rfind("digit_", 0) == 0) ++digits;
        }
      if (n.contains("children"))
        for (const auto& ch : n["children"]) walk(ch);
    };
    walk(t);
    EXPECT_GE(digits, 3) << name;
  }
}

// The contrast measure itself, on pairs whose ratios are known.
TEST(Contrast, RatiosMatchKnownPairs) {
  EXPECT_NEAR(Ratio({1, 1, 1, 1}, {0, 0, 0, 1}), 21.0, 1e-6);
  EXPECT_NEAR(Ratio({1, 1, 1, 1}, {1, 1, 1, 1}), 1.0, 1e-6);
  EXPECT_NEAR(Ratio({0x77 / 255.0, 0x77 / 255.0, 0x77 / 255.0, 1}, {1, 1, 1, 1}), 4.48, 0.01);
}

}  // namespace
