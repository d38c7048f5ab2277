#pragma once
// The meshes of a world by name: the built-in shapes (made when first asked for) and meshes that code
// builds for its models. Ids are stable; a replaced mesh gets a new version so that the GPU copy is
// refreshed. A built-in shape also has coarser versions for when it is small on screen.
#include "engine/render/mesh.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// A coarser version of a mesh and how far its surface may lie from the mesh's own (in mesh units).
struct MeshDetail {
    int mesh = -1;
    float error = 0;
};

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

    // The coarser versions of a mesh, finest first (made the first time they are asked for; none for
    // meshes made in code).
    const std::vector<MeshDetail>& Coarser(int id);
    // The coarsest version of a mesh whose surface stays within maxError of its own when one unit of the
    // mesh covers unitsToError (e.g. pixels per mesh unit and an error in pixels); the mesh itself when
    // none does.
    int Detail(int id, float unitsToError, float maxError);

private:
    struct Entry {
        std::string name;
        MeshData mesh;
        int version = 1;
        bool builtin = false;
        bool coarserMade = false;
        std::vector<MeshDetail> coarser;
    };
    std::vector<Entry> entries_;
    std::unordered_map<std::string, int> byName_;
};

} // namespace engine
