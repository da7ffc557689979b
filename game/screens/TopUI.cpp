#include "game/screens/TopUI.h"

#include "engine/scene/Node.h"
#include "game/core/EventMgr.h"
#include "game/core/UIMgr.h"
#include "game/screens/Notices.h"

namespace Varnok {

void TopUI::OnInit() {
  eng::Node* c = node()->Find("Canvas");
  _canvasTrans = c ? c->GetComponent<eng::RectTransform>() : nullptr;
  // The top layer is open for the whole game: it tells the player of a payment not saved,
  // whichever screen made it.
  EventMgr::Instance().AddListener(EventDefines::SaveFailed, _uiname, [](const eng::Params&) {
    UIMgr::Instance().Open<BaseUI>(EnumsUI::Notify, {eng::Value(std::string(Notify::kSaveFailed))});
  });
}

}  // namespace Varnok
