/*
 * Fills a list with numbered rows to exercise the list control. InitEvent installs the renderer
 * once, and each OnOpen generates the list anew.
 */
#include "game/screens/ListTestUI.h"

#include <string>
#include <vector>

#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/ui/Graphics.h"
#include "game/controls/VirtualList.h"

namespace Varnok {

void ListTestUI::Fields(eng::FieldVisitor& v) {
  v.Ref("_close", _close);
  v.Ref("_list", _list);
}

void ListTestUI::InitEvent() {
  BindClose(_close, "_close");
  if (!_list) return;
  // Texts come from the position and not from the element's value: position 0 shows "第 1 行" in the
  // label and "0" in the number. A row lacking either node is simply left without that text.
  _list->itemRenderer = [](int position, VirtualListItem* row) {
    if (eng::Node* label = row->node()->Find("label"))
      if (auto* t = label->GetComponent<eng::Text>()) t->SetText("第 " + std::to_string(position + 1) + " 行");
    if (eng::Node* number = row->node()->Find("number"))
      if (auto* t = number->GetComponent<eng::Text>()) t->SetText(std::to_string(position));
  };
}

void ListTestUI::OnOpen(const eng::Params&) {
  if (!_list) return;
  std::vector<int> elements(kElements);
  for (int i = 0; i < kElements; ++i) elements[static_cast<size_t>(i)] = i;
  _list->GenList(elements);
}

}  // namespace Varnok
