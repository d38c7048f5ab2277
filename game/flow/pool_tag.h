/*
 * Numbers the pooled kinds and pairs each with a name. The values double as array positions, both
 * in the name table here and in PoolTemplates::ForTag, so enum, count and tables have to change
 * together.
 */
#pragma once
// The kinds of pooled objects: pedestrians, ragdolls, money, carried boxes and the 17 item kinds.
#include "engine/core/reflect.h"

#include <span>

namespace game {

// Values must run from 0 without gaps. The item kinds stay together at the end because the pool
// walks them as a range from Item_Low_Donut to Item_High_Sushi.
enum class PoolTag : int {
    RoamingAI = 0,
    Ragdoll = 1,
    Money = 2,
    Box_Low = 3,
    Box_Mid = 4,
    Box_High = 5,
    Item_Low_Donut = 6,
    Item_Low_Hamburger = 7,
    Item_Low_Burrito = 8,
    Item_Low_Pizza = 9,
    Item_Low_Shoe = 10,
    Item_Mid_Dog = 11,
    Item_Mid_Cat = 12,
    Item_Mid_Album = 13,
    Item_Mid_Banana = 14,
    Item_Mid_Cake = 15,
    Item_Mid_Pineapple = 16,
    Item_Mid_Shoe = 17,
    Item_High_Ring = 18,
    Item_High_Necklace = 19,
    Item_High_Guitar = 20,
    Item_High_Monitor = 21,
    Item_High_Sushi = 22,
};
// One more than the highest tag, 22; loops over the kinds stop here.
inline constexpr int kPoolTagCount = 23;

inline constexpr engine::EnumEntry<PoolTag> kPoolTagNames[] = {
    {"RoamingAI", PoolTag::RoamingAI},
    {"Ragdoll", PoolTag::Ragdoll},
    {"Money", PoolTag::Money},
    {"Box_Low", PoolTag::Box_Low},
    {"Box_Mid", PoolTag::Box_Mid},
    {"Box_High", PoolTag::Box_High},
    {"Item_Low_Donut", PoolTag::Item_Low_Donut},
    {"Item_Low_Hamburger", PoolTag::Item_Low_Hamburger},
    {"Item_Low_Burrito", PoolTag::Item_Low_Burrito},
    {"Item_Low_Pizza", PoolTag::Item_Low_Pizza},
    {"Item_Low_Shoe", PoolTag::Item_Low_Shoe},
    {"Item_Mid_Dog", PoolTag::Item_Mid_Dog},
    {"Item_Mid_Cat", PoolTag::Item_Mid_Cat},
    {"Item_Mid_Album", PoolTag::Item_Mid_Album},
    {"Item_Mid_Banana", PoolTag::Item_Mid_Banana},
    {"Item_Mid_Cake", PoolTag::Item_Mid_Cake},
    {"Item_Mid_Pineapple", PoolTag::Item_Mid_Pineapple},
    {"Item_Mid_Shoe", PoolTag::Item_Mid_Shoe},
    {"Item_High_Ring", PoolTag::Item_High_Ring},
    {"Item_High_Necklace", PoolTag::Item_High_Necklace},
    {"Item_High_Guitar", PoolTag::Item_High_Guitar},
    {"Item_High_Monitor", PoolTag::Item_High_Monitor},
    {"Item_High_Sushi", PoolTag::Item_High_Sushi},
};
// The unnamed parameter is there for overload selection only.
constexpr std::span<const engine::EnumEntry<PoolTag>> EnumEntries(PoolTag) {
    return kPoolTagNames;
}
// Direct lookup with no search, so the tag must be one of the enumerators: 6 gives
// "Item_Low_Donut".
constexpr const char* PoolTagName(PoolTag t) {
    return kPoolTagNames[static_cast<int>(t)].name;
}

} // namespace game
