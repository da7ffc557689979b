/*
 * Loads the two outfit catalogues from JSON, looks items up by list key and position, and checks a
 * stored outfit against them. Each updateConfig fills a separate table, requires the lists named
 * there and only then replaces the table kept by the world, so a pointer from GetItems or GetItem
 * must not be held across a reload. Both catalogues must be loaded before WearableDressIds runs:
 * against empty tables each item id from 0 up that it checks counts as unknown and becomes 0.
 */
#include "game/characters/SkinConfig.h"

#include <cctype>
#include <initializer_list>
#include <stdexcept>

#include "engine/core/Log.h"
#include "game/core/ConfigRead.h"

namespace Varnok {

namespace {
struct SkinSlot {
  SkinMain table;
};
struct AccessorySlot {
  AccessoryMain table;
};

// {"dic": {"key": [ {...}, ... ], ...}}
template <class Sub, class Fn>
void ReadDic(eng::Json j, std::map<std::string, std::vector<Sub>>& dic, Fn readOne) {
  eng::Json lists = j.find("dic");
  // A file without "dic" leaves the map empty, which RequireLists then reports by the first key it
  // wants.
  if (!lists || lists.is_null()) return;
  if (!lists.is_object()) throw std::invalid_argument("field dic must be an object");
  for (auto [key, list] : lists.items()) {
    std::vector<Sub> items;  // a null list reads as an empty one
    if (!list.is_null()) ReadListValue(list, "list", items, readOne);
    // Stored even when empty, so GetItems gives a pointer to an empty list here and nullptr only
    // for a key the table lacks.
    dic[std::string(key)] = std::move(items);
  }
}

// The lists the shop and the character always need: item 0 of each is what is worn when a stored
// choice is unusable, so none may be missing or empty.
template <class Sub>
void RequireLists(const std::map<std::string, std::vector<Sub>>& dic, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    auto it = dic.find(key);
    if (it == dic.end() || it->second.empty())
      throw std::invalid_argument(std::string("the list \"") + key + "\" is " + (it == dic.end() ? "missing" : "empty"));
  }
}

template <class Sub>
const Sub* ItemAt(const std::vector<Sub>* list, int id) {
  if (!list) return nullptr;
  // at() throws std::out_of_range for an id past the end, and for -1 too, since the cast makes it
  // huge; a caller must filter out "nothing worn" first.
  return &list->at(static_cast<size_t>(id));
}
}  // namespace

SkinMain& SkinConfig::_skinConfig() { return eng::World::Current().Single<SkinSlot>().table; }

void SkinConfig::updateConfig(const std::string& jsonPath) {
  auto root = LoadConfigFile<SkinMain>(jsonPath + "Skin", [](eng::Json j, SkinMain& m) {
    ReadDic(j, m.dic, [](eng::Json e, SkinSub& s) {
      ReadField(e, "cost", s.cost);
      ReadField(e, "type", s.type);
      ReadField(e, "name", s.name);
    });
    RequireLists(m.dic, {"dog", "frog", "monkey", "face"});
  });
  _skinConfig() = std::move(*root);
}

const std::vector<SkinSub>* SkinConfig::GetItems(const std::string& key) {
  auto& dic = _skinConfig().dic;
  auto it = dic.find(key);
  return it == dic.end() ? nullptr : &it->second;
}

const std::vector<SkinSub>* SkinConfig::GetItems(EnumDressPart key) { return GetItems(std::string(ToString(key))); }

const SkinSub* SkinConfig::GetItem(const std::string& key, int id) { return ItemAt(GetItems(key), id); }

AccessoryMain& AccessoryConfig::_accessoryConfig() { return eng::World::Current().Single<AccessorySlot>().table; }

void AccessoryConfig::updateConfig(const std::string& jsonPath) {
  auto root = LoadConfigFile<AccessoryMain>(jsonPath + "Accessories", [](eng::Json j, AccessoryMain& m) {
    ReadDic(j, m.dic, [](eng::Json e, AccessorySub& s) {
      ReadField(e, "name", s.name);
      ReadField(e, "cost", s.cost);
      ReadField(e, "type", s.type);
      ReadField(e, "toolBg", s.toolBg);
    });
    RequireLists(m.dic, {"head", "neck", "weapon"});
  });
  _accessoryConfig() = std::move(*root);
}

const std::vector<AccessorySub>* AccessoryConfig::GetItems(EnumDressPart key) {
  auto& dic = _accessoryConfig().dic;
  auto it = dic.find(std::string(ToString(key)));
  return it == dic.end() ? nullptr : &it->second;
}

const AccessorySub* AccessoryConfig::GetItem(EnumDressPart key, int id) { return ItemAt(GetItems(key), id); }

std::map<EnumDressPart, int> WearableDressIds(std::map<EnumDressPart, int> ids) {
  // A slot missing from the outfit stays missing. With a count of 4, id 3 stays, ids 4 and -2
  // become 0, and -1 stays only where `noneAllowed` is set.
  auto mend = [&ids](EnumDressPart part, size_t count, bool noneAllowed) {
    auto it = ids.find(part);
    if (it == ids.end()) return;
    int id = it->second;
    if ((id == -1 && noneAllowed) || (id >= 0 && static_cast<size_t>(id) < count)) return;
    eng::Log("stored outfit: ", ToString(part), " ", id, " is not in the catalogue; worn as ", ToString(part), " 0");
    it->second = 0;
  };
  constexpr size_t kCharacters = 3;  // role0..role2: the dog, the frog, the monkey
  // Must come first: the mended id decides which skin list is checked below.
  mend(EnumDressPart::Charac, kCharacters, false);
  // count() guards the lookup, as operator[] alone would add a character slot to the returned
  // outfit.
  int charac = ids.count(EnumDressPart::Charac) ? ids[EnumDressPart::Charac] : 0;
  std::string name = Enums::Instance().GetValue("role" + std::to_string(charac)).value_or("Dog");
  // The skin lists have lower-case keys, so "Dog" becomes "dog"; the unsigned char cast keeps
  // tolower defined for negative chars.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto size = [](const auto* list) { return list ? list->size() : size_t{0}; };
  mend(EnumDressPart::skin, size(SkinConfig::GetItems(name)), true);
  mend(EnumDressPart::face, size(SkinConfig::GetItems(EnumDressPart::face)), true);
  mend(EnumDressPart::head, size(AccessoryConfig::GetItems(EnumDressPart::head)), true);
  mend(EnumDressPart::neck, size(AccessoryConfig::GetItems(EnumDressPart::neck)), true);
  // The slot is weaponR, but its items are in the list keyed by weapon.
  mend(EnumDressPart::weaponR, size(AccessoryConfig::GetItems(EnumDressPart::weapon)), true);
  return ids;
}

}  // namespace Varnok
