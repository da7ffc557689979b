/*
 * Reuses digit models through one queue of spares per digit. _all owns every Number made, so the
 * plain pointers in the queues stay valid as long as the manager lives.
 */
#include "game/board/NumMgr.h"

#include <string>

#include "engine/render/RenderComponents.h"
#include "game/core/Consts.h"
#include "game/core/ObjPool.h"

namespace Varnok {

// Up to 2 is green, 3 to 5 yellow, 6 and more red.
eng::Color Number::ColorFor(int num) {
  if (num <= 2) return Consts::numGreen;
  return num <= 5 ? Consts::numYellow : Consts::numRed;
}

Number* NumMgr::Pop(int num) {
  auto& spare = _numbers[num];
  if (spare.empty()) {
    eng::Node* node = ObjPool::Instance().PopItem(std::to_string(num));
    _all.push_back(std::make_unique<Number>(node, num));
    return _all.back().get();
  }
  Number* n = spare.pop_front();
  n->obj->SetActive(true);
  return n;
}

void NumMgr::Push(Number* number) {
  _numbers[number->id].push_back(number);
  number->obj->SetActive(false);
}

size_t NumMgr::SpareCount(int num) const {
  auto it = _numbers.find(num);
  return it == _numbers.end() ? 0 : it->second.size();
}

}  // namespace Varnok
