#pragma once
// The meshes of a world by name: the built-in shapes (made when first asked for) and meshes that code
// builds for its models. Ids are stable; a replaced mesh gets a new version so that the GPU copy is
// refreshed.
#include "engine/render/mesh.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class MeshLibrary {
public:
    // The id of a mesh by name (built-in shapes are made on demand); -1 when there is no such mesh.
    int Find(const std::string& name);
    // Adds or replaces a mesh made in code.
    int Add(const std::string& name, MeshData mesh);
    const MeshData& Get(int id) const { return entries_[static_cast<size_t>(id)].mesh; }
    int version(int id) const { return entries_[static_cast<size_t>(id)].version; }
    const std::string& name(int id) const { return entries_[static_cast<size_t>(id)].name; }
    int count() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        std::string name;
        MeshData mesh;
        int version = 1;
    };
    std::vector<Entry> entries_;
    std::unordered_map<std::string, int> byName_;
};

} // namespace engine
