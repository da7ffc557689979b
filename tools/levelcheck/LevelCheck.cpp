#include "tools/levelcheck/LevelCheck.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>

#include "game/board/LevelTable.h"

namespace levelcheck {

namespace {

constexpr int kSingleCost = 1, kPairCost = 3, kEdgeCost = 8, kFlagCost = 5;
// An exact search that visits more assignments than this gives up and proves nothing, which
// keeps the checker sound (it never calls a tile safe that it has not proven) and bounded.
constexpr long kSearchBudget = 4'000'000;

// The knowledge of the player on one board, grown step by step.
class Solver {
 public:
  explicit Solver(const Level& lv) : lv_(lv), n_(lv.rows * lv.cols) {
    number_.assign(n_, 0);
    scope_.resize(n_);
    for (int r = 0; r < lv.rows; ++r)
      for (int c = 0; c < lv.cols; ++c) {
        int i = r * lv.cols + c;
        for (int rr = std::max(r - 1, 0); rr < std::min(r + 2, lv.rows); ++rr)
          for (int cc = std::max(c - 1, 0); cc < std::min(c + 2, lv.cols); ++cc) {
            int k = lv.at(rr, cc);
            if (k == Bomb) ++number_[i];
            if (k != Obstacle) scope_[i].push_back(rr * lv.cols + cc);
          }
      }
  }

  struct State {
    std::vector<uint8_t> visited, flagged, safe, bomb, revealed;
    int flags = 0;
    Verdict effort;
  };

  State Start() const {
    State s;
    s.visited.assign(n_, 0);
    s.flagged = s.safe = s.bomb = s.revealed = s.visited;
    // The start line holds no tiles and is walked freely, so all of row 0 shows its numbers.
    for (int c = 0; c < lv_.cols; ++c) Reveal(s, -1, c);
    return s;
  }

  // Walks and proves until the goal is in reach or nothing more can be proven. True on a win.
  bool Close(State& s) const {
    for (;;) {
      if (Expand(s)) return true;
      if (Single(s)) continue;
      if (Pair(s)) continue;
      if (Edge(s)) continue;
      return false;
    }
  }

  // Tiles one step from where the character can go that it has not stood on.
  std::vector<int> Frontier(const State& s) const {
    std::vector<int> f;
    for (int i = 0; i < n_; ++i)
      if (!s.visited[i] && IsWalkableKind(i) && Touches(s, i)) f.push_back(i);
    return f;
  }

  // Drops a flag on a frontier tile and steps onto it.
  void FlagAndStep(State& s, int i) const {
    s.flagged[i] = 1;
    ++s.flags;
    s.effort.difficulty += kFlagCost;
    Visit(s, i);
  }

  int rows() const { return lv_.rows; }
  int cols() const { return lv_.cols; }

 private:
  bool IsWalkableKind(int i) const { return lv_.kind[i] != Obstacle; }

  // The tile is next to a cell the character can reach (row 0 touches the start line).
  bool Touches(const State& s, int i) const {
    int r = i / lv_.cols, c = i % lv_.cols;
    if (r == 0) return true;
    if (s.visited[i - lv_.cols]) return true;
    if (r + 1 < lv_.rows && s.visited[i + lv_.cols]) return true;
    if (c > 0 && s.visited[i - 1]) return true;
    if (c + 1 < lv_.cols && s.visited[i + 1]) return true;
    return false;
  }

  void Reveal(State& s, int r, int c) const {
    for (int rr = std::max(r - 1, 0); rr < std::min(r + 2, lv_.rows); ++rr)
      for (int cc = std::max(c - 1, 0); cc < std::min(c + 2, lv_.cols); ++cc) {
        int k = rr * lv_.cols + cc;
        if (lv_.kind[k] != Obstacle) s.revealed[k] = 1;
      }
  }

  void Visit(State& s, int i) const {
    s.visited[i] = 1;
    Reveal(s, i / lv_.cols, i % lv_.cols);
  }

