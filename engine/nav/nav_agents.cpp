// Agents: placing them on the mesh, their destinations, the crowd step and the objects they move.
#include "engine/core/world.h"
#include "engine/nav/nav_impl.h"

#include <DetourCommon.h>
#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {
constexpr float kWarpDistance = 2.0f;  // a direct move farther than this is a jump, not a walk
constexpr float kSameTarget = 1e-4f;   // a destination this close to the current one changes nothing
constexpr float kStopSlack = 0.25f;    // how far past its stopping distance a holding agent may drift
constexpr float kTurnSpeedMin = 0.05f; // slower than this, an agent does not turn its object
// How far an agent looks for others and walls to steer around, in radii: by default, and at the least
// (it always feels the agents it touches).
constexpr float kAvoidanceRangeRadii = 12.0f;
constexpr float kAvoidanceRangeMinRadii = 3.0f;
constexpr float kShortcutRangeRadii = 30.0f; // how far ahead a shortcut is looked for, in radii
// The crowd steers its agents this often (seconds), and a frame this share short of it still steps.
constexpr float kCrowdStepSeconds = 1.0f / 20;
constexpr float kCrowdStepSlack = 0.05f;
// An agent that does not steer keeps the walls within this distance (world units) of where it stands,
// looked for again once it has gone this share of its range: short of the crowd's own refresh at a quarter,
// by more than a frame's walk of the player (whose object the game moves after this look).
constexpr float kOwnWallsRange = 0.01f;
constexpr float kOwnWallsRefresh = 0.2f;
// The least half size (world units: across, then up and down) of the box searched for the mesh round an
// agent's feet.
constexpr float kAgentSearchMin[2] = {1.0f, 2.0f};

