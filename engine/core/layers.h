#pragma once
// Named layers (up to 32) and the known tags of a project.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {

class LayerTable {
public:
    LayerTable();
    static constexpr int kMaxLayers = 32;
    // The layer's index, or -1 when there is no such layer.
    int NameToLayer(std::string_view name) const;
    std::string LayerToName(int layer) const;
    // Declares a layer (or returns the existing one); -1 when all 32 are taken.
    int AddLayer(std::string_view name);
    // A bit mask of the named layers; unknown names are ignored.
    unsigned GetMask(std::initializer_list<std::string_view> names) const;

    // When the project declares its tags, scene files may use no others.
    void DeclareTags(const std::vector<std::string>& tags);
    bool IsKnownTag(std::string_view tag) const;
    bool strict() const { return strict_; }
    void SetStrict(bool s) { strict_ = s; }

private:
    std::vector<std::string> names_;
    std::unordered_set<std::string> tags_;
    bool strict_ = false;
};

} // namespace engine
