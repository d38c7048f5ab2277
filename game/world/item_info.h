/*
 * Describes an item kind by its score, value class, pool and price, and declares these for
 * reflection with their ranges.
 */
#pragma once
// The read-only record of one item kind.
#include "engine/core/field_traits.h"
#include "game/flow/game_limits.h"
#include "game/flow/pool_tag.h"

#include <span>

namespace game {

enum class ItemValue : int { Low = 0, Mid = 1, High = 2 };

inline constexpr engine::EnumEntry<ItemValue> kItemValueNames[] = {
    {"Low", ItemValue::Low}, {"Mid", ItemValue::Mid}, {"High", ItemValue::High}};
constexpr std::span<const engine::EnumEntry<ItemValue>> EnumEntries(ItemValue) {
    return kItemValueNames;
}

struct ItemInfo : engine::Asset {
    int itemScore = 0;
    ItemValue value = ItemValue::Low;
    // The pool of the item itself; the box that stands for it comes from the pool BoxTagFor picks
    // by value.
    PoolTag poolTag = PoolTag::Item_Low_Donut;
    int price = 0;

    static void Reflect(engine::TypeBuilder<ItemInfo>& t) {
        // Each Range belongs to the field named just before it: a price may be 0, while a score
        // starts at 1.
        t.Field("itemScore", &ItemInfo::itemScore)
            .Range(1, kMaxItemScore)
            .Field("value", &ItemInfo::value)
            .Field("poolTag", &ItemInfo::poolTag)
            .Field("price", &ItemInfo::price)
            .Range(0, kMaxItemPrice);
    }
};

} // namespace game
