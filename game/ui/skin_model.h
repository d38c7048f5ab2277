/*
 * Ties the enum of skin models to readable names through one table, kSkin3DNames, which both
 * EnumEntries and Skin3DName read. A new model therefore needs its enumerator and its row
 * together, or it has no name in either.
 */
#pragma once
// The fifteen skin models the new-skin popup's turntable can show. The values are stored in scenes by
// name; keep them.
#include "engine/core/reflect.h"

#include <span>

namespace game {

enum class Skin3DCameraPrifab {
    ae86Extra = 0,
    aventador = 1,
    camaro = 2,
    delorean = 3,
    e46Extra = 4,
    hummer = 5,
    rx8 = 6,
    suv = 7,
    truck03 = 8,
    char_boy = 9,
    char_doctor = 10,
    char_fireman = 11,
    char_girl = 12,
    char_clerk = 13,
    char_worker = 14,
};
// Written by hand, not derived from the table: raise it with the enum when a model is added.
inline constexpr int kSkin3DCount = 15;

inline constexpr engine::EnumEntry<Skin3DCameraPrifab> kSkin3DNames[] = {
    {"ae86Extra", Skin3DCameraPrifab::ae86Extra},
    {"aventador", Skin3DCameraPrifab::aventador},
    {"camaro", Skin3DCameraPrifab::camaro},
    {"delorean", Skin3DCameraPrifab::delorean},
    {"e46Extra", Skin3DCameraPrifab::e46Extra},
    {"hummer", Skin3DCameraPrifab::hummer},
    {"rx8", Skin3DCameraPrifab::rx8},
    {"suv", Skin3DCameraPrifab::suv},
    {"truck03", Skin3DCameraPrifab::truck03},
    {"char_boy", Skin3DCameraPrifab::char_boy},
    {"char_doctor", Skin3DCameraPrifab::char_doctor},
    {"char_fireman", Skin3DCameraPrifab::char_fireman},
    {"char_girl", Skin3DCameraPrifab::char_girl},
    {"char_clerk", Skin3DCameraPrifab::char_clerk},
    {"char_worker", Skin3DCameraPrifab::char_worker},
};
// The parameter has no name because only its type matters: it picks this overload for the enum.
constexpr std::span<const engine::EnumEntry<Skin3DCameraPrifab>> EnumEntries(Skin3DCameraPrifab) {
    return kSkin3DNames;
}

inline const char* Skin3DName(Skin3DCameraPrifab m) {
    for (const auto& e : kSkin3DNames)
        if (e.value == m) return e.name;
    // Reached only by a value with no row, such as 15 cast to the enum.
    return "?";
}

} // namespace game
