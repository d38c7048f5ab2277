/*
 * Keeps meshes in a growing list where a mesh's id is its index, with a map from names to ids.
 * Find makes built-in shapes through Add, and Detail picks among the versions that Coarser makes
 * on first use.
 */
#include "engine/render/mesh_library.h"

namespace engine {

int MeshLibrary::Find(const std::string& name) {
    if (auto it = byName_.find(name); it != byName_.end()) return it->second;
    if (!IsBuiltinMesh(name)) return -1;
    int id = Add(name, MakeBuiltinMesh(name));
    // Set after Add, which leaves every mesh it stores marked as not built in.
    entries_[static_cast<size_t>(id)].builtin = true;
    return id;
}

int MeshLibrary::Add(const std::string& name, MeshData mesh) {
    if (auto it = byName_.find(name); it != byName_.end()) {
        Entry& e = entries_[static_cast<size_t>(it->second)];
        e.mesh = std::move(mesh);
        e.version++;
        // A mesh made in code keeps no coarser versions of what it replaced.
        e.builtin = false;
        e.coarser.clear();
        return it->second;
    }
    int id = static_cast<int>(entries_.size());
    entries_.push_back({name, std::move(mesh), 1});
    byName_.emplace(name, id);
    return id;
}

const std::vector<MeshDetail>& MeshLibrary::Coarser(int id) {
    const size_t at = static_cast<size_t>(id);
    if (!entries_[at].coarserMade) {
        entries_[at].coarserMade = true;
        std::vector<MeshDetail> made;
        if (entries_[at].builtin)
            for (CoarserMesh& c : MakeCoarserBuiltinMeshes(entries_[at].name)) {
                // Not found by name: only the mesh they stand for leads to them.
                made.push_back({static_cast<int>(entries_.size()), c.error});
                // May reallocate entries_, hence the indexing by at throughout instead of a held
                // reference. The flags mark the new entry as having no coarser versions of its
                // own.
                entries_.push_back({entries_[at].name + " (coarser)", std::move(c.mesh), 1, false, true, {}});
            }
        entries_[at].coarser = std::move(made);
    }
    return entries_[at].coarser;
}

int MeshLibrary::Detail(int id, float unitsToError, float maxError) {
    int best = id;
    for (const MeshDetail& d : Coarser(id)) {
        // Relies on errors rising along the list: at 50 units and a limit of 1, 0.01 passes as 0.5
        // and 0.03 stops as 1.5.
        if (d.error * unitsToError > maxError) break;
        best = d.mesh;
    }
    return best;
}

} // namespace engine
