/*
 * Takes one small text .x scene through two layers: the parser, which fills plain frame, mesh and
 * animation data or gives a reason for refusing, and the hierarchy loader, which builds device
 * meshes that can be animated. The broken files are mostly edits of that same scene. Ray tests
 * then run on a sphere made in code and on a model from the game folder, so the build must have
 * written its models before the last test runs. The fixture gives each test its own small device.
 */
#include "platform/gfx/D3DXMesh.h"
#include "platform/image/ImageCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>

using namespace gfx;

namespace {

// The bad-file cases look up phrases of this text by exact spelling and spacing, so an edit here
// can break them. The material list gives the pentagon material 1, the one written inline, and the
// triangle material 0, Red. The rotation keys hold w first and go from no turn (1,0,0,0) to half a
// turn about z (0,0,0,1).
constexpr const char* kQuadFile = R"(xof 0303txt 0032
template Vector {
 <3d82ab5e-62da-11cf-ab39-0020af71e433>
 FLOAT x;
 FLOAT y;
 FLOAT z;
}
Material Red {
 1.0;0.0;0.0;1.0;;
 10.0;
 0.0;0.0;0.0;;
 0.0;0.0;0.0;;
}
Frame Root {
 FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 2,0,0,1;; }
 Frame Child {
  Mesh Pentagon {
   5;
   0;0;0;, 1;0;0;, 1;1;0;, 0.5;1.5;0;, 0;1;0;;
   2;
   5;0,1,2,3,4;,
   3;0,2,4;;
   MeshNormals { 1; 0;0;-1;; 2; 5;0,0,0,0,0;, 3;0,0,0;; }
   MeshTextureCoords { 5; 0;0;, 1;0;, 1;1;, 0.5;0;, 0;1;; }
   MeshVertexColors { 1; 3;0.0;1.0;0.0;1.0;;; }
   MeshMaterialList {
    2; 2; 1, 0;;
    { Red }
    Material { 0;0;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "skin.png"; } }
   }
  }
 }
}
AnimationSet Spin {
 Animation {
  { Child }
  AnimationKey { 0; 2; 0;4;1,0,0,0;;, 100;4;0,0,0,1;;; }
  AnimationKey { 2; 2; 0;3;0,0,0;;, 100;3;0,10,0;;; }
 }
}
)";

struct XFileCase {
    const char* name;
    std::string text;
    const char* reason; // part of the refusal
};

class XFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAdapterProfile();
        d3d_ = Ref<Direct3D>(Direct3DCreate9(D3D_SDK_VERSION));
        D3DPRESENT_PARAMETERS pp;
        pp.BackBufferWidth = 8;
        pp.BackBufferHeight = 8;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, device_.out()),
                  D3D_OK);
    }
    Ref<Direct3D> d3d_;
    Ref<Device> device_;
};

