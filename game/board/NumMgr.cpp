/*
 * Pop and Push trade spare numbers through one queue per digit, while `_all` owns every number
 * made, so the queues hold plain pointers and a spare is reused before a new one is built.
 */
#include "game/board/NumMgr.h"

#include <string>

#include "engine/render/RenderComponents.h"
#include "game/core/Consts.h"
#include "game/core/ObjPool.h"

namespace Varnok {

eng::Color Number::ColorFor(int num) {
  // Counts outside 0 to 9 take the nearest end: 12 uses entry 9.
  unsigned v = Consts::digitColors[num < 0 ? 0 : (num > 9 ? 9 : num)];
  return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, 1};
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
