// The bomb-count digits shown above tiles: number models pooled by the digit they show, coloured
// by how dangerous the count is.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Fifo.h"
#include "engine/core/World.h"
#include "engine/scene/Node.h"

namespace Varnok {

class Number {
 public:
  // A digit's model; its decal already carries the digit's colour.
  Number(eng::Node* node, int id) : obj(node), trans(node), id(id) {}
  eng::Node* obj = nullptr;
  eng::Node* trans = nullptr;
  int id = 0;
  // The colour of a count by its danger band (the decal's colour, and the help page's).
  static eng::Color ColorFor(int num);
};

class NumMgr {
 public:
  static NumMgr& Instance() { return eng::World::Current().Single<NumMgr>(); }
  // A number showing `num`: a spare one, shown again, or a new one made from the UI template
  // named by the digit.
  Number* Pop(int num);
  // Hides it and keeps it for the next Pop of its digit; its node keeps its parent until then.
  void Push(Number* number);
  size_t SpareCount(int num) const;

 private:
  std::map<int, eng::Fifo<Number*>> _numbers;
  std::vector<std::unique_ptr<Number>> _all;
};

}  // namespace Varnok