  // Steps onto every reachable proven or flagged tile. True once the last row is reached.
  bool Expand(State& s) const {
    bool grew = true;
    while (grew) {
      grew = false;
      for (int i = 0; i < n_; ++i)
        if (!s.visited[i] && IsWalkableKind(i) && (s.safe[i] || s.flagged[i]) && Touches(s, i)) {
          // Proofs only ever use what the real board shows, so they cannot put the character on
          // a bomb; if one did, the checker itself is wrong and must not report a verdict.
          if (!s.flagged[i] && lv_.kind[i] == Bomb) throw std::logic_error("levelcheck: a proof stepped on a bomb");
          Visit(s, i);
          grew = true;
        }
    }
    for (int c = 0; c < lv_.cols; ++c)
      if (s.visited[(lv_.rows - 1) * lv_.cols + c]) return true;
    return false;
  }

  void MarkSafe(State& s, int i, int cost, int& counter) const {
    if (s.safe[i]) return;
    s.safe[i] = 1;
    s.effort.difficulty += cost;
    ++counter;
  }

  // A shown number with its still unknown tiles and the bombs among them.
  struct Clue {
    std::vector<int> unknown;
    int rest = 0;
  };

  Clue ClueOf(const State& s, int t) const {
    Clue c;
    c.rest = number_[t];
    for (int k : scope_[t]) {
      if (s.bomb[k]) --c.rest;
      else if (!s.safe[k]) c.unknown.push_back(k);
    }
    return c;
  }

  // One number: all its bombs are known (the rest is safe), or all its unknown tiles are bombs.
  bool Single(State& s) const {
    int found = 0;
    bool changed = true;
    while (changed) {
      changed = false;
      for (int t = 0; t < n_; ++t) {
        if (!s.revealed[t]) continue;
        Clue c = ClueOf(s, t);
        if (c.unknown.empty()) continue;
        if (c.rest == 0) {
          for (int k : c.unknown) MarkSafe(s, k, kSingleCost, s.effort.singleProofs);
          found += static_cast<int>(c.unknown.size());
          changed = true;
        } else if (c.rest == static_cast<int>(c.unknown.size())) {
          for (int k : c.unknown) s.bomb[k] = 1;
          changed = true;
        }
      }
    }
    return found > 0;
  }

  // Two numbers whose squares overlap: bounds on the bombs of the shared part settle the rest.
  bool Pair(State& s) const {
    bool changed = false;
    for (int a = 0; a < n_; ++a) {
      if (!s.revealed[a]) continue;
      for (int b = a + 1; b < n_; ++b) {
        if (!s.revealed[b]) continue;
        int ra = a / lv_.cols, ca = a % lv_.cols, rb = b / lv_.cols, cb = b % lv_.cols;
        if (std::abs(ra - rb) > 2 || std::abs(ca - cb) > 2) continue;
        Clue x = ClueOf(s, a), y = ClueOf(s, b);
        std::vector<int> both, onlyA, onlyB;
        for (int k : x.unknown)
          (std::find(y.unknown.begin(), y.unknown.end(), k) != y.unknown.end() ? both : onlyA).push_back(k);
        for (int k : y.unknown)
          if (std::find(x.unknown.begin(), x.unknown.end(), k) == x.unknown.end()) onlyB.push_back(k);
        if (both.empty()) continue;
        int sa = static_cast<int>(onlyA.size()), sb = static_cast<int>(onlyB.size());
        int si = static_cast<int>(both.size());
        int lo = std::max({0, x.rest - sa, y.rest - sb});
        int hi = std::min({si, x.rest, y.rest});
        if (lo > hi) continue;  // cannot happen on a real board
        auto settle = [&](const std::vector<int>& cells, int minB, int maxB) {
          if (cells.empty()) return;
          if (maxB == 0) {
            for (int k : cells)
              if (!s.safe[k]) {
                MarkSafe(s, k, kPairCost, s.effort.pairProofs);
                changed = true;
              }
          } else if (minB == static_cast<int>(cells.size())) {
            for (int k : cells)
              if (!s.bomb[k]) {
                s.bomb[k] = 1;
                changed = true;
              }
          }
        };
        settle(onlyA, x.rest - hi, x.rest - lo);
        settle(onlyB, y.rest - hi, y.rest - lo);
        settle(both, lo, hi);
        if (changed) return true;  // go back to the cheaper proofs with what was learnt
      }
    }
    return false;
  }

