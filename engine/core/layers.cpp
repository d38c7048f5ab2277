/*
 * Looks up layers by scanning 32 fixed slots, where an empty string marks a free one. Adding a
 * layer and building a mask both go through that scan. Tags form a separate set that is consulted
 * only in strict mode, which declaring tags switches on.
 */
#include "engine/core/layers.h"

namespace engine {

LayerTable::LayerTable() : names_(kMaxLayers) {
    // The engine's own layers, at their usual places.
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
    tags_ = {"Untagged", "MainCamera", "Respawn", "Finish", "EditorOnly", "GameController"};
}

int LayerTable::NameToLayer(std::string_view name) const {
    // Free slots hold empty strings, so without this an empty name would match slot 3.
    if (name.empty()) return -1;
    for (int i = 0; i < kMaxLayers; ++i)
        if (names_[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerTable::LayerToName(int layer) const {
    if (layer < 0 || layer >= kMaxLayers) return {};
    return names_[static_cast<size_t>(layer)];
}

int LayerTable::AddLayer(std::string_view name) {
    // Adding a known name again gives its index, built-in ones included: "Water" gives 4.
    if (int i = NameToLayer(name); i >= 0) return i;
    if (name.empty()) return -1;
    // User layers start at 8, as engines customarily keep the first eight for themselves.
    for (int i = 8; i < kMaxLayers; ++i)
        if (names_[static_cast<size_t>(i)].empty()) {
            names_[static_cast<size_t>(i)] = std::string(name);
            return i;
        }
    return -1;
}

unsigned LayerTable::GetMask(std::initializer_list<std::string_view> names) const {
    unsigned mask = 0;
    // Default and UI together give 1 | 32 = 33.
    for (auto n : names)
        if (int i = NameToLayer(n); i >= 0) mask |= 1u << i;
    return mask;
}

void LayerTable::DeclareTags(const std::vector<std::string>& tags) {
    for (auto& t : tags)
        tags_.insert(t);
    strict_ = true;
}

bool LayerTable::IsKnownTag(std::string_view tag) const {
    return !strict_ || tags_.count(std::string(tag)) > 0;
}

} // namespace engine
