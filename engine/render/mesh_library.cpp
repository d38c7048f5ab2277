#include "engine/render/mesh_library.h"

namespace engine {

int MeshLibrary::Find(const std::string& name) {
    if (auto it = byName_.find(name); it != byName_.end()) return it->second;
    if (!IsBuiltinMesh(name)) return -1;
    return Add(name, MakeBuiltinMesh(name));
}

int MeshLibrary::Add(const std::string& name, MeshData mesh) {
    if (auto it = byName_.find(name); it != byName_.end()) {
        Entry& e = entries_[static_cast<size_t>(it->second)];
        e.mesh = std::move(mesh);
        e.version++;
        return it->second;
    }
    int id = static_cast<int>(entries_.size());
    entries_.push_back({name, std::move(mesh), 1});
    byName_.emplace(name, id);
    return id;
}

} // namespace engine
