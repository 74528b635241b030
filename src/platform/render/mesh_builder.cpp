/*
 * Generates the unit shapes as indexed triangle lists around the origin, with flat white vertices.
 * BuildMesh picks a generator by kind; the generator feeds points and corner indices to a Builder,
 * which corrects the winding of each triangle, and Finish hands the data over with its bounding
 * radius measured. Faces that meet at a hard edge get separate vertices there, because a vertex
 * holds one normal. MeshBoundingRadius goes through the same path once and then answers from a
 * table.
 */
#include "platform/render/mesh_builder.h"

#include <array>
#include <cmath>

namespace fs {
namespace {

class Builder {
 public:
  // Normalises the normal, so generators may pass unscaled directions such as the ramp's (0, 1,
  // -1). The returned index is meaningful only within this Builder.
  std::uint32_t Vertex(Vec3 p, Vec3 n) {
    m_data.vertices.push_back({p, Normalize(n), {1, 1, 1, 1}, 1});
    return static_cast<std::uint32_t>(m_data.vertices.size() - 1);
  }

  // Winds the triangle so it faces the way its vertex normals point; the
  // generators below then need not track orientation by hand.
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const auto& v = m_data.vertices;
    Vec3 face = Cross(v[b].position - v[a].position, v[c].position - v[a].position);
    Vec3 normals = v[a].normal + v[b].normal + v[c].normal;
    // Example: normals of (0, 1, 0) sum to (0, 3, 0); a face vector of (0, -1, 0) gives -3, so b
    // and c trade places and the face turns up.
    if (Dot(face, normals) < 0) std::swap(b, c);
    m_data.indices.insert(m_data.indices.end(), {a, b, c});
  }

  // The corners must go round the edge in order, since the quad is split along p0-p2; a crossed
  // order would make the two halves overlap.
  void Quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n) {
    std::uint32_t a = Vertex(p0, n), b = Vertex(p1, n), c = Vertex(p2, n), d = Vertex(p3, n);
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

  // A flat disc of radius 0.5 at height y (cap of a y-axis shape).
  void Disc(float y, Vec3 normal, int segments) {
    std::uint32_t centre = Vertex({0, y, 0}, normal);
    std::uint32_t prev = 0;
    // Runs one step past the last segment to repeat the first rim point, which closes the fan: 20
    // segments give 21 rim vertices and 20 triangles.
    for (int i = 0; i <= segments; ++i) {
      float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      std::uint32_t idx = Vertex({0.5f * std::cos(t), y, 0.5f * std::sin(t)}, normal);
      if (i > 0) Triangle(centre, prev, idx);
      prev = idx;
    }
  }

  MeshData Finish() {
    // Measured from the origin, not from the middle of the vertices. The data is then moved out,
    // so this must be the last call on a Builder.
    for (const MeshVertex& v : m_data.vertices)
      m_data.boundingRadius = std::max(m_data.boundingRadius, Length(v.position));
    return std::move(m_data);
  }

 private:
  MeshData m_data;
};

void AddBox(Builder& b) {
  const std::array<Vec3, 6> normals{Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 1, 0},
                                    Vec3{0, -1, 0}, Vec3{0, 0, 1}, Vec3{0, 0, -1}};
  for (Vec3 n : normals) {
    // u must not be parallel to n, or the cross product is zero and the face collapses; hence x
    // for the top and bottom faces and y for the rest. For n = (1, 0, 0), u is (0, 1, 0) and v is
    // (0, 0, 1).
    Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    Vec3 v = Cross(n, u);
    Vec3 c = n * 0.5f;
    u = u * 0.5f;
    v = v * 0.5f;
    b.Quad(c - u - v, c + u - v, c + u + v, c - u + v, n);
  }
}

// Each side strip has four vertices of its own, but neighbours use the same radial normal at their
// common edge, so the side shades as round.
void AddCylinder(Builder& b, int segments) {
  for (int i = 0; i < segments; ++i) {
    float t0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    float t1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    Vec3 d0{std::cos(t0), 0, std::sin(t0)}, d1{std::cos(t1), 0, std::sin(t1)};
    std::uint32_t a = b.Vertex(d0 * 0.5f + Vec3{0, -0.5f, 0}, d0);
    std::uint32_t c = b.Vertex(d1 * 0.5f + Vec3{0, -0.5f, 0}, d1);
    std::uint32_t e = b.Vertex(d1 * 0.5f + Vec3{0, 0.5f, 0}, d1);
    std::uint32_t f = b.Vertex(d0 * 0.5f + Vec3{0, 0.5f, 0}, d0);
    b.Triangle(a, c, e);
    b.Triangle(a, e, f);
  }
  b.Disc(0.5f, {0, 1, 0}, segments);
  b.Disc(-0.5f, {0, -1, 0}, segments);
}

