// levelchart LEVELINFO.json OUT.svg — draws the level table's curve: for every level its
// difficulty (bars, the hard level of each group of five in the goal's gold), the flags it needs
// (dots) and its board size (the label under every tenth bar); below, a contact sheet of the
// first twelve boards as a player would meet them (start line at the bottom).
// The picture in docs/levels.svg is this tool's output for the shipped table.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/levelcheck/LevelCheck.h"

namespace {

std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  std::string s = buf;
  if (s.size() > 2 && s.substr(s.size() - 2) == ".0") s.resize(s.size() - 2);
  return s;
}

// Tile colours of the board, from the game's palette.
const char* TileColour(int kind, int look) {
  if (kind == levelcheck::Obstacle) return "#8C8C94";
  if (look == 2) return "#F5E8B5";
  if (look == 4) return "#C9E9A0";
  return "#A8DE86";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: levelchart LEVELINFO.json OUT.svg\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<levelcheck::Level> levels;
  std::string error;
  if (!in || !levelcheck::ParseLevelInfo(text.str(), levels, error)) {
    std::cerr << argv[1] << ": " << (in ? error : "cannot read") << "\n";
    return 2;
  }
  std::vector<levelcheck::Verdict> verdicts;
  int maxDifficulty = 1, maxFlags = 1;
  for (const auto& lv : levels) {
    verdicts.push_back(levelcheck::Check(lv));
    maxDifficulty = std::max(maxDifficulty, verdicts.back().difficulty);
    maxFlags = std::max(maxFlags, verdicts.back().flags);
  }

  const double left = 60, top = 50, plotW = 1000, plotH = 300, barGap = 2;
  const double barW = plotW / static_cast<double>(levels.size());
  const size_t sheetBoards = std::min<size_t>(levels.size(), 12);
  int sheetRows = 1;
  for (size_t i = 0; i < sheetBoards; ++i) sheetRows = std::max(sheetRows, levels[i].rows);
  const double sheetTop = top + plotH + 90, cell = 14;
  const double width = left + plotW + 90, height = sheetTop + sheetRows * cell + 40;
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Num(width) << "\" height=\"" << Num(height)
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg << "<rect width=\"100%\" height=\"100%\" fill=\"#FFFDF4\"/>\n";
  svg << "<text x=\"" << Num(left) << "\" y=\"28\" font-size=\"18\" fill=\"#243447\">Fernlock: " << levels.size()
      << " levels — difficulty (bars), flags needed (dots), board size</text>\n";
  // Axes and grid.
  double scale = plotH / (maxDifficulty * 1.05);
  for (int d = 0; d <= maxDifficulty; d += 50) {
    double y = top + plotH - d * scale;
    svg << "<line x1=\"" << Num(left) << "\" y1=\"" << Num(y) << "\" x2=\"" << Num(left + plotW) << "\" y2=\"" << Num(y)
        << "\" stroke=\"#E4E0D0\"/>\n<text x=\"" << Num(left - 8) << "\" y=\"" << Num(y + 4)
        << "\" text-anchor=\"end\" fill=\"#555\">" << d << "</text>\n";
  }
  for (size_t i = 0; i < levels.size(); ++i) {
    const auto& v = verdicts[i];
    double x = left + static_cast<double>(i) * barW, h = v.difficulty * scale;
    bool peak = i % 5 == 3;
    svg << "<rect x=\"" << Num(x + barGap / 2) << "\" y=\"" << Num(top + plotH - h) << "\" width=\""
        << Num(barW - barGap) << "\" height=\"" << Num(h) << "\" fill=\"" << (peak ? "#FFB23F" : "#7EC8F2")
        << "\"><title>level " << i + 1 << ": difficulty " << v.difficulty << ", flags " << v.flags << ", "
        << levels[i].cols << "x" << levels[i].rows << "</title></rect>\n";
    double fy = top + plotH - (v.flags + 0.5) / (maxFlags + 1) * plotH;
    svg << "<circle cx=\"" << Num(x + barW / 2) << "\" cy=\"" << Num(fy) << "\" r=\"2.5\" fill=\"#C7303A\"/>\n";
    if ((i + 1) % 10 == 0 || i == 0) {
      svg << "<text x=\"" << Num(x + barW / 2) << "\" y=\"" << Num(top + plotH + 16) << "\" text-anchor=\"middle\">"
          << i + 1 << "</text>\n<text x=\"" << Num(x + barW / 2) << "\" y=\"" << Num(top + plotH + 30)
          << "\" text-anchor=\"middle\" fill=\"#777\" font-size=\"10\">" << levels[i].cols << "x" << levels[i].rows
          << "</text>\n";
    }
  }
  svg << "<text x=\"" << Num(left + plotW + 8) << "\" y=\"" << Num(top + 10) << "\" fill=\"#C7303A\">flags 0–" << maxFlags
      << "</text>\n";
  svg << "<line x1=\"" << Num(left) << "\" y1=\"" << Num(top + plotH) << "\" x2=\"" << Num(left + plotW) << "\" y2=\""
      << Num(top + plotH) << "\" stroke=\"#243447\"/>\n";

  // The contact sheet: the first boards side by side, row 0 (the start) at the bottom; bombs as
  // dark dots so the layout can be read.
  svg << "<text x=\"" << Num(left) << "\" y=\"" << Num(sheetTop - 14) << "\" font-size=\"15\" fill=\"#243447\">"
      << "The first boards (start line at the bottom, bombs shown as dots)</text>\n";
  double x = left;
  for (size_t i = 0; i < sheetBoards; ++i) {
    const auto& lv = levels[i];
    double boardTop = sheetTop + (sheetRows - lv.rows) * cell;
    for (int r = 0; r < lv.rows; ++r)
      for (int c = 0; c < lv.cols; ++c) {
        double cx = x + c * cell, cy = boardTop + (lv.rows - 1 - r) * cell;
        svg << "<rect x=\"" << Num(cx) << "\" y=\"" << Num(cy) << "\" width=\"" << Num(cell - 1) << "\" height=\""
            << Num(cell - 1) << "\" fill=\"" << TileColour(lv.at(r, c), lv.look[r * lv.cols + c]) << "\"/>\n";
        if (lv.at(r, c) == levelcheck::Bomb)
          svg << "<circle cx=\"" << Num(cx + (cell - 1) / 2) << "\" cy=\"" << Num(cy + (cell - 1) / 2)
              << "\" r=\"3\" fill=\"#1A1A1A\"/>\n";
      }
    svg << "<text x=\"" << Num(x + lv.cols * cell / 2) << "\" y=\"" << Num(sheetTop + sheetRows * cell + 16)
        << "\" text-anchor=\"middle\">" << i + 1 << "</text>\n";
    x += lv.cols * cell + 22;
  }
  svg << "</svg>\n";
  std::ofstream out(argv[2], std::ios::binary);
  out << svg.str();
  if (!out) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 2;
  }
  return 0;
}