  // Exact search: a frontier tile is safe when no assignment of bombs that agrees with every
  // shown number puts a bomb on it.
  bool Edge(State& s) const {
    std::vector<int> clues;
    for (int t = 0; t < n_; ++t)
      if (s.revealed[t]) clues.push_back(t);
    std::vector<uint8_t> canBeBomb(n_, 0);
    bool found = false;
    for (int x : Frontier(s)) {
      if (s.safe[x] || s.bomb[x] || s.flagged[x] || canBeBomb[x]) continue;
      std::vector<int> witness;
      int r = SolveWithBomb(s, clues, x, witness);
      if (r == 0) {
        MarkSafe(s, x, kEdgeCost, s.effort.edgeProofs);
        found = true;
      } else if (r == 1) {
        for (int k : witness) canBeBomb[k] = 1;
      }
    }
    return found;
  }

  // 1: an assignment with a bomb on x exists (its bombs in `witness`); 0: none exists;
  // -1: the search ran out of budget.
  int SolveWithBomb(const State& s, const std::vector<int>& clues, int x, std::vector<int>& witness) const {
    // The numbers connected to x through shared unknown tiles; the others cannot matter, since
    // the real board satisfies them whatever happens here.
    std::map<int, std::vector<int>> cluesOfCell;
    std::vector<Clue> all;
    all.reserve(clues.size());
    for (int t : clues) {
      all.push_back(ClueOf(s, t));
      for (int k : all.back().unknown) cluesOfCell[k].push_back(static_cast<int>(all.size()) - 1);
    }
    std::vector<uint8_t> inComp(all.size(), 0);
    std::vector<int> vars{x}, queue{x};
    std::map<int, int> varIndex{{x, 0}};
    while (!queue.empty()) {
      int v = queue.back();
      queue.pop_back();
      for (int ci : cluesOfCell[v]) {
        if (inComp[ci]) continue;
        inComp[ci] = 1;
        for (int k : all[ci].unknown)
          if (!varIndex.count(k)) {
            varIndex[k] = -1;
            vars.push_back(k);
            queue.push_back(k);
          }
      }
    }
    std::sort(vars.begin(), vars.end());
    for (size_t i = 0; i < vars.size(); ++i) varIndex[vars[i]] = static_cast<int>(i);

    struct C {
      int rest, open;
      int bombs = 0;
    };
    std::vector<C> cs;
    std::vector<std::vector<int>> varClues(vars.size());
    for (size_t ci = 0; ci < all.size(); ++ci) {
      if (!inComp[ci]) continue;
      cs.push_back({all[ci].rest, static_cast<int>(all[ci].unknown.size())});
      for (int k : all[ci].unknown) varClues[varIndex[k]].push_back(static_cast<int>(cs.size()) - 1);
    }
    std::vector<int> value(vars.size(), -1);
    long budget = kSearchBudget;
    bool outOfBudget = false;

    std::function<bool(size_t)> dfs = [&](size_t i) -> bool {
      if (i == vars.size()) return true;
      if (--budget < 0) {
        outOfBudget = true;
        return false;
      }
      for (int v = 0; v <= 1; ++v) {
        if (vars[i] == x && v == 0) continue;
        bool ok = true;
        for (int ci : varClues[i]) {
          C& c = cs[ci];
          --c.open;
          c.bombs += v;
          if (c.bombs > c.rest || c.bombs + c.open < c.rest) ok = false;
        }
        value[i] = v;
        if (ok && dfs(i + 1)) return true;
        for (int ci : varClues[i]) {
          ++cs[ci].open;
          cs[ci].bombs -= v;
        }
        value[i] = -1;
        if (outOfBudget) return false;
      }
      return false;
    };
    if (dfs(0)) {
      for (size_t i = 0; i < vars.size(); ++i)
        if (value[i] == 1) witness.push_back(vars[i]);
      return 1;
    }
    return outOfBudget ? -1 : 0;
  }