bool Same(Vector3 a, Vector3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool SameRotation(Quaternion a, Quaternion b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
Vector3 V(const float* p) {
    return {p[0], p[1], p[2]};
}
float DistXZ(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
} // namespace

// ---- registration -------------------------------------------------------------------------------------

void Navigation::Register(NavMeshAgent* a) {
    if (a->nav_) return;
    auto r = std::make_unique<AgentRecord>();
    r->agent = a;
    a->record_ = r.get();
    a->nav_ = this;
    impl_->agents.push_back(std::move(r));
    if (impl_->crowd) impl_->Place(*a->record_);
}

void Navigation::Unregister(NavMeshAgent* a) {
    if (a->nav_ != this) return;
    AgentRecord* r = a->record_;
    impl_->Unplace(*r);
    a->record_ = nullptr;
    a->nav_ = nullptr;
    std::erase_if(impl_->agents, [r](auto& p) { return p.get() == r; });
}

void Navigation::Impl::ReadSettings(AgentRecord& r) const {
    const NavMeshAgent& a = *r.agent;
    r.speed = std::max(0.0f, a.speed);
    r.acceleration = std::max(0.0f, a.acceleration);
    r.radius = std::max(0.01f, a.radius);
    r.height = std::max(0.01f, a.height);
    r.avoidance = a.obstacleAvoidanceType;
    r.avoidanceRange = a.avoidanceRange;
    r.optimizePath = a.optimizePath;
}

dtCrowdAgentParams Navigation::Impl::Params(const AgentRecord& r) const {
    dtCrowdAgentParams p{};
    p.radius = r.radius;
    p.height = r.height;
    p.maxAcceleration = r.acceleration;
    p.maxSpeed = r.speed;
    p.collisionQueryRange = r.avoidanceRange > 0
                                ? std::max(r.avoidanceRange, r.radius * kAvoidanceRangeMinRadii)
                                : r.radius * kAvoidanceRangeRadii;
    p.pathOptimizationRange = r.radius * kShortcutRangeRadii;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS;
    if (r.optimizePath) p.updateFlags |= DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (r.avoidance != ObstacleAvoidance::None) {
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        p.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(r.avoidance) - 1);
    }
    p.userData = const_cast<AgentRecord*>(&r);
    return p;
}

// Puts the agent on the mesh where its object stands (moving the object onto the mesh).
void Navigation::Impl::Place(AgentRecord& r) {
    if (!crowd || r.idx >= 0) return;
    ReadSettings(r);
    Transform& t = r.agent->transform();
    dtPolyRef ref;
    Vector3 p;
    if (!NearestForAgent(r, t.position() - Vector3::up() * r.agent->baseOffset, ref, p))
        return; // off the mesh: tried again next frame
    dtCrowdAgentParams params = Params(r);
    float pos[3] = {p.x, p.y, p.z};
    int idx = crowd->addAgent(pos, &params);
    if (idx < 0) {
        // The crowd is full: move everyone to one twice the size.
        std::vector<AgentRecord*> placed;
        for (auto& a : agents)
            if (a->idx >= 0) placed.push_back(a.get());
        std::vector<std::array<float, 6>> state;
        for (AgentRecord* a : placed) {
            const dtCrowdAgent* ag = crowd->getAgent(a->idx);
            state.push_back({ag->npos[0], ag->npos[1], ag->npos[2], ag->vel[0], ag->vel[1], ag->vel[2]});
        }
        if (!MakeCrowd(capacity * 2)) return;
        for (size_t i = 0; i < placed.size(); ++i) {
            AgentRecord& a = *placed[i];
            dtCrowdAgentParams ap = Params(a);
            a.idx = crowd->addAgent(state[i].data(), &ap);
            a.fewWalls = false;
            if (a.idx < 0) continue;
            dtVcopy(crowd->getEditableAgent(a.idx)->vel, state[i].data() + 3);
            if (a.hasTarget && !a.holding)
                crowd->requestMoveTarget(a.idx, a.targetRef, &a.target.x);
            else if (a.holding) {
                const float zero[3] = {0, 0, 0};
                crowd->requestMoveVelocity(a.idx, zero);
            }
        }
        idx = crowd->addAgent(pos, &params);
        if (idx < 0) return;
    }
    r.idx = idx;
    r.hasTarget = false;
    r.holding = false;
    r.withinStop = false;
    r.fewWalls = false;
    r.upPoly = 0;
    r.wrote = p + Vector3::up() * r.agent->baseOffset;
    t.SetPosition(r.wrote);
    r.written = t.position();
    r.stamp = t.poseStamp();
}

bool Navigation::Impl::NearestForAgent(const AgentRecord& r, Vector3 feet, dtPolyRef& ref,
                                       Vector3& out) const {
    // The agent's width across and its height up and down.
    const float e[3] = {std::max(kAgentSearchMin[0], r.radius * 2), std::max(kAgentSearchMin[1], r.height),
                        std::max(kAgentSearchMin[0], r.radius * 2)};
    return Nearest(feet, e, ref, out);
}

// Puts the agent and its object on the mesh at the point nearest feet, without a path.
bool Navigation::Impl::Jump(AgentRecord& r, Vector3 feet) {
    dtPolyRef ref;
    Vector3 p;
    if (!NearestForAgent(r, feet, ref, p)) return false;
    Unplace(r);
    r.agent->transform().SetPosition(p + Vector3::up() * r.agent->baseOffset);
    Place(r);
    return r.idx >= 0;
}

void Navigation::Impl::Unplace(AgentRecord& r) {
    if (crowd && r.idx >= 0) crowd->removeAgent(r.idx);
    r.idx = -1;
    r.hasTarget = false;
}

// ---- destinations -------------------------------------------------------------------------------------

void Navigation::Impl::Request(AgentRecord& r) {
    dtCrowdAgent* ag = crowd->getEditableAgent(r.idx);
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID || ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
        ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
        ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH) {
        const Vector3 old = V(ag->targetPos);
        if (Vector3::Distance(old, r.target) < kSameTarget) return;
        // A target that moves a little (a chased character) slides along the mesh instead of a new search.
        if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && Vector3::Distance(old, r.target) < 1.0f &&
            ag->corridor.getPathCount() > 0 &&
            ag->corridor.moveTargetPosition(&r.target.x, query.get(), &filter) &&
            DistXZ(V(ag->corridor.getTarget()), r.target) < 0.01f) {
            ag->targetRef = ag->corridor.getLastPoly();
            dtVcopy(ag->targetPos, ag->corridor.getTarget());
            return;
        }
    }
    crowd->requestMoveTarget(r.idx, r.targetRef, &r.target.x);
}

