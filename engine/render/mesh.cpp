#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>

namespace engine {

namespace {

// Adds flat-shaded triangles, turning each so that it faces away from the inside of the shape.
class FlatBuilder {
public:
    // outward gives a direction that points out of the shape at a triangle's centroid.
    explicit FlatBuilder(std::function<Vector3(Vector3)> outward) : outward_(std::move(outward)) {}

    void Tri(Vector3 a, Vector3 b, Vector3 c) {
        Vector3 cr = Vector3::Cross(b - a, c - a);
        if (cr.sqrMagnitude() < 1e-14f) return; // degenerate (the pole of a lathe): nothing to draw
        Vector3 n = cr.normalized();
        if (Vector3::Dot(n, outward_((a + b + c) / 3.0f)) < 0) {
            std::swap(b, c);
            n = -n;
        }
        for (Vector3 p : {a, b, c}) {
            mesh_.indices.push_back(static_cast<uint32_t>(mesh_.vertices.size()));
            mesh_.vertices.push_back({p, n});
        }
    }
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    MeshData Finish() {
        if (!mesh_.vertices.empty()) {
            Vector3 lo = mesh_.vertices[0].position, hi = lo;
            for (auto& v : mesh_.vertices) {
                lo = Vector3::Min(lo, v.position);
                hi = Vector3::Max(hi, v.position);
            }
            mesh_.bounds = Bounds::FromMinMax(lo, hi);
        }
        return std::move(mesh_);
    }

private:
    std::function<Vector3(Vector3)> outward_;
    MeshData mesh_;
};

Vector3 FromOrigin(Vector3 p) {
    return p;
}

// Turns a profile of (radius, height) points, bottom to top, about the y axis.
MeshData Lathe(const std::vector<Vector2>& profile, int segments, std::function<Vector3(Vector3)> outward) {
    FlatBuilder b(std::move(outward));
    segments = std::max(segments, 3);
    auto at = [&](size_t i, int s) {
        float a = 2 * kPi * static_cast<float>(s % segments) / static_cast<float>(segments);
        return Vector3{profile[i].x * std::cos(a), profile[i].y, profile[i].x * std::sin(a)};
    };
    for (size_t i = 0; i + 1 < profile.size(); ++i)
        for (int s = 0; s < segments; ++s)
            b.Quad(at(i, s), at(i, s + 1), at(i + 1, s + 1), at(i + 1, s));
    return b.Finish();
}

} // namespace

namespace {
// A vertex's position, or position and normal, by their bits: only corners that are exactly the same
// are shared, so the GPU works out exactly what it did for each of them apart.
struct CornerKey {
    uint32_t bits[6] = {};
    bool operator==(const CornerKey&) const = default;
};
struct CornerHash {
    size_t operator()(const CornerKey& k) const {
        size_t h = 0;
        for (uint32_t b : k.bits)
            h = h * 0x9E3779B97F4A7C15ull + b;
        return h;
    }
};
CornerKey KeyOf(Vector3 p, const Vector3* n) {
    CornerKey k;
    std::memcpy(k.bits, &p, sizeof p);
    if (n) std::memcpy(k.bits + 3, n, sizeof *n);
    return k;
}
bool SameBits(Vector3 a, Vector3 b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

MeshData ShareFlatCorners(const MeshData& mesh) {
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vector3 n = mesh.vertices[mesh.indices[t + 2]].normal;
        if (!SameBits(mesh.vertices[mesh.indices[t]].normal, n) ||
            !SameBits(mesh.vertices[mesh.indices[t + 1]].normal, n))
            return mesh;
    }
    MeshData out;
    out.bounds = mesh.bounds;
    out.indices.resize(mesh.indices.size() - mesh.indices.size() % 3);
    std::unordered_map<CornerKey, uint32_t, CornerHash> anyAt, exact; // by position; by position and normal
    // First each triangle's last corner with its normal (neighbours in one plane share it), then the
    // other corners from whatever vertex lies there.
    for (size_t t = 0; t < out.indices.size(); t += 3) {
        const MeshVertex& v = mesh.vertices[mesh.indices[t + 2]];
        auto [at, added] =
            exact.emplace(KeyOf(v.position, &v.normal), static_cast<uint32_t>(out.vertices.size()));
        if (added) {
            out.vertices.push_back(v);
            anyAt.emplace(KeyOf(v.position, nullptr), at->second);
        }
        out.indices[t + 2] = at->second;
    }
    for (size_t t = 0; t < out.indices.size(); t += 3)
        for (size_t c = 0; c < 2; ++c) {
            const MeshVertex& v = mesh.vertices[mesh.indices[t + c]];
            auto [at, added] =
                anyAt.emplace(KeyOf(v.position, nullptr), static_cast<uint32_t>(out.vertices.size()));
            if (added) out.vertices.push_back(v);
            out.indices[t + c] = at->second;
        }
    return out;
}

MeshData MakeCube() {
    FlatBuilder b(FromOrigin);
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-h, h}) {
            auto p = [&](float u, float v) {
                Vector3 r;
                float* c = &r.x;
                c[axis] = side;
                c[(axis + 1) % 3] = u;
                c[(axis + 2) % 3] = v;
                return r;
            };
            b.Quad(p(-h, -h), p(h, -h), p(h, h), p(-h, h));
        }
    return b.Finish();
}