void AddSphere(Builder& b, int rings, int segments) {
  std::vector<std::uint32_t> grid;
  for (int r = 0; r <= rings; ++r) {
    float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);
    for (int s = 0; s <= segments; ++s) {
      float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      // On a unit sphere the point is its own normal; half of it is the position at radius 0.5.
      Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      grid.push_back(b.Vertex(n * 0.5f, n));
    }
  }
  // A row has one column more than there are segments, repeating the first at the seam. With 12
  // rings and 20 segments the grid holds 13 * 21 = 273 vertices.
  int row = segments + 1;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      std::uint32_t a = grid[r * row + s], c = grid[r * row + s + 1];
      std::uint32_t d = grid[(r + 1) * row + s], e = grid[(r + 1) * row + s + 1];
      // The pole rows collapse to a point: skip their zero-area triangle.
      if (r != 0) b.Triangle(a, c, e);
      if (r != rings - 1) b.Triangle(a, e, d);
    }
}

void AddCone(Builder& b, int segments) {
  // Side normal tilts up by the slope: radius 0.5 over height 1.
  for (int i = 0; i < segments; ++i) {
    float t0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    float t1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    float tm = 0.5f * (t0 + t1);
    // Perpendicular to the side: the way from rim to apex is (-0.5 cos t, 1, -0.5 sin t), and its
    // dot product with this is -0.5 + 0.5 = 0.
    auto normal = [](float t) { return Vec3{std::cos(t), 0.5f, std::sin(t)}; };
    std::uint32_t a = b.Vertex({0.5f * std::cos(t0), -0.5f, 0.5f * std::sin(t0)}, normal(t0));
    std::uint32_t c = b.Vertex({0.5f * std::cos(t1), -0.5f, 0.5f * std::sin(t1)}, normal(t1));
    // Each side has its own apex vertex with the normal of its middle angle; a single shared one
    // could not face all sides.
    std::uint32_t apex = b.Vertex({0, 0.5f, 0}, normal(tm));
    b.Triangle(a, c, apex);
  }
  b.Disc(-0.5f, {0, -1, 0}, segments);
}

void AddRamp(Builder& b) {
  const float h = 0.5f;
  // Bottom, back wall and the slope.
  b.Quad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
  b.Quad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
  // The slope climbs from the floor at z = -0.5 to full height at z = 0.5, where the back wall
  // stands.
  b.Quad({-h, -h, -h}, {h, -h, -h}, {h, h, h}, {-h, h, h}, {0, 1, -1});
  for (float x : {-h, h}) {
    Vec3 n{x > 0 ? 1.0f : -1.0f, 0, 0};
    std::uint32_t p0 = b.Vertex({x, -h, -h}, n), p1 = b.Vertex({x, -h, h}, n),
                  p2 = b.Vertex({x, h, h}, n);
    b.Triangle(p0, p1, p2);
  }
}

}  // namespace

MeshData BuildMesh(MeshKind kind) {
  Builder b;
  switch (kind) {
    case MeshKind::Box:
      AddBox(b);
      break;
    case MeshKind::Plane:
      b.Quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0});
      break;
    case MeshKind::Cylinder:
      AddCylinder(b, 20);
      break;
    case MeshKind::Sphere:
      AddSphere(b, 12, 20);
      break;
    case MeshKind::Cone:
      AddCone(b, 20);
      break;
    case MeshKind::Wheel: {
      Builder inner;
      AddCylinder(inner, 24);
      MeshData data = inner.Finish();
      // Lay the axis along x by a quarter turn about z (a rotation keeps the winding).
      for (MeshVertex& v : data.vertices) {
        // Maps (x, y) to (y, -x): the cap centre (0, 0.5, 0) lands on (0.5, 0, 0). Distances from
        // the origin stay equal, so the radius Finish measured still holds.
        v.position = {v.position.y, -v.position.x, v.position.z};
        v.normal = {v.normal.y, -v.normal.x, v.normal.z};
      }
      return data;
    }
    case MeshKind::Ramp:
      AddRamp(b);
      break;
    // Not a shape: the result is a mesh without vertices.
    case MeshKind::Count:
      break;
  }
  return b.Finish();
}

float MeshBoundingRadius(MeshKind kind) {
  // Filled on the first call, which builds every kind once; later calls only read it.
  static const std::array<float, static_cast<std::size_t>(MeshKind::Count)> radii = [] {
    std::array<float, static_cast<std::size_t>(MeshKind::Count)> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = BuildMesh(static_cast<MeshKind>(i)).boundingRadius;
    return out;
  }();
  auto index = static_cast<std::size_t>(kind);
  // The fallback for a kind outside the table just covers the unit box, whose half diagonal is
  // about 0.866.
  return index < radii.size() ? radii[index] : 0.87f;
}

}  // namespace fs
