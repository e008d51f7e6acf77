/*
 * Builds text-format DirectX .x files in memory: a textured sphere, and a two-material pin with a
 * spin animation. Each public function fills a vertex list, faces that index into it and a
 * material number per face, and AppendMesh turns these into the mesh block. The functions add the
 * surrounding header and frames themselves and return the finished text, without touching the
 * disk. Element counts are written ahead of the data, so a count and its list must change
 * together.
 */
#include "tools/meshgen/XWriter.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace meshgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Fixed notation with six decimals, never an exponent; magnitudes below half a millionth print as
// zero.
std::string Fmt(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

struct Vertex {
    double x, y, z, nx, ny, nz, u, v;
};

// Expects one faceMaterial entry per face, each below materialCount, and materials holding that
// many Material blocks in index order. Every vertex carries its own normal, so normals and
// positions share the same indices.
void AppendMesh(std::string& out, const std::string& name, const std::vector<Vertex>& vertices,
                const std::vector<std::vector<int>>& faces, const std::vector<int>& faceMaterial,
                const std::string& materials, int materialCount, bool texCoords)
{
    out += " Mesh " + name + " {\n  " + std::to_string(vertices.size()) + ";\n";
    // Each vertex ends with its own semicolon, then a comma if another follows or a second
    // semicolon to close the list.
    for (size_t i = 0; i < vertices.size(); ++i)
        out += "  " + Fmt(vertices[i].x) + ";" + Fmt(vertices[i].y) + ";" + Fmt(vertices[i].z) + ";"
               + (i + 1 < vertices.size() ? ",\n" : ";\n");
    // Writes the corner count, then the indices, so a triangle reads "3;0,5,4;" plus a comma or,
    // for the last face, a semicolon.
    auto faceList = [&](std::string& s) {
        s += "  " + std::to_string(faces.size()) + ";\n";
        for (size_t f = 0; f < faces.size(); ++f) {
            s += "  " + std::to_string(faces[f].size()) + ";";
            for (size_t k = 0; k < faces[f].size(); ++k)
                s += std::to_string(faces[f][k]) + (k + 1 < faces[f].size() ? "," : "");
            s += (f + 1 < faces.size() ? ";,\n" : ";;\n");
        }
    };
    faceList(out);
    out += "  MeshNormals {\n  " + std::to_string(vertices.size()) + ";\n";
    for (size_t i = 0; i < vertices.size(); ++i)
        out += "  " + Fmt(vertices[i].nx) + ";" + Fmt(vertices[i].ny) + ";" + Fmt(vertices[i].nz) + ";"
               + (i + 1 < vertices.size() ? ",\n" : ";\n");
    // MeshNormals needs its own face list; the position indices serve again because normals are
    // stored in vertex order.
    faceList(out);
    out += "  }\n";
    if (texCoords) {
        out += "  MeshTextureCoords {\n  " + std::to_string(vertices.size()) + ";\n";
        for (size_t i = 0; i < vertices.size(); ++i)
            out += "  " + Fmt(vertices[i].u) + ";" + Fmt(vertices[i].v) + ";" + (i + 1 < vertices.size() ? ",\n" : ";\n");
        out += "  }\n";
    }
    out += "  MeshMaterialList {\n  " + std::to_string(materialCount) + ";\n  " + std::to_string(faceMaterial.size())
           + ";\n  ";
    for (size_t f = 0; f < faceMaterial.size(); ++f)
        out += std::to_string(faceMaterial[f]) + (f + 1 < faceMaterial.size() ? "," : ";\n");
    // The Material blocks belong inside MeshMaterialList, before its closing brace.
    out += materials;
    out += "  }\n }\n";
}

const char* kHeader = "xof 0303txt 0032\n";

} // namespace

// slices and stacks are divisors and must be positive; at least 2 stacks are needed for separate
// top and bottom caps. With 16 slices and 8 stacks there are 9 x 17 = 153 vertices and 128 faces.
// name and texture go into the text unescaped.
std::string SphereFile(const std::string& name, float radius, int slices, int stacks, const std::string& texture)
{
    std::vector<Vertex> vertices;
    // Rows from the north pole to the south pole, one more column than slices so that the
    // seam carries both u = 0 and u = 1.
    for (int i = 0; i <= stacks; ++i) {
        const double latitude = kPi / 2 - kPi * i / stacks;
        for (int j = 0; j <= slices; ++j) {
            // Longitude starts at -pi for u = 0 and v = 0 is the north pole, the same layout Make
            // in GlobeMaps.cpp paints. Here y is the polar axis, so the map's (x, y, z) becomes
            // (x, z, -y).
            const double longitude = -kPi + 2 * kPi * j / slices;
            const double nx = std::cos(latitude) * std::cos(longitude);
            const double ny = std::sin(latitude);
            const double nz = -std::cos(latitude) * std::sin(longitude);
            vertices.push_back({nx * radius, ny * radius, nz * radius, nx, ny, nz, double(j) / slices,
                                double(i) / stacks});
        }
    }
    std::vector<std::vector<int>> faces;
    const int row = slices + 1;
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            // a and b are neighbours on the upper row, c and d lie below them. With 8 slices a row
            // has 9 vertices, so i = 1, j = 2 gives 11, 12, 20 and 21.
            const int a = i * row + j, b = a + 1, c = a + row, d = c + 1;
            // At the north pole a and b share one position, and at the south pole c and d do, so
            // the quad shrinks to a triangle. Both triangles keep the quad's winding order.
            if (i == 0)
                faces.push_back({a, d, c});
            else if (i == stacks - 1)
                faces.push_back({a, b, c});
            else
                faces.push_back({a, b, d, c});
        }
    const std::string material = "  Material {\n   1.000000;1.000000;1.000000;1.000000;;\n   0.000000;\n"
                                 "   0.000000;0.000000;0.000000;;\n   0.000000;0.000000;0.000000;;\n"
                                 "   TextureFilename { \""
                                 + texture + "\"; }\n  }\n";
    std::string out = kHeader;
    out += "Frame " + name + " {\n FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n";
    AppendMesh(out, name + "_surface", vertices, faces, std::vector<int>(faces.size(), 0), material, 1, true);
    out += "}\n";
    return out;
}