MeshData MakeSphere(int segments, int rings) {
    rings = std::max(rings, 3);
    std::vector<Vector2> profile;
    for (int r = 0; r <= rings; ++r) {
        float a = -kPi / 2 + kPi * static_cast<float>(r) / static_cast<float>(rings);
        profile.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
    }
    profile.front().x = profile.back().x = 0;
    return Lathe(profile, segments, FromOrigin);
}

MeshData MakeCylinder(int segments) {
    return Lathe({{0, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0, 0.5f}}, segments, FromOrigin);
}

MeshData MakeCapsule(int segments, int rings) {
    const float radius = 0.25f, half = 0.5f - radius;
    int cap = std::max(rings / 2, 2);
    std::vector<Vector2> profile;
    for (int r = 0; r <= cap; ++r) {
        float a = -kPi / 2 + kPi / 2 * static_cast<float>(r) / static_cast<float>(cap);
        profile.push_back({radius * std::cos(a), -half + radius * std::sin(a)});
    }
    for (int r = 0; r <= cap; ++r) {
        float a = kPi / 2 * static_cast<float>(r) / static_cast<float>(cap);
        profile.push_back({radius * std::cos(a), half + radius * std::sin(a)});
    }
    profile.front().x = profile.back().x = 0;
    return Lathe(profile, segments, FromOrigin);
}

MeshData MakeCone(int segments) {
    // The slanted side's outward direction is taken from a point on the axis a little below its middle,
    // so that it points out for the base's side too.
    return Lathe({{0, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}}, segments, [](Vector3 p) {
        return p - Vector3{0, -0.25f, 0};
    });
}

MeshData MakePlane() {
    FlatBuilder b([](Vector3) { return Vector3::up(); });
    b.Quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f});
    return b.Finish();
}

MeshData MakeDisc(int segments) {
    return Lathe({{0, 0}, {0.5f, 0}}, segments, [](Vector3) { return Vector3::up(); });
}

MeshData MakeRoundedBox(float radius, int segments) {
    radius = Clamp(radius, 0.0f, 0.5f);
    segments = std::max(segments, 1);
    const float inner = 0.5f - radius;
    // Grid coordinates along a face: the rounded band at each end, one flat cell between.
    std::vector<float> coords;
    for (int k = 0; k <= segments; ++k)
        coords.push_back(-0.5f + radius * static_cast<float>(k) / segments);
    for (int k = 0; k <= segments; ++k)
        coords.push_back(inner + radius * static_cast<float>(k) / segments);
    coords.erase(
        std::unique(coords.begin(), coords.end(), [](float a, float c) { return std::fabs(a - c) < 1e-6f; }),
        coords.end());
    auto round = [&](Vector3 p) {
        Vector3 core{Clamp(p.x, -inner, inner), Clamp(p.y, -inner, inner), Clamp(p.z, -inner, inner)};
        Vector3 d = p - core;
        return d.sqrMagnitude() < 1e-12f ? p : core + d.normalized() * radius;
    };
    FlatBuilder b(FromOrigin);
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-0.5f, 0.5f}) {
            auto p = [&](float u, float v) {
                Vector3 r;
                float* c = &r.x;
                c[axis] = side;
                c[(axis + 1) % 3] = u;
                c[(axis + 2) % 3] = v;
                return round(r);
            };
            for (size_t i = 0; i + 1 < coords.size(); ++i)
                for (size_t j = 0; j + 1 < coords.size(); ++j)
                    b.Quad(p(coords[i], coords[j]), p(coords[i + 1], coords[j]),
                           p(coords[i + 1], coords[j + 1]), p(coords[i], coords[j + 1]));
        }
    return b.Finish();
}

