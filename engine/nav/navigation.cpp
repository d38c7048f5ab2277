// The navigation service: its place in the frame, the mesh build from the scene's colliders, and queries.
#include "engine/nav/navigation.h"

#include "engine/core/world.h"
#include "engine/nav/nav_impl.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

#include <chrono>
#include <cstring>

namespace engine {

namespace {
// Limits both the polygons of a route and its corners, and sizes the stack buffers in
// CalculatePath (256 * 3 = 768 floats for the corners). A way through more polygons is cut short
// there and ends on the last polygon kept.
constexpr int kMaxPathPolys = 256;
constexpr float kAgentRadiusLimit = 1.0f; // the crowd's neighbour grid is sized for agents up to this
// Half the size of the box (world units: across, up and down, across) in which a path's start is looked
// for on the mesh: a character stands on it or close beside it.
constexpr float kPathStartSearch[3] = {2, 4, 2};
// A destination may lie well off the mesh (inside a building, on a roof): it is looked for in the start's
// box first, then in this much wider one (world units) before the path is given up.
constexpr float kTargetWideSearch[3] = {100, 100, 100};

// The geometry of the static colliders the surface covers.
NavGeometry CollectGeometry(World& world, const NavMeshSurface& s) {
    std::vector<Collider*> colliders = s.collectObjects == NavCollectObjects::All
                                           ? world.FindObjectsOfType<Collider>()
                                           : s.gameObject().GetComponentsInChildren<Collider>();
    // One bit per layer: layers 3 and 5 give 8 + 32 = 40. A mask of 0 lets the colliders of every
    // layer through.
    unsigned mask = 0;
    for (const std::string& name : s.layers) {
        int l = world.layers().NameToLayer(name);
        if (l < 0)
            world.log().Warning("NavMeshSurface \"" + s.name() + "\": no layer \"" + name + "\"");
        else
            mask |= 1u << l;
    }
    NavGeometry g;
    for (Collider* c : colliders) {
        // The mesh does not follow objects once it is built, so whatever a Rigidbody moves must
        // stay out of it.
        if (!c->isActiveAndEnabled() || c->isTrigger || c->GetComponentInParent<Rigidbody>()) continue;
        if (mask && !((mask >> c->gameObject().layer()) & 1u)) continue;
        const NavMeshObstacle* o = c->GetComponentInParent<NavMeshObstacle>();
        // The shape already has the scale in its sizes and centre, so its frame adds only position
        // and rotation.
        const ShapeDesc shape = c->Describe(c->transform().lossyScale());
        AddShape(g, shape, c->ShapeFrame(shape), o && o->enabled() && o->carve);
    }
    return g;
}
} // namespace

Navigation::Navigation(World& world) : impl_(std::make_unique<Impl>(world)) {
    world.SetService<Navigation>(this);
    // The agents move before the physics step reads the objects' poses.
    if (PhysicsWorld* p = world.service<PhysicsWorld>()) {
        impl_->physics = p;
        impl_->preStepId = p->AddPreStep([this](float dt) { Step(dt); });
    } else {
        impl_->systemId = world.AddSystem(Phase::AfterRoutines, [this] { Step(impl_->world.deltaTime()); });
    }
    // Surfaces enabled before this service existed found nothing to register with, so they are
    // picked up here.
    for (NavMeshSurface* s : world.FindObjectsOfType<NavMeshSurface>())
        if (s->isActiveAndEnabled()) Register(s);
    for (NavMeshAgent* a : world.FindObjectsOfType<NavMeshAgent>())
        if (a->isActiveAndEnabled()) Register(a);
}

Navigation::~Navigation() {
    World& w = impl_->world;
    // Compares the pointers before using the stored one: the physics world may have gone or been
    // replaced since.
    if (impl_->physics && w.service<PhysicsWorld>() == impl_->physics)
        impl_->physics->RemovePreStep(impl_->preStepId);
    if (impl_->systemId) w.RemoveSystem(impl_->systemId);
    if (w.service<Navigation>() == this) w.SetService<Navigation>(nullptr);
    // The agents can outlive this service, so their pointers into it are cleared before the
    // records go.
    for (auto& r : impl_->agents) {
        r->agent->nav_ = nullptr;
        r->agent->record_ = nullptr;
    }
}

World& Navigation::world() const {
    return impl_->world;
}

void Navigation::Register(NavMeshSurface* s) {
    // Only notes that a build is due; EnsureMesh does it later, so several surfaces enabled
    // together cost one build, from the one at the back.
    impl_->surfaces.push_back(s);
    impl_->buildPending = true;
}

void Navigation::Unregister(NavMeshSurface* s) {
    std::erase(impl_->surfaces, s);
    // Only losing the surface that the mesh came from drops the mesh; the last of the remaining
    // surfaces then builds at the next EnsureMesh.
    if (impl_->built == s) {
        impl_->DropMesh();
        impl_->buildPending = !impl_->surfaces.empty();
    }
}

bool Navigation::Build(const NavMeshSurface& s) {
    return impl_->Build(s);
}

bool Navigation::Impl::Build(const NavMeshSurface& s) {
    Impl& m = *this;
    auto t0 = std::chrono::steady_clock::now();
    // The old mesh goes first, so a failed build leaves none rather than one that no longer fits
    // the scene. Clearing buildPending keeps EnsureMesh from building the same thing again.
    m.DropMesh();
    m.buildPending = false;
    m.built = &s;
    std::string err;
    NavGeometry g = CollectGeometry(m.world, s);
    const NavBuildSettings settings = s.settings();
    NavMeshPtr mesh = m.meshes.Find(g, settings, m.polygons);
    m.reused = mesh != nullptr;
    if (!mesh) {
        mesh = BuildNavMesh(g, settings, err, &m.polygons);
        if (!mesh) {
            m.world.log().Error("Navigation mesh of \"" + s.name() + "\" not built: " + err);
            return false;
        }
        // Must come before the move below, which leaves the local pointer empty.
        m.meshes.Keep(g, settings, *mesh, m.polygons);
    }
    m.mesh = std::move(mesh);
    m.query.reset(dtAllocNavMeshQuery());
    // 4096 is the number of search nodes the query may use. The crowd gets room for twice the
    // present agents, but at least 64: 10 agents give 64, 50 give 100.
    if (!m.query || dtStatusFailed(m.query->init(m.mesh.get(), 4096)) ||
        !m.MakeCrowd(std::max(64, static_cast<int>(m.agents.size()) * 2))) {
        m.world.log().Error("Navigation mesh of \"" + s.name() + "\": out of memory");
        m.DropMesh();
        return false;
    }
    // The new crowd starts empty and DropMesh has reset every index, so each agent has to be
    // placed again.
    for (auto& r : m.agents)
        m.Place(*r);
    m.buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return true;
}

bool Navigation::hasNavMesh() const {
    // Builds a mesh that is still due, so the first call after a surface is enabled can take as
    // long as a whole build.
    impl_->EnsureMesh();
    return impl_->mesh != nullptr;
}

int Navigation::polygonCount() const {
    // Unlike hasNavMesh, this does not start a build that is due; it tells of the mesh held at the
    // moment.
    return impl_->mesh ? impl_->polygons : 0;
}

double Navigation::lastBuildMilliseconds() const {
    return impl_->buildMs;
}

bool Navigation::lastMeshReused() const {
    return impl_->reused;
}

const dtNavMesh* Navigation::navMesh() const {
    impl_->EnsureMesh();
    return impl_->mesh.get();
}

int Navigation::agentCount() const {
    return static_cast<int>(impl_->agents.size());
}

void Navigation::Impl::EnsureMesh() {
    if (!buildPending) return;
    // Cleared before building, so a build that fails is not tried again on every query, only once
    // something asks for a new one.
    buildPending = false;
    if (!surfaces.empty()) Build(*surfaces.back());
}

void Navigation::Impl::DropMesh() {
    // The indices belong to the crowd about to be freed; -1 marks an agent as being in none. The
    // crowd and the query point into the mesh, so they are released before it.
    for (auto& r : agents)
        r->idx = -1;
    crowd.reset();
    query.reset();
    mesh.reset();
    built = nullptr;
    polygons = 0;
}

// Needs the mesh to be set. The new crowd is fully prepared before it replaces the present one, so
// a failed init leaves crowd and capacity as they were.
bool Navigation::Impl::MakeCrowd(int cap) {
    std::unique_ptr<dtCrowd, CrowdDeleter> c(dtAllocCrowd());
    if (!c || !c->init(cap, kAgentRadiusLimit, mesh.get())) return false;
    // Avoidance settings from coarse to fine, for the four qualities.
    dtObstacleAvoidanceParams p;
    // Starts from the crowd's own first preset, so the fields not set below keep Detour's
    // defaults.
    std::memcpy(&p, c->getObstacleAvoidanceParams(0), sizeof(p));
    const unsigned char shapes[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i) {
        p.velBias = 0.5f;
        p.adaptiveDivs = shapes[i][0];
        p.adaptiveRings = shapes[i][1];
        p.adaptiveDepth = shapes[i][2];
        c->setObstacleAvoidanceParams(i, &p);
    }
    crowd = std::move(c);
    capacity = cap;
    return true;
}

bool Navigation::Impl::Nearest(Vector3 p, const float* halfExtents, dtPolyRef& ref, Vector3& out) const {
    if (!query) return false;
    float pos[3] = {p.x, p.y, p.z}, nearest[3];
    ref = 0;
    // Detour also reports success when the box holds no polygon, leaving ref at 0, so both are
    // checked. out is written only when a point was found.
    if (dtStatusFailed(query->findNearestPoly(pos, halfExtents, &filter, &ref, nearest)) || !ref)
        return false;
    out = {nearest[0], nearest[1], nearest[2]};
    return true;
}

bool Navigation::Impl::NearestForTarget(Vector3 p, dtPolyRef& ref, Vector3& out) const {
    return Nearest(p, kPathStartSearch, ref, out) || Nearest(p, kTargetWideSearch, ref, out);
}

bool Navigation::SamplePosition(Vector3 p, float maxDistance, Vector3& onMesh) const {
    impl_->EnsureMesh();
    const float e[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref;
    Vector3 out;
    // The search box reaches further at its corners than maxDistance (for 2, up to about 3.46), so
    // the true distance is checked too. The negated comparison also turns away NaN, and onMesh
    // stays untouched on failure.
    if (!(maxDistance > 0) || !impl_->Nearest(p, e, ref, out) || Vector3::Distance(out, p) > maxDistance)
        return false;
    onMesh = out;
    return true;
}

bool Navigation::CalculatePath(Vector3 from, Vector3 to, std::vector<Vector3>& corners) const {
    corners.clear();
    impl_->EnsureMesh();
    const Impl& m = *impl_;
    dtPolyRef a, b;
    Vector3 pa, pb;
    if (!m.Nearest(from, kPathStartSearch, a, pa) || !m.NearestForTarget(to, b, pb)) return false;
    dtPolyRef path[kMaxPathPolys];
    int n = 0;
    float fa[3] = {pa.x, pa.y, pa.z}, fb[3] = {pb.x, pb.y, pb.z};
    if (dtStatusFailed(m.query->findPath(a, b, fa, fb, &m.filter, path, &n, kMaxPathPolys)) || n == 0)
        return false;
    // findPath then ends at the polygon it reached nearest the goal; the end point is pulled onto
    // it so that the corners stay within the polygons found.
    if (path[n - 1] != b) m.query->closestPointOnPoly(path[n - 1], fb, fb, nullptr); // out of reach
    float pts[kMaxPathPolys * 3];
    int count = 0;
    // Pulls the chain of polygons tight into the corner points where the way bends, three floats
    // for each.
    if (dtStatusFailed(
            m.query->findStraightPath(fa, fb, path, n, pts, nullptr, nullptr, &count, kMaxPathPolys)))
        return false;
    for (int i = 0; i < count; ++i)
        corners.push_back({pts[i * 3], pts[i * 3 + 1], pts[i * 3 + 2]});
    return !corners.empty();
}

void Navigation::Step(float dt) {
    impl_->Step(dt);
}

} // namespace engine
