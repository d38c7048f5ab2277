// The built-in shapes: closed where they should be, wound outward, inside the unit cube.
#include "engine/render/mesh.h"
#include "engine/render/mesh_library.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

namespace {

using engine::MeshData;
using engine::Vector3;

struct Shape {
    const char* name;
    bool closed;
    Vector3 size; // of the bounds
};

const Shape kShapes[] = {
    {"cube", true, {1, 1, 1}},
    {"sphere", true, {1, 1, 1}},
    {"cylinder", true, {1, 1, 1}},
    {"capsule", true, {0.5f, 1, 0.5f}},
    {"cone", true, {1, 1, 1}},
    {"roundedBox", true, {1, 1, 1}},
    {"torus", true, {1, 0.3f, 1}},
    {"plane", false, {1, 0, 1}},
    {"disc", false, {1, 0, 1}},
    {"wedge", true, {1, 1, 1}},
    {"dome", true, {1, 1, 1}},
    {"frustum", true, {1, 1, 1}},
    {"roundedCylinder", true, {1, 1, 1}},
};

// Positions rounded so that shared corners of neighbouring triangles compare equal.
std::tuple<long, long, long> Key(Vector3 p) {
    return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
}

class BuiltinMesh : public ::testing::TestWithParam<Shape> {};

TEST_P(BuiltinMesh, IsWellFormed) {
    const Shape& s = GetParam();
    MeshData m = engine::MakeBuiltinMesh(s.name);
    ASSERT_GT(m.triangleCount(), 0);
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (uint32_t i : m.indices)
        ASSERT_LT(i, m.vertices.size());
    EXPECT_NEAR(m.bounds.size().x, s.size.x, 0.02f);
    EXPECT_NEAR(m.bounds.size().y, s.size.y, 0.02f);
    EXPECT_NEAR(m.bounds.size().z, s.size.z, 0.02f);
    EXPECT_NEAR(m.bounds.center.magnitude(), 0, 1e-4f) << "centred on the origin";

    std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> edges;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const auto& a = m.vertices[m.indices[t]];
        const auto& b = m.vertices[m.indices[t + 1]];
        const auto& c = m.vertices[m.indices[t + 2]];
        Vector3 cross = Vector3::Cross(b.position - a.position, c.position - a.position);
        ASSERT_GT(cross.magnitude(), 0) << "degenerate triangle " << t / 3;
        // Counter-clockwise about the stored normal, which is the face's and unit length.
        EXPECT_GT(Vector3::Dot(cross.normalized(), a.normal), 0.999f) << s.name << " triangle " << t / 3;
        EXPECT_NEAR(a.normal.magnitude(), 1, 1e-4f);
        edges[{Key(a.position), Key(b.position)}]++;
        edges[{Key(b.position), Key(c.position)}]++;
        edges[{Key(c.position), Key(a.position)}]++;
    }
    if (s.closed) {
        // A closed surface wound consistently uses every edge once in each direction.
        for (auto& [e, n] : edges) {
            EXPECT_EQ(n, 1) << s.name << ": an edge is used twice the same way";
            EXPECT_EQ(edges.count({e.second, e.first}), 1u) << s.name << ": an edge has no twin (a hole)";
        }
    }
}

bool SameBits(Vector3 a, Vector3 b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The GPU's copy draws the very same triangles, corner for corner, each in its own face's light, from
// far fewer vertices.
TEST_P(BuiltinMesh, TheGpusCopySharesCornersAndEachTrianglesLastCornerCarriesItsNormal) {
    const Shape& s = GetParam();
    const MeshData m = engine::MakeBuiltinMesh(s.name);
    const MeshData g = engine::ShareFlatCorners(m);
    ASSERT_EQ(g.indices.size(), m.indices.size());
    for (uint32_t i : g.indices)
        ASSERT_LT(i, g.vertices.size());
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        for (size_t c = 0; c < 3; ++c)
            ASSERT_TRUE(
                SameBits(g.vertices[g.indices[t + c]].position, m.vertices[m.indices[t + c]].position))
                << s.name << " triangle " << t / 3 << " corner " << c;
        ASSERT_TRUE(SameBits(g.vertices[g.indices[t + 2]].normal, m.vertices[m.indices[t + 2]].normal))
            << s.name << " triangle " << t / 3;
    }
    // About one vertex per triangle (a single quad: four corners of six).
    EXPECT_LE(g.vertices.size() * 3, m.vertices.size() * 2)
        << s.name << ": " << g.vertices.size() << " of " << m.vertices.size() << " vertices";
    EXPECT_TRUE(SameBits(g.bounds.center, m.bounds.center) && SameBits(g.bounds.extents, m.bounds.extents));
}