TEST_F(XFile, ReadsFramesMeshesMaterialsAndFans)
{
    XFileData data;
    std::string why;
    ASSERT_TRUE(ParseXFile(kQuadFile, std::strlen(kQuadFile), &data, &why)) << why;
    ASSERT_EQ(data.root.children.size(), 1u);
    const XFrameData& root = *data.root.children[0];
    EXPECT_EQ(root.name, "Root");
    EXPECT_FLOAT_EQ(root.transform.m[3][0], 2.0f);
    ASSERT_EQ(root.children.size(), 1u);
    const XMeshData& mesh = root.children[0]->meshes.at(0);
    EXPECT_EQ(mesh.positions.size(), 5u);
    // The pentagon splits into three triangles of a fan, the triangle stays one.
    ASSERT_EQ(mesh.triangles.size(), 12u);
    EXPECT_EQ((std::vector<uint32_t>(mesh.triangles.begin(), mesh.triangles.begin() + 9)),
              (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    // The file gives one material for a face. The pentagon's 1 is repeated for the three triangles
    // of its fan, so the list matches the triangles and not the file's faces.
    EXPECT_EQ(mesh.triangleMaterial, (std::vector<uint32_t>{1, 1, 1, 0}));
    ASSERT_EQ(mesh.materials.size(), 2u);
    EXPECT_FLOAT_EQ(mesh.materials[0].diffuse[0], 1.0f);
    EXPECT_EQ(mesh.materials[1].textureFile, "skin.png");
    EXPECT_FLOAT_EQ(mesh.normals[4].z, -1.0f);
    // The file colours vertex 3 alone; a vertex without an entry comes out opaque white.
    EXPECT_EQ(mesh.colours[3], 0xFF00FF00u);
    EXPECT_EQ(mesh.colours[0], 0xFFFFFFFFu);
    ASSERT_EQ(data.animationSets.size(), 1u);
    EXPECT_EQ(data.animationSets[0].animations[0].frameName, "Child");
    EXPECT_EQ(data.animationSets[0].animations[0].keys.size(), 2u);
}

TEST_F(XFile, HierarchyBuildsSubsetsAndAnimates)
{
    XMeshHierarchy h;
    std::string why;
    ASSERT_EQ(D3DXLoadMeshHierarchyFromXInMemory(kQuadFile, std::strlen(kQuadFile), device_.get(), &h, &why), D3D_OK)
        << why;
    XFrame& child = *h.root->children[0]->children[0];
    const D3DXMesh& mesh = *child.meshes[0].mesh;
    EXPECT_EQ(mesh.GetNumFaces(), 4u);
    ASSERT_EQ(mesh.AttributeTable().size(), 2u);
    // Faces are grouped by material: subset 0 is the single triangle and subset 1 the three from
    // the pentagon.
    EXPECT_EQ(mesh.AttributeTable()[0].AttribId, 0u);
    EXPECT_EQ(mesh.AttributeTable()[0].FaceCount, 1u);
    EXPECT_EQ(mesh.AttributeTable()[1].FaceCount, 3u);
    // Half way: half a turn's half (90 degrees about z) and translation (0, 5, 0).
    h.Animate(0, 50.0);
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    h.UpdateCombined(world);
    // Vectors are rows here, so a quarter turn about z takes x to y: m[0][0] is cos 90 = 0 and
    // m[0][1] is sin 90 = 1. Row 3 holds the translation.
    EXPECT_NEAR(child.animated.m[0][0], 0.0f, 1e-5f);
    EXPECT_NEAR(child.animated.m[0][1], 1.0f, 1e-5f);
    EXPECT_NEAR(child.animated.m[3][1], 5.0f, 1e-5f);
    EXPECT_NEAR(child.combined.m[3][0], 2.0f, 1e-5f); // the parent's translation
    // Looping: 150 ticks is 50 into the 100-tick set.
    const D3DXMATRIX at50 = child.animated;
    h.Animate(0, 150.0);
    EXPECT_EQ(child.animated, at50);
}

TEST_F(XFile, RefusesBadFilesWithReasons)
{
    const std::string quad(kQuadFile);
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = quad;
        // Only the first match is changed. A phrase that is not in the text is reported below, and
        // string::replace then throws for the npos position, so a case cannot quietly test the
        // unbroken file.
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    // An edit breaks one rule at a time: index 9 with 5 vertices, material 7 with 2 in the list, 4
    // texel coordinates for 5 vertices. The reason needs to be only a part of the message.
    const XFileCase cases[] = {
        {"binary", std::string("xof 0303bin 0032") + std::string(40, '\x01'), "binary"},
        {"compressed", "xof 0303tzip0032 whatever", "compressed"},
        {"not x", "hello", "not a .x file"},
        {"index out of range", replace("3;0,2,4;;", "3;0,2,9;;"), "out of range"},
        {"two corners", replace("3;0,2,4;;", "2;0,2;;"), "corners"},
        {"huge vertex count", replace("   5;\n   0;0;0;", "   4000000000;\n   0;0;0;"), "vertices"},
        {"material index", replace("2; 2; 1, 0;;", "2; 2; 1, 7;;"), "material"},
        {"missing material", replace("{ Red }", ""), "materials"},
        {"unknown material", replace("{ Red }", "{ Blue }"), "unknown material"},
        {"texcoord count", replace("MeshTextureCoords { 5;", "MeshTextureCoords { 4;"), "texture coordinate"},
        {"unterminated", quad.substr(0, quad.size() / 2), "end of file"},
        {"key type", replace("AnimationKey { 2;", "AnimationKey { 3;"), "key type"},
        {"key width", replace("0;3;0,0,0;;", "0;2;0,0;;"), "values"},
        {"bad number", replace("0.5;1.5;0", "0.5;1.x5;0"), "number"},
        {"deep frames", "xof 0303txt 0032\n" + [] {
             // Builds forty frames, each opened inside the one before, and then closes them all,
             // so the nesting depth is the one thing wrong.
             std::string s;
             for (int i = 0; i < 40; ++i)
                 s += "Frame f" + std::to_string(i) + " {\n";
             for (int i = 0; i < 40; ++i)
                 s += "}\n";
             return s;
         }(), "nested"},
    };
    for (const XFileCase& c : cases) {
        XFileData data;
        std::string why;
        EXPECT_FALSE(ParseXFile(c.text.data(), c.text.size(), &data, &why)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        // A refusal leaves no frames behind, even in the key cases, where the whole frame tree
        // stands in the text before the faulty animation.
        EXPECT_TRUE(data.root.children.empty()) << c.name;
    }
}

TEST_F(XFile, SphereIntersectsNearestFace)
{
    Ref<D3DXMesh> sphere;
    ASSERT_EQ(D3DXCreateSphere(device_.get(), 1.0f, 20, 20, sphere.out(), nullptr), D3D_OK);
    // Two poles and 19 rings of 20 make 382 vertices. Each pole has a fan of 20 faces and the 18
    // bands between the rings have 40 each: 40 + 720 = 760.
    EXPECT_EQ(sphere->GetNumVertices(), 2u + 19u * 20u);
    EXPECT_EQ(sphere->GetNumFaces(), 2u * 20u * 19u);
    // A ray from (0, 0, -5) through the centre meets the near side at distance about 4.
    const D3DXVECTOR3 origin(0.01f, 0.02f, -5.0f), dir(0, 0, 1);
    bool hit = false;
    DWORD face = 0;
    // u and v start at -1, outside the range checked below, so they pass only if the call sets
    // them.
    float u = -1, v = -1, dist = 0;
    ASSERT_EQ(D3DXIntersect(sphere.get(), &origin, &dir, &hit, &face, &u, &v, &dist, nullptr, nullptr), D3D_OK);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(dist, 4.0f, 0.02f);
    EXPECT_GE(u, 0.0f);
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(u + v, 1.0f);
    // The face given is the one hit: its corners straddle the ray.
    const auto& vx = sphere->Vertices();
    const auto& ix = sphere->Indices();
    bool found = false;
    for (size_t f = 0; f < ix.size() / 3; ++f) {
        D3DXVECTOR3 p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = D3DXVECTOR3(vx[ix[f * 3 + k]].x, vx[ix[f * 3 + k]].y, vx[ix[f * 3 + k]].z);
        float fu, fv, fd;
        // A face counts when testing it alone gives the reported distance exactly, with no margin,
        // so both ways of intersecting must compute the same float.
        if (D3DXIntersectTri(&p[0], &p[1], &p[2], &origin, &dir, &fu, &fv, &fd) && fd == dist)
            found = true;
    }
    EXPECT_TRUE(found);
    EXPECT_LT(face, sphere->GetNumFaces());
    // The first direction points away, so the sphere lies behind the origin. The second ray runs
    // at x = 2, outside the radius of 1.
    const D3DXVECTOR3 away(0, 0, -1), beside(2.0f, 0, -5.0f);
    EXPECT_EQ(D3DXIntersect(sphere.get(), &origin, &away, &hit, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              D3D_OK);
    EXPECT_FALSE(hit);
    D3DXIntersect(sphere.get(), &beside, &dir, &hit, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(hit);
}

// The models the build writes: they load, carry their textures and have the radii the
// globe scenes count on.
TEST_F(XFile, GeneratedModelsLoad)
{
    struct Model {
        const char* file;
        float radius;
        const char* texture;
    };
    const Model models[] = {{"planet.x", 0.7f, "planet.png"}, {"moon.x", 0.5f, "moon.png"}, {"earth.x", 175.0f, "earth.png"}};
    const std::string folder = std::string(FLIMBS_GAME_DIR) + "/Graphics/Models/";
    for (const Model& m : models) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(platform::image::ReadFileBytes(folder + m.file, bytes)) << m.file;
        XMeshHierarchy h;
        std::string why;
        ASSERT_EQ(D3DXLoadMeshHierarchyFromXInMemory(bytes.data(), bytes.size(), device_.get(), &h, &why), D3D_OK)
            << m.file << ": " << why;
        ASSERT_EQ(h.root->children.size(), 1u);
        const XMeshContainer& c = h.root->children[0]->meshes.at(0);
        ASSERT_EQ(c.materials.size(), 1u);
        EXPECT_EQ(c.materials[0].textureFile, m.texture);
        EXPECT_GT(c.mesh->GetNumFaces(), 500u) << m.file;
        // The corners lie on the sphere itself, within a margin that grows with the radius:
        // 0.00175 for the earth's 175.
        for (const MeshVertex& v : c.mesh->Vertices())
            ASSERT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), m.radius, m.radius * 1e-5f) << m.file;
        // Poles on y, u with the longitude, v from north to south.
        std::vector<uint8_t> png;
        ASSERT_TRUE(platform::image::ReadFileBytes(folder + m.texture, png));
        platform::image::Image image;
        ASSERT_TRUE(platform::image::DecodeImage(png.data(), png.size(), image));
        // n & (n - 1) clears the lowest set bit, so 0 means a power of two: 512 & 511 is 0, but 96
        // & 95 is 64.
        EXPECT_EQ(image.width & (image.width - 1), 0);
        EXPECT_EQ(image.height & (image.height - 1), 0);
    }
    // A ray from the eye through the planet's centre meets it at eye distance - 0.7, within
    // the faceting of 48 x 24 sides.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::image::ReadFileBytes(folder + "planet.x", bytes));
    XMeshHierarchy planet;
    ASSERT_EQ(D3DXLoadMeshHierarchyFromXInMemory(bytes.data(), bytes.size(), device_.get(), &planet, nullptr), D3D_OK);
    const D3DXMesh& sphere = *planet.root->children[0]->meshes[0].mesh;
    for (const D3DXVECTOR3& dir : {D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0.6f, 0, 0.8f), D3DXVECTOR3(0, -1, 0)}) {
        // The directions have length 1 (0.6 and 0.8 give 0.36 + 0.64), so dist is a true length
        // and the rays start 3 from the centre.
        const D3DXVECTOR3 origin = dir * -3.0f;
        bool hit = false;
        float dist = 0;
        D3DXIntersect(&sphere, &origin, &dir, &hit, nullptr, nullptr, nullptr, &dist, nullptr, nullptr);
        ASSERT_TRUE(hit);
        // Flat faces lie inside the sphere, so the hit can come a little later than 2.3. The
        // margin, 0.7 * (1 - cos 7.5 degrees), is about 0.006.
        EXPECT_NEAR(dist, 3.0f - 0.7f, 0.7f * (1 - std::cos(3.14159265f / 24)));
    }

    ASSERT_TRUE(platform::image::ReadFileBytes(folder + "marker_completed.x", bytes));
    XMeshHierarchy marker;
    ASSERT_EQ(D3DXLoadMeshHierarchyFromXInMemory(bytes.data(), bytes.size(), device_.get(), &marker, nullptr), D3D_OK);
    const XFrame& pin = *marker.root->children[0]->children[0];
    ASSERT_EQ(pin.meshes[0].materials.size(), 2u);
    // The start values lie beyond the expected range on the opposite sides, so the first vertex
    // within it replaces both.
    float low = 1, high = -1;
    for (const MeshVertex& v : pin.meshes[0].mesh->Vertices()) {
        low = std::min(low, v.y);
        high = std::max(high, v.y);
    }
    EXPECT_GE(low, 0.0f);
    EXPECT_LE(high, 0.08f);
    ASSERT_EQ(marker.animationSets.size(), 1u);
    EXPECT_GT(marker.animationSets[0].length, 1000u);
}

} // namespace