void Navigation::Impl::ApplyHold(AgentRecord& r) {
    const bool hold = r.agent->isStopped || r.withinStop;
    if (hold == r.holding) return;
    r.holding = hold;
    if (hold) {
        const float zero[3] = {0, 0, 0};
        crowd->requestMoveVelocity(r.idx, zero);
    } else if (r.hasTarget) {
        crowd->requestMoveTarget(r.idx, r.targetRef, &r.target.x);
    } else {
        crowd->resetMoveTarget(r.idx);
    }
}

float Navigation::Impl::Remaining(const AgentRecord& r) const {
    if (!r.hasTarget || r.idx < 0) return 0;
    const dtCrowdAgent* ag = crowd->getAgent(r.idx);
    Vector3 at = V(ag->npos);
    if (r.holding || ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners == 0)
        return Vector3::Distance(at, r.holding ? r.target : V(ag->targetPos));
    float d = 0;
    for (int i = 0; i < ag->ncorners; ++i) {
        Vector3 c = V(&ag->cornerVerts[i * 3]);
        d += Vector3::Distance(at, c);
        at = c;
    }
    if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
        d += Vector3::Distance(at, V(ag->targetPos));
    return d;
}

// The game moved the object itself: the agent follows over the surface, sliding along walls.
void Navigation::Impl::MoveTo(AgentRecord& r, Vector3 feet) {
    dtCrowdAgent* ag = crowd->getEditableAgent(r.idx);
    if (Vector3::Distance(feet, V(ag->npos)) > kWarpDistance) {
        const AgentRecord before = r;
        if (Jump(r, feet) && before.hasTarget) {
            r.hasTarget = true;
            r.target = before.target;
            r.targetRef = before.targetRef;
            ApplyHold(r);
            if (!r.holding) crowd->requestMoveTarget(r.idx, r.targetRef, &r.target.x);
        }
        return;
    }
    if (ag->corridor.movePosition(&feet.x, query.get(), &filter)) dtVcopy(ag->npos, ag->corridor.getPos());
}

// The up axis of the polygon under the agent: its normal, or world up where it has none.
Vector3 Navigation::Impl::SurfaceUp(AgentRecord& r, dtPolyRef ref) const {
    if (ref == r.upPoly) return r.upNormal;
    Vector3 up = Vector3::up();
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusSucceed(mesh->getTileAndPolyByRef(ref, &tile, &poly)) && poly->vertCount >= 3) {
        Vector3 p0 = V(&tile->verts[poly->verts[0] * 3]), p1 = V(&tile->verts[poly->verts[1] * 3]),
                p2 = V(&tile->verts[poly->verts[2] * 3]);
        Vector3 n = Vector3::Cross(p2 - p0, p1 - p0).normalized();
        if (n.y < 0) n = -n;
        if (n.y > 0.1f) up = n;
    }
    r.upPoly = ref;
    r.upNormal = up;
    return up;
}

// Writes the agent's pose to its object: where the crowd last put it, and ahead of that along its
// velocity by the time since (between two crowd steps).
void Navigation::Impl::WriteBack(AgentRecord& r, float dt, float ahead) {
    const dtCrowdAgent* ag = crowd->getAgent(r.idx);
    NavMeshAgent& a = *r.agent;
    Transform& t = a.transform();
    const Vector3 v = V(ag->vel);
    const Vector3 flat{v.x, 0, v.z};
    const bool turns = a.updateRotation && flat.magnitude() > kTurnSpeedMin;
    const Vector3 at = V(ag->npos) + flat * ahead + Vector3::up() * a.baseOffset;
    // An agent that stands where it was last written, its object untouched since, changes nothing: the
    // object's pose is left alone, so nothing downstream sees it move.
    const uint64_t stampBefore = t.poseStamp();
    if (!turns && Same(at, r.wrote) && stampBefore == r.stamp) return;
    t.SetPosition(at);
    r.wrote = at;
    r.written = t.position();
    if (turns) {
        const Vector3 up = a.updateUpAxis ? SurfaceUp(r, ag->corridor.getFirstPoly()) : Vector3::up();
        const Vector3 look = Vector3::ProjectOnPlane(flat, up);
        // The velocity holds between the crowd's steps, and so does the way to face.
        if (!Same(look, r.lookedAlong) || !Same(up, r.lookedUp)) {
            r.lookedAlong = look;
            r.lookedUp = up;
            r.facing = Quaternion::LookRotation(look, up);
        }
        const Quaternion q =
            Quaternion::RotateTowards(t.rotation(), r.facing, std::max(0.0f, a.angularSpeed) * dt);
        // Once it faces its way, the same rotation comes out frame after frame.
        if (stampBefore != r.turnedAt || !SameRotation(q, r.turnedTo)) {
            t.SetRotation(q);
            r.turnedTo = q;
        }
        r.turnedAt = t.poseStamp();
    }
    r.stamp = t.poseStamp();
}