INSTANTIATE_TEST_SUITE_P(Shapes, BuiltinMesh, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BuiltinMesh, AMeshWithSmoothNormalsGoesToTheGpuAsItIs) {
    // Two triangles sharing an edge, whose corners each carry their own normal.
    MeshData m;
    m.vertices = {
        {{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0.8f, 0.6f}}, {{1, 0, 1}, {0, 1, 0}}};
    m.indices = {0, 2, 1, 1, 2, 3};
    const MeshData g = engine::ShareFlatCorners(m);
    ASSERT_EQ(g.vertices.size(), m.vertices.size());
    EXPECT_EQ(g.indices, m.indices);
    for (size_t i = 0; i < m.vertices.size(); ++i)
        EXPECT_TRUE(SameBits(g.vertices[i].normal, m.vertices[i].normal)) << i;
}

TEST(BuiltinMesh, NormalsOfConvexShapesPointOutward) {
    for (const char* name : {"cube", "sphere", "cylinder", "capsule", "cone", "roundedBox", "dome", "frustum",
                             "roundedCylinder"}) {
        MeshData m = engine::MakeBuiltinMesh(name);
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            Vector3 centroid = (m.vertices[m.indices[t]].position + m.vertices[m.indices[t + 1]].position +
                                m.vertices[m.indices[t + 2]].position) /
                               3.0f;
            ASSERT_GT(Vector3::Dot(m.vertices[m.indices[t]].normal, centroid), 0)
                << name << " triangle " << t / 3;
        }
    }
}

// The widths of a shape's horizontal cut at height y, from its triangles' edges that cross it.
std::pair<float, float> WidthAt(const MeshData& m, float y) {
    float lo = 1e9f, hi = -1e9f;
    for (size_t t = 0; t < m.indices.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            Vector3 a = m.vertices[m.indices[t + e]].position,
                    b = m.vertices[m.indices[t + (e + 1) % 3]].position;
            if ((a.y - y) * (b.y - y) > 0 || a.y == b.y) continue;
            float x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    return {lo, hi};
}

TEST(BuiltinMesh, ShapesHaveTheirProfiles) {
    // The wedge: three square faces (bottom, back, slope) and the slope faces up and forward.
    MeshData wedge = engine::MakeWedge();
    int slope = 0;
    for (size_t t = 0; t < wedge.indices.size(); t += 3) {
        Vector3 n = wedge.vertices[wedge.indices[t]].normal;
        if (n.y > 0.1f) {
            EXPECT_NEAR(n.y, std::sqrt(0.5f), 1e-4f);
            EXPECT_NEAR(n.z, std::sqrt(0.5f), 1e-4f);
            slope++;
        }
    }
    EXPECT_EQ(slope, 2) << "one sloping quad";
    EXPECT_EQ(wedge.triangleCount(), 8);
    // The frustum's top is 0.6 wide, its bottom 1; the dome narrows toward its top; the bevelled cylinder
    // is full width at its middle and narrower at its rims.
    auto frustumTop = WidthAt(engine::MakeFrustum(), 0.49f);
    EXPECT_NEAR(frustumTop.second - frustumTop.first, 0.6f, 0.02f);
    auto frustumBottom = WidthAt(engine::MakeFrustum(), -0.49f);
    EXPECT_NEAR(frustumBottom.second - frustumBottom.first, 1.0f, 0.02f);
    MeshData dome = engine::MakeDome();
    EXPECT_GT(WidthAt(dome, -0.4f).second, 0.48f);
    EXPECT_LT(WidthAt(dome, 0.4f).second, 0.35f);
    MeshData puck = engine::MakeRoundedCylinder();
    EXPECT_GT(WidthAt(puck, 0).second, 0.48f);
    EXPECT_LT(WidthAt(puck, 0.49f).second, 0.45f);
}

// The distance from p to the triangle abc.
float DistanceToTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
    const Vector3 n = Vector3::Cross(b - a, c - a).normalized();
    const Vector3 onPlane = p - n * Vector3::Dot(p - a, n);
    // Inside when the point is on the inner side of all three edges.
    const Vector3 corners[3] = {a, b, c};
    bool inside = true;
    for (int e = 0; e < 3; ++e) {
        const Vector3 u = corners[e], v = corners[(e + 1) % 3];
        if (Vector3::Dot(Vector3::Cross(v - u, onPlane - u), n) < 0) inside = false;
    }
    if (inside) return std::fabs(Vector3::Dot(p - a, n));
    float best = 1e9f;
    for (int e = 0; e < 3; ++e) {
        const Vector3 u = corners[e], v = corners[(e + 1) % 3];
        const float t = std::clamp(Vector3::Dot(p - u, v - u) / (v - u).sqrMagnitude(), 0.0f, 1.0f);
        best = std::min(best, (p - (u + (v - u) * t)).magnitude());
    }
    return best;
}