  const Level& lv_;
  int n_;
  std::vector<int> number_;
  std::vector<std::vector<int>> scope_;
};

// Searches for a crossing that uses at most `flagsLeft` more flags. Flags are only worth dropping
// when nothing more can be proven, and then only on a tile one step from where the character can
// go (deferring a flag never loses information). `failed` remembers positions already lost.
bool Cross(const Solver& solver, Solver::State s, int flagsLeft, std::map<std::vector<uint8_t>, int>& failed,
           Solver::State& win) {
  if (solver.Close(s)) {
    win = std::move(s);
    return true;
  }
  if (flagsLeft == 0) return false;
  auto it = failed.find(s.visited);
  if (it != failed.end() && it->second >= flagsLeft) return false;
  std::vector<int> frontier = solver.Frontier(s);
  // Tiles nearer the goal first: they usually open the most.
  std::stable_sort(frontier.begin(), frontier.end(), [&](int a, int b) { return a / solver.cols() > b / solver.cols(); });
  for (int f : frontier) {
    if (s.flagged[f]) continue;
    Solver::State next = s;
    solver.FlagAndStep(next, f);
    if (Cross(solver, std::move(next), flagsLeft - 1, failed, win)) return true;
  }
  int& worst = failed[s.visited];
  worst = std::max(worst, flagsLeft);
  return false;
}

}  // namespace

bool ParseLevelInfo(const std::string& text, std::vector<Level>& levels, std::string& error) {
  levels.clear();
  Varnok::LevelMain table;
  try {
    table = Varnok::ParseLevelTable(text);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  for (const Varnok::LevelSub& s : table.levels) {
    Level lv;
    lv.rows = static_cast<int>(s.blocks.size());
    lv.cols = static_cast<int>(s.blocks[0].size());
    lv.tools = s.tools;
    for (int r = 0; r < lv.rows; ++r)
      for (int c = 0; c < lv.cols; ++c) {
        lv.kind.push_back(s.points[r][c]);
        lv.look.push_back(s.blocks[r][c]);
      }
    levels.push_back(std::move(lv));
  }
  return true;
}

Level LevelFromRows(const std::vector<std::string>& rows, int tools) {
  Level lv;
  lv.rows = static_cast<int>(rows.size());
  lv.cols = lv.rows ? static_cast<int>(rows[0].size()) : 0;
  lv.tools = tools;
  for (auto& row : rows) {
    if (static_cast<int>(row.size()) != lv.cols) throw std::invalid_argument("rows of unequal length");
    for (char ch : row) {
      int k = ch == '*' ? Bomb : ch == '#' ? Obstacle : Blank;
      lv.kind.push_back(k);
      lv.look.push_back(k == Obstacle ? 3 : 1);
    }
  }
  return lv;
}

Verdict Check(const Level& level) {
  Verdict v;
  if (level.rows <= 0 || level.cols <= 0 || static_cast<int>(level.kind.size()) != level.rows * level.cols)
    return v;
  Solver solver(level);
  std::map<std::vector<uint8_t>, int> failed;
  for (int k = 0; k <= level.tools; ++k) {
    Solver::State win;
    if (Cross(solver, solver.Start(), k, failed, win)) {
      v = win.effort;
      v.solvable = true;
      v.flags = win.flags;
      return v;
    }
  }
  return v;
}

std::string VerdictLine(int levelNumber, const Verdict& v) {
  std::string line = "level " + std::to_string(levelNumber) + ": ";
  if (!v.solvable) return line + "unsolvable";
  return line + "solvable flags=" + std::to_string(v.flags) + " difficulty=" + std::to_string(v.difficulty);
}

}  // namespace levelcheck
