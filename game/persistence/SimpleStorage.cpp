/*
 * Forwards typed reads and writes to the current world's preference store and tells which type
 * each fixed key has. The object keeps no values itself: store() looks up the world's store again
 * on every call.
 */
#include "game/persistence/SimpleStorage.h"

#include "engine/core/World.h"
#include "engine/platform/PrefStore.h"

namespace Varnok {

SimpleStorage& SimpleStorage::Instance() { return eng::World::Current().Single<SimpleStorage>(); }

eng::PrefStore& SimpleStorage::store() { return eng::World::Current().prefs(); }

void SimpleStorage::SetString(const std::string& key, const std::string& value) { store().SetString(key, value); }
std::string SimpleStorage::GetString(const std::string& key) { return store().GetString(key); }
void SimpleStorage::SetFloat(const std::string& key, float value) { store().SetFloat(key, value); }
float SimpleStorage::GetFloat(const std::string& key) { return store().GetFloat(key); }
void SimpleStorage::SetInt(const std::string& key, int value) { store().SetInt(key, value); }
int SimpleStorage::GetInt(const std::string& key) { return store().GetInt(key); }
void SimpleStorage::ClearAll() { store().ClearAll(); }

PrefType SimpleStorage::TypeOf(prefName key) {
  switch (key) {
    case prefName::curLevel:
    case prefName::country:
      return PrefType::Text;
    case prefName::bgmVolume:
    case prefName::effectVolume:
    case prefName::vibrate:
      return PrefType::Float;
    // Keys not listed above, such as drawTimes and fragment1, land here, so a new text or float
    // key needs its own case.
    default:
      return PrefType::Int;
  }
}

}  // namespace Varnok