std::string MarkerFile()
{
    std::vector<Vertex> vertices;
    std::vector<std::vector<int>> faces;
    std::vector<int> faceMaterial;
    constexpr int kSides = 8;
    // The head's lowest point is 0.066 - 0.012 = 0.054, just below the stem's top at 0.055, so the
    // head covers the open end.
    constexpr double kStemRadius = 0.006, kStemTop = 0.055, kHeadRadius = 0.012, kHeadCentre = 0.066;
    // Stem: an open cylinder from y = 0 to the head.
    for (int j = 0; j < kSides; ++j) {
        const double a = 2 * kPi * j / kSides;
        const double c = std::cos(a), s = std::sin(a);
        vertices.push_back({c * kStemRadius, 0, s * kStemRadius, c, 0, s, 0, 0});
        vertices.push_back({c * kStemRadius, kStemTop, s * kStemRadius, c, 0, s, 0, 0});
    }
    for (int j = 0; j < kSides; ++j) {
        // Each side owns a bottom vertex at 2j and a top one at 2j + 1. The modulo joins the last
        // side to the first: j = 7 gives a = 14, b = 0. No seam column is needed, as the pin has
        // no texture coordinates.
        const int a = j * 2, b = ((j + 1) % kSides) * 2;
        faces.push_back({a, a + 1, b + 1, b});
        faceMaterial.push_back(0);
    }
    // Head: an octahedron-like ball of two rings.
    const int top = int(vertices.size());
    vertices.push_back({0, kHeadCentre + kHeadRadius, 0, 0, 1, 0, 0, 0});
    const int ring = int(vertices.size());
    for (int j = 0; j < kSides; ++j) {
        const double a = 2 * kPi * j / kSides;
        const double c = std::cos(a), s = std::sin(a);
        vertices.push_back({c * kHeadRadius, kHeadCentre, s * kHeadRadius, c, 0, s, 0, 0});
    }
    const int bottom = int(vertices.size());
    vertices.push_back({0, kHeadCentre - kHeadRadius, 0, 0, -1, 0, 0, 0});
    for (int j = 0; j < kSides; ++j) {
        const int a = ring + j, b = ring + (j + 1) % kSides;
        // The upper and lower fans list the ring vertices in opposite order so that both wind the
        // same way seen from outside.
        faces.push_back({top, b, a});
        faces.push_back({bottom, a, b});
        faceMaterial.push_back(1);
        faceMaterial.push_back(1);
    }
    // Block order defines the numbers used in faceMaterial: Stem is 0, Head is 1.
    const std::string materials =
        "  Material Stem {\n   0.850000;0.850000;0.880000;1.000000;;\n   8.000000;\n"
        "   0.000000;0.000000;0.000000;;\n   0.000000;0.000000;0.000000;;\n  }\n"
        "  Material Head {\n   1.000000;0.780000;0.150000;1.000000;;\n   20.000000;\n"
        "   0.000000;0.000000;0.000000;;\n   0.200000;0.150000;0.000000;;\n  }\n";
    std::string out = kHeader;
    out += "Frame Marker {\n FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n";
    out += " Frame Pin {\n  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n";
    AppendMesh(out, "PinMesh", vertices, faces, faceMaterial, materials, 2, false);
    out += " }\n}\n";
    // A turn about y every 4.8 s (ticks in ms), in quarter turns.
    out += "AnimationSet Spin {\n Animation {\n  { Pin }\n  AnimationKey {\n  0;\n  5;\n";
    // The loop must write exactly the five keys announced above it; the key type 0 stands for
    // rotations.
    for (int k = 0; k <= 4; ++k) {
        // A rotation key is a quaternion, w first, built from half the turn angle. For k = 1, at
        // 1200 ms, a 90 degree turn gives 0.707107, 0, 0.707107, 0. The last key is -1, 0, 0, 0,
        // the same pose as the first, so the loop closes, and keeping that sign lets the final
        // quarter continue in the same direction.
        const double half = kPi / 4 * k; // half of a quarter turn's multiple
        out += "  " + std::to_string(k * 1200) + ";4;" + Fmt(std::cos(half)) + ",0.000000," + Fmt(std::sin(half))
               + ",0.000000;;" + (k < 4 ? ",\n" : ";\n");
    }
    out += "  }\n }\n}\n";
    return out;
}

} // namespace meshgen