MeshData MakeTorus(float tube, int segments, int sides) {
    tube = Clamp(tube, 0.01f, 0.25f);
    segments = std::max(segments, 3);
    sides = std::max(sides, 3);
    const float ring = 0.5f - tube;
    auto core = [ring](Vector3 p) {
        Vector3 flat{p.x, 0, p.z};
        return flat.normalized() * ring;
    };
    FlatBuilder b([core](Vector3 p) { return p - core(p); });
    auto at = [&](int s, int t) {
        float a = 2 * kPi * static_cast<float>(s % segments) / segments;
        float c = 2 * kPi * static_cast<float>(t % sides) / sides;
        float r = ring + tube * std::cos(c);
        return Vector3{r * std::cos(a), tube * std::sin(c), r * std::sin(a)};
    };
    for (int s = 0; s < segments; ++s)
        for (int t = 0; t < sides; ++t)
            b.Quad(at(s, t), at(s + 1, t), at(s + 1, t + 1), at(s, t + 1));
    return b.Finish();
}

MeshData MakeWedge() {
    // Outward from the centroid of the triangular cross-section, which lies inside every face's half space.
    FlatBuilder b([](Vector3 p) { return p - Vector3{0, -1.0f / 6, -1.0f / 6}; });
    const float h = 0.5f;
    const Vector3 backBottomL{-h, -h, -h}, backBottomR{h, -h, -h}, backTopL{-h, h, -h}, backTopR{h, h, -h};
    const Vector3 frontL{-h, -h, h}, frontR{h, -h, h};
    b.Quad(backBottomL, backBottomR, frontR, frontL);     // bottom
    b.Quad(backBottomL, backTopL, backTopR, backBottomR); // back
    b.Quad(backTopL, frontL, frontR, backTopR);           // slope
    b.Tri(backBottomL, frontL, backTopL);                 // sides
    b.Tri(backBottomR, backTopR, frontR);
    return b.Finish();
}

MeshData MakeDome(int segments, int rings) {
    rings = std::max(rings, 2);
    std::vector<Vector2> profile = {{0, -0.5f}};
    for (int r = 0; r <= rings; ++r) {
        float a = kPi / 2 * static_cast<float>(r) / static_cast<float>(rings);
        profile.push_back({0.5f * std::cos(a), -0.5f + std::sin(a)});
    }
    profile.back().x = 0;
    return Lathe(profile, segments, FromOrigin);
}

MeshData MakeFrustum(float topScale) {
    topScale = Clamp(topScale, 0.0f, 1.0f);
    const float h = 0.5f, t = 0.5f * topScale;
    const Vector3 lo[4] = {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}};
    const Vector3 hi[4] = {{-t, h, -t}, {t, h, -t}, {t, h, t}, {-t, h, t}};
    // Outward from a point low on the axis, inside even when the top shrinks to a point.
    FlatBuilder b([](Vector3 p) { return p - Vector3{0, -0.25f, 0}; });
    b.Quad(lo[0], lo[1], lo[2], lo[3]);
    if (topScale > 0) b.Quad(hi[0], hi[1], hi[2], hi[3]);
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        if (topScale > 0)
            b.Quad(lo[i], lo[j], hi[j], hi[i]);
        else
            b.Tri(lo[i], lo[j], hi[i]);
    }
    return b.Finish();
}

MeshData MakeRoundedCylinder(float radius, int segments, int bevelSteps) {
    radius = Clamp(radius, 0.0f, 0.5f);
    bevelSteps = std::max(bevelSteps, 1);
    std::vector<Vector2> profile = {{0, -0.5f}};
    // Bottom bevel from the flat bottom round to the side, then the top bevel back to the flat top.
    for (int k = 0; k <= bevelSteps; ++k) {
        float a = -kPi / 2 + kPi / 2 * static_cast<float>(k) / static_cast<float>(bevelSteps);
        profile.push_back({0.5f - radius + radius * std::cos(a), -0.5f + radius + radius * std::sin(a)});
    }
    for (int k = 0; k <= bevelSteps; ++k) {
        float a = kPi / 2 * static_cast<float>(k) / static_cast<float>(bevelSteps);
        profile.push_back({0.5f - radius + radius * std::cos(a), 0.5f - radius + radius * std::sin(a)});
    }
    profile.push_back({0, 0.5f});
    // Zero-radius bevels repeat points; a repeated ring would only add degenerate faces.
    profile.erase(
        std::unique(profile.begin(), profile.end(),
                    [](Vector2 a, Vector2 c) { return std::fabs(a.x - c.x) + std::fabs(a.y - c.y) < 1e-6f; }),
        profile.end());
    return Lathe(profile, segments, FromOrigin);
}

