/*
 * Builds the text for a pickup's popup from its kind and the amounts it changed. Weapon kinds are
 * tried first through a key lookup, and the remaining kinds go through a second switch; both share
 * the ammunition line. All wording comes from LanguageManager, and the code keeps no state.
 */
#include "powerups/PickupMessage.hpp"

#include <fmt/format.h>

#include "core/GameState.hpp"
#include "progression/LanguageManager.hpp"

namespace velquor {

namespace {

using Type = PowerUps::PowerUpType;

// Returns a translation key, not display text; nullptr tells PickupMessage that the kind is no
// weapon.
const char* WeaponName(Type type) {
  switch (type) {
    case Type::Weapon_Shootgun:
      return "weapon_shotgun";
    case Type::Weapon_Poison:
      return "weapon_poison";
    case Type::Weapon_Lightning:
      return "weapon_lightning";
    case Type::Weapon_Ice:
      return "weapon_ice";
    case Type::Weapon_PoisonIce:
      return "weapon_poisonice";
    case Type::Weapon_Fire:
      return "weapon_fire";
    case Type::Weapon_VioletFire:
      return "weapon_violetfire";
    default:
      return nullptr;
  }
}

// Zero or less means nothing could be added, so the text says the ammunition is full instead of
// "+0".
std::string Ammunition(int added) {
  if (added <= 0) return LanguageManager::Translate("pickup_ammunitionfull");
  return fmt::format("+{} {}", added, LanguageManager::Translate("pickup_ammunition"));
}

}  // namespace

std::string PickupMessage(Type type, int ammunitionAdded, int healthAdded) {
  if (const char* weapon = WeaponName(type)) {
    // This pickup adds no ammunition when applied, so a second line would wrongly report full
    // ammunition.
    if (type == Type::Weapon_Shootgun) return LanguageManager::Translate(weapon);
    return LanguageManager::Translate(weapon) + "\n" + Ammunition(ammunitionAdded);
  }
  switch (type) {
    case Type::Ammo:
      return Ammunition(ammunitionAdded);
    case Type::Health:
      if (healthAdded <= 0) return LanguageManager::Translate("pickup_healthfull");
      return fmt::format("+{} {}", healthAdded, LanguageManager::Translate("pickup_health"));
    case Type::Bomb:
      return LanguageManager::Translate("pickup_bomb");
    case Type::IceBomb:
      return LanguageManager::Translate("pickup_icebomb");
    case Type::PoisonBomb:
      return LanguageManager::Translate("pickup_poisonbomb");
    case Type::InstantKill:
      // The cast drops any fraction, so the popup shows whole seconds.
      return fmt::format("{}: {} s", LanguageManager::Translate("pickup_instantkill"),
                         static_cast<int>(GameState::kInstantKillSeconds));
    default:
      return {};
  }
}

}  // namespace velquor