// An agent steers round others only while it has some within its range (as found in the last step):
// alone, its way's corners already keep it clear of the walls, and it walks straight at them instead of
// weighing a ring of velocities against every wall nearby. The walls round it are only looked at for
// that weighing, so while it does not steer it keeps just those of the polygon it stands on, refreshed
// before the crowd would look further round it; once it steers again the crowd gathers them afresh.
void Navigation::Impl::SteerOrWalk(AgentRecord& r) {
    dtCrowdAgent* ag = crowd->getEditableAgent(r.idx);
    const bool steers = r.avoidance != ObstacleAvoidance::None && ag->nneis > 0;
    if (steers) {
        ag->params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        if (r.fewWalls) ag->boundary.reset();
        r.fewWalls = false;
        return;
    }
    ag->params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
    // The crowd looks round again once the agent is a quarter of its range from where it last looked.
    const float refresh = ag->params.collisionQueryRange * kOwnWallsRefresh;
    if (!r.fewWalls || dtVdist2DSqr(ag->npos, ag->boundary.getCenter()) > refresh * refresh) {
        ag->boundary.update(ag->corridor.getFirstPoly(), ag->npos, kOwnWallsRange, query.get(), &filter);
        r.fewWalls = true;
    }
}

void Navigation::Impl::Step(float dt) {
    EnsureMesh();
    if (!crowd) return;
    // The crowd steers at most kCrowdStepSeconds apart (a frame shorter than that waits for the next);
    // in between, the objects move on along their agents' velocities every frame.
    sinceCrowdStep += std::max(0.0f, dt);
    // An agent let go on its way sets off in that frame (the crowd steps now): a rival that is let go and
    // held again a frame later still walks. And one about to come within its stopping distance has the
    // crowd step now, so that it stops where it would have stopped had the crowd stepped every frame.
    bool steps = released || sinceCrowdStep >= kCrowdStepSeconds * (1 - kCrowdStepSlack);
    for (auto& up : agents) {
        const AgentRecord& r = *up;
        if (steps) break;
        if (r.idx < 0) continue;
        if (r.holding && !r.agent->isStopped && !r.withinStop) {
            steps = true;
            break;
        }
        if (!r.hasTarget || r.holding || r.agent->stoppingDistance <= 0) continue;
        const float speed = V(crowd->getAgent(r.idx)->vel).magnitude();
        steps = Remaining(r) - speed * sinceCrowdStep <= r.agent->stoppingDistance;
    }
    for (auto& up : agents) {
        AgentRecord& r = *up;
        if (r.idx < 0) Place(r);
        if (r.idx < 0) continue;
        const NavMeshAgent& a = *r.agent;
        if (a.speed != r.speed || a.acceleration != r.acceleration || a.radius != r.radius ||
            a.height != r.height || a.obstacleAvoidanceType != r.avoidance ||
            a.avoidanceRange != r.avoidanceRange || a.optimizePath != r.optimizePath) {
            ReadSettings(r);
            dtCrowdAgentParams p = Params(r);
            crowd->updateAgentParameters(r.idx, &p);
        }
        ApplyHold(r);
        if (steps) SteerOrWalk(r);
        // Moved by the game since the last write? The pose stamp tells cheaply when it was not.
        const Transform& t = a.transform();
        if (t.poseStamp() != r.stamp) {
            const Vector3 at = t.position();
            if (!Same(at, r.written)) MoveTo(r, at - Vector3::up() * a.baseOffset);
        }
    }
    if (steps) {
        crowd->update(sinceCrowdStep, nullptr);
        sinceCrowdStep = 0;
        released = false;
    }
    for (auto& up : agents) {
        AgentRecord& r = *up;
        if (r.idx < 0) continue;
        const float stop = r.agent->stoppingDistance;
        if (steps && r.hasTarget && stop > 0) {
            r.withinStop = Remaining(r) <= stop + (r.holding ? kStopSlack : 0.0f);
            ApplyHold(r);
        }
        WriteBack(r, dt, sinceCrowdStep);
    }
}