namespace {
// How far the chord of an arc of this angle (radians) on a circle of this radius lies inside it.
float Sagitta(float radius, float angle) {
    return radius * (1 - std::cos(angle * 0.5f));
}
} // namespace

std::vector<CoarserMesh> MakeCoarserBuiltinMeshes(const std::string& name) {
    // A facet spans one step round the axis and one along the profile; it lies inside the true surface
    // by at most the sum of both steps' sagittas, and so within that of the full shape, whose facets
    // lie between it and the true surface.
    const float turn = 2 * kPi;
    if (name == "roundedBox") {
        const float r = 0.1f; // the full shape's edge radius
        return {{MakeRoundedBox(r, 2), Sagitta(r, kPi / 4)},
                {MakeRoundedBox(r, 1), Sagitta(r, kPi / 2)},
                {MakeCube(), r * (std::sqrt(3.0f) - 1)}}; // the box's corner stands out of the rounding
    }
    if (name == "sphere")
        return {{MakeSphere(10, 6), Sagitta(0.5f, turn / 10) + Sagitta(0.5f, kPi / 6)},
                {MakeSphere(6, 4), Sagitta(0.5f, turn / 6) + Sagitta(0.5f, kPi / 4)}};
    if (name == "capsule")
        return {{MakeCapsule(10, 4), Sagitta(0.25f, turn / 10) + Sagitta(0.25f, kPi / 4)},
                {MakeCapsule(6, 4), Sagitta(0.25f, turn / 6) + Sagitta(0.25f, kPi / 4)}};
    if (name == "cylinder")
        return {{MakeCylinder(10), Sagitta(0.5f, turn / 10)}, {MakeCylinder(6), Sagitta(0.5f, turn / 6)}};
    if (name == "torus")
        return {{MakeTorus(0.15f, 12, 6), Sagitta(0.5f, turn / 12) + Sagitta(0.15f, turn / 6)},
                {MakeTorus(0.15f, 8, 4), Sagitta(0.5f, turn / 8) + Sagitta(0.15f, turn / 4)}};
    if (name == "roundedCylinder")
        return {{MakeRoundedCylinder(0.15f, 10, 2), Sagitta(0.5f, turn / 10) + Sagitta(0.15f, kPi / 4)},
                {MakeRoundedCylinder(0.15f, 8, 1), Sagitta(0.5f, turn / 8) + Sagitta(0.15f, kPi / 2)}};
    if (name == "dome")
        // Its profile is a quarter ellipse half a unit wide and a whole unit high.
        return {{MakeDome(10, 3), Sagitta(0.5f, turn / 10) + Sagitta(1.0f, kPi / 6)},
                {MakeDome(6, 2), Sagitta(0.5f, turn / 6) + Sagitta(1.0f, kPi / 4)}};
    if (name == "disc")
        return {{MakeDisc(12), Sagitta(0.5f, turn / 12)}, {MakeDisc(8), Sagitta(0.5f, turn / 8)}};
    return {};
}

const std::vector<std::string>& BuiltinMeshNames() {
    static const std::vector<std::string> kNames = {
        "cube", "sphere", "cylinder", "capsule", "cone",    "plane",          "roundedBox",
        "disc", "torus",  "wedge",    "dome",    "frustum", "roundedCylinder"};
    return kNames;
}

bool IsBuiltinMesh(const std::string& name) {
    const auto& n = BuiltinMeshNames();
    return std::find(n.begin(), n.end(), name) != n.end();
}

MeshData MakeBuiltinMesh(const std::string& name) {
    if (name == "cube") return MakeCube();
    if (name == "sphere") return MakeSphere();
    if (name == "cylinder") return MakeCylinder();
    if (name == "capsule") return MakeCapsule();
    if (name == "cone") return MakeCone();
    if (name == "plane") return MakePlane();
    if (name == "roundedBox") return MakeRoundedBox();
    if (name == "disc") return MakeDisc();
    if (name == "torus") return MakeTorus();
    if (name == "wedge") return MakeWedge();
    if (name == "dome") return MakeDome();
    if (name == "frustum") return MakeFrustum();
    if (name == "roundedCylinder") return MakeRoundedCylinder();
    return {};
}

} // namespace engine