// The farthest that the corners and face centres of one mesh lie from the surface of the other.
float Departure(const MeshData& from, const MeshData& to) {
    float worst = 0;
    for (size_t t = 0; t < from.indices.size(); t += 3) {
        const Vector3 a = from.vertices[from.indices[t]].position,
                      b = from.vertices[from.indices[t + 1]].position,
                      c = from.vertices[from.indices[t + 2]].position;
        for (Vector3 p : {a, b, c, (a + b + c) / 3.0f, (a + b) / 2.0f}) {
            float nearest = 1e9f;
            for (size_t u = 0; u < to.indices.size(); u += 3)
                nearest = std::min(nearest, DistanceToTriangle(p, to.vertices[to.indices[u]].position,
                                                               to.vertices[to.indices[u + 1]].position,
                                                               to.vertices[to.indices[u + 2]].position));
            worst = std::max(worst, nearest);
        }
    }
    return worst;
}

TEST(BuiltinMesh, CoarserVersionsStayWithinTheirErrorOfTheFullShape) {
    int shapesWithCoarser = 0;
    for (const Shape& s : kShapes) {
        const MeshData full = engine::MakeBuiltinMesh(s.name);
        int triangles = full.triangleCount();
        float error = 0;
        for (const engine::CoarserMesh& c : engine::MakeCoarserBuiltinMeshes(s.name)) {
            EXPECT_LT(c.mesh.triangleCount(), triangles) << s.name << ": each version has fewer triangles";
            EXPECT_GT(c.error, error) << s.name << ": and departs further";
            triangles = c.mesh.triangleCount();
            error = c.error;
            const float departs = std::max(Departure(c.mesh, full), Departure(full, c.mesh));
            EXPECT_LE(departs, c.error + 1e-4f) << s.name << " with " << triangles << " triangles";
            // The bound is close, not loose: a version is used as soon as it is good enough.
            EXPECT_GT(departs, c.error * 0.4f) << s.name << " with " << triangles << " triangles";
            EXPECT_NEAR(c.mesh.bounds.size().x, s.size.x, 2 * c.error) << s.name;
            EXPECT_NEAR(c.mesh.bounds.size().y, s.size.y, 2 * c.error) << s.name;
        }
        shapesWithCoarser += error > 0;
    }
    EXPECT_GE(shapesWithCoarser, 6) << "the round shapes have coarser versions";
}

TEST(MeshLibrary, MakesBuiltinsOnDemandAndRefreshesReplacedMeshes) {
    engine::MeshLibrary lib;
    EXPECT_EQ(lib.Find("nonsense"), -1);
    int cube = lib.Find("cube");
    ASSERT_GE(cube, 0);
    EXPECT_EQ(lib.Find("cube"), cube) << "made once";
    int custom = lib.Add("truckBed", engine::MakeRoundedBox(0.05f));
    int v = lib.version(custom);
    EXPECT_EQ(lib.Add("truckBed", engine::MakeCube()), custom) << "same id";
    EXPECT_GT(lib.version(custom), v) << "new version, so the GPU copy is refreshed";
    EXPECT_EQ(lib.Get(custom).triangleCount(), 12);
}

TEST(MeshLibrary, PicksTheCoarsestVersionWithinTheErrorAllowed) {
    engine::MeshLibrary lib;
    const int sphere = lib.Find("sphere");
    const std::vector<engine::MeshDetail> coarser = lib.Coarser(sphere);
    ASSERT_EQ(coarser.size(), 2u);
    EXPECT_EQ(lib.Find("sphere"), sphere) << "coarser versions are not found by the shape's name";
    // Errors scaled by 1/error: exactly at one version's bound, it is the one chosen.
    EXPECT_EQ(lib.Detail(sphere, 0.5f / coarser[0].error * 0.99f, 0.5f), coarser[0].mesh);
    EXPECT_EQ(lib.Detail(sphere, 0.5f / coarser[1].error * 0.99f, 0.5f), coarser[1].mesh);
    EXPECT_EQ(lib.Detail(sphere, 0.5f / coarser[0].error * 1.01f, 0.5f), sphere) << "too big on screen";
    EXPECT_EQ(lib.Detail(sphere, 0, 0.5f), coarser.back().mesh) << "no size at all: the coarsest";
    // A mesh made in code has no coarser versions, nor has a built-in that code replaced.
    const int made = lib.Add("bed", engine::MakeSphere());
    EXPECT_EQ(lib.Detail(made, 0, 0.5f), made);
    lib.Add("sphere", engine::MakeCube());
    EXPECT_EQ(lib.Detail(sphere, 0, 0.5f), sphere);
}

} // namespace