// ---- the component's side -------------------------------------------------------------------------------

void NavMeshAgent::OnEnable() {
    if (auto* n = world().service<Navigation>()) n->Register(this);
}

void NavMeshAgent::OnDisable() {
    if (nav_) nav_->Unregister(this);
}

bool NavMeshAgent::SetDestination(Vector3 target) {
    if (!nav_ || !record_) return false;
    Navigation::Impl& m = *nav_->impl_;
    m.EnsureMesh();
    AgentRecord& r = *record_;
    if (r.idx < 0) m.Place(r);
    if (r.idx < 0) return false;
    dtPolyRef ref = r.targetRef;
    Vector3 p = r.target;
    // Asked again for the same point (a rival heading for its truck asks every frame): the mesh's answer
    // is the same as before.
    if (!r.hasTarget || !Same(target, r.asked)) {
        if (!m.NearestForTarget(target, ref, p)) return false;
        r.asked = target;
    }
    r.target = p;
    r.targetRef = ref;
    r.hasTarget = true;
    r.withinStop = false;
    if (r.holding && !isStopped) {
        r.holding = false;
        m.released = true;
        m.crowd->requestMoveTarget(r.idx, ref, &p.x);
    } else if (!r.holding) {
        m.Request(r);
    }
    return true;
}

Vector3 NavMeshAgent::destination() const {
    if (record_ && record_->hasTarget) return record_->target;
    return transform().position();
}

bool NavMeshAgent::hasPath() const {
    if (!record_ || record_->idx < 0 || !record_->hasTarget) return false;
    const dtCrowdAgent* ag = nav_->impl_->crowd->getAgent(record_->idx);
    return record_->holding || ag->targetState != DT_CROWDAGENT_TARGET_FAILED;
}

float NavMeshAgent::remainingDistance() const {
    return record_ && nav_ ? nav_->impl_->Remaining(*record_) : 0.0f;
}

Vector3 NavMeshAgent::velocity() const {
    if (!record_ || record_->idx < 0) return {};
    return V(nav_->impl_->crowd->getAgent(record_->idx)->vel);
}

void NavMeshAgent::SetVelocity(Vector3 v) {
    if (!record_ || record_->idx < 0) return;
    dtCrowdAgent* ag = nav_->impl_->crowd->getEditableAgent(record_->idx);
    dtVcopy(ag->vel, &v.x);
    dtVcopy(ag->nvel, &v.x);
}

Vector3 NavMeshAgent::desiredVelocity() const {
    if (!record_ || record_->idx < 0) return {};
    return V(nav_->impl_->crowd->getAgent(record_->idx)->dvel);
}

bool NavMeshAgent::isOnNavMesh() const {
    return record_ && record_->idx >= 0;
}

bool NavMeshAgent::Warp(Vector3 position) {
    if (!nav_ || !record_) return false;
    Navigation::Impl& m = *nav_->impl_;
    m.EnsureMesh();
    if (!m.crowd) return false;
    m.ReadSettings(*record_);
    return m.Jump(*record_, position - Vector3::up() * baseOffset);
}

void NavMeshAgent::ResetPath() {
    if (!record_ || record_->idx < 0) return;
    record_->hasTarget = false;
    record_->withinStop = false;
    nav_->impl_->crowd->resetMoveTarget(record_->idx);
    record_->holding = false;
    nav_->impl_->ApplyHold(*record_);
}

} // namespace engine
