#include "game/persistence/RobotNames.h"

namespace Varnok {

// 32 given names; the most common stand in the list up to four times, so they come up more often.
const std::vector<std::string>& Korea::names() {
  static const std::vector<std::string> list = {
      "지안", "하윤", "서아", "하은", "서윤", "민준", "서준", "도윤", "예준", "시우", "지유", "수아",
      "지우", "윤서", "주원", "하준", "채원", "지호", "은우", "지민", "서연", "건우", "우진", "선우",
      "연우", "유준", "다은", "소율", "예린", "현우", "민서", "수빈", "지안", "하윤", "서아", "하은",
      "서윤", "민준", "서준", "도윤", "예준", "시우", "지유", "수아", "지우", "윤서", "주원", "하준",
      "채원", "지호", "은우", "지민", "지안", "하윤", "서아", "하은", "서윤", "민준", "서준", "도윤",
      "예준", "시우", "지유", "수아", "지우", "윤서", "지안", "하윤", "서아", "하은", "서윤", "민준",
      "서준", "도윤",
  };
  return list;
}

std::string Korea::GetName() { return PickName(names()); }

}  // namespace Varnok
