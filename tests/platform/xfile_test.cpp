// The .x model loader: real files written by other tools (checked against
// Assimp), small models written here in every file form, and malformed input.
#include "platform/xfile.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>

#include "harness/harness.h"

namespace {

using platform::loadXModel;
using platform::XModel;

// Feeds .x bytes to loadXModel and checks the merged mesh, the materials and the error text.
// Fixture models are reduced to sets of rounded corners, so they can be compared with Assimp's
// scene whatever order the vertices are in; models written here are compared with exact arrays.
// One model exists as text and as binary tokens, and mszip can wrap either, so all the forms are
// held to one reference and later damaged in chosen places for the malformed cases.
std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

bool load(const std::vector<uint8_t>& bytes, XModel& m, std::string* err = nullptr) {
  return loadXModel(bytes.data(), bytes.size(), m, err);
}

// Puts a 16-character text header and a newline before body. A failed load is recorded but m is
// still returned, since ASSERT cannot be used in a function that returns a value; the caller's own
// checks then run on whatever m holds.
XModel loadText(const std::string& body) {
  XModel m;
  std::string err;
  EXPECT_TRUE(load(bytesOf("xof 0303txt 0032\n" + body), m, &err)) << err;
  return m;
}

// --- comparison with Assimp -------------------------------------------------

using Pos = std::array<long long, 3>;
using Tri = std::array<Pos, 3>;

// Thousandths as whole numbers: 0.12345 becomes 123. Small float differences between the two
// loaders mostly vanish, -0 and 0 become equal, and the keys can be ordered in sets.
Pos key(float x, float y, float z) {
  return {std::llround(x * 1000.0), std::llround(y * 1000.0), std::llround(z * 1000.0)};
}
// Rotated so that the smallest corner comes first; the winding is kept.
Tri canonical(Tri t) {
  // Rotation keeps the cyclic order: (c, a, b) becomes (a, b, c), but the reversed triangle (a, c,
  // b) stays different, so a flipped winding is still noticed.
  const auto first = std::min_element(t.begin(), t.end()) - t.begin();
  std::rotate(t.begin(), t.begin() + first, t.end());
  return t;
}

// Per vertex: its position with its texture coordinates (v flipped back, as
// Assimp flips it) and its colour, as keys.
using Attr = std::array<long long, 9>;

// Triangles are a multiset, so a face that appears twice has to appear twice on both sides. The
// others are plain sets, because the loaders may duplicate vertices differently.
struct Shape {
  std::multiset<Tri> triangles;
  std::set<Pos> positions;
  std::set<Attr> uv, colour;  // empty when the model has none
};

// Texture coordinates leave c and d at 0 and colours fill all four. The last two places are always
// 0.
Attr attr(const Pos& p, float a, float b, float c = 0, float d = 0) {
  return {p[0], p[1], p[2], std::llround(a * 1000.0), std::llround(b * 1000.0), std::llround(c * 1000.0),
          std::llround(d * 1000.0), 0, 0};
}

// Positions come from every vertex, but texture coordinates and colours are gathered through the
// indices, so a vertex that no face uses adds only its position.
Shape shapeOf(const XModel& m) {
  Shape s;
  const auto& p = m.mesh.positions;
  for (size_t v = 0; v < m.mesh.vertexCount(); ++v) s.positions.insert(key(p[v * 3], p[v * 3 + 1], p[v * 3 + 2]));
  for (size_t t = 0; t < m.mesh.triangleCount(); ++t) {
    Tri tri;
    for (int c = 0; c < 3; ++c) {
      const size_t v = m.mesh.indices[t * 3 + static_cast<size_t>(c)];
      tri[static_cast<size_t>(c)] = key(p[v * 3], p[v * 3 + 1], p[v * 3 + 2]);
    }
    s.triangles.insert(canonical(tri));
  }
  for (uint32_t v : m.mesh.indices) {
    const Pos q = key(p[v * 3], p[v * 3 + 1], p[v * 3 + 2]);
    if (!m.mesh.texCoords.empty()) s.uv.insert(attr(q, m.mesh.texCoords[v * 2], m.mesh.texCoords[v * 2 + 1]));
    if (!m.mesh.colors.empty()) {
      const uint32_t c = m.mesh.colors[v];
      // Colours are packed as 0xAARRGGBB, so shifts 16, 8, 0 and 24 give red, green, blue and
      // alpha, the order Assimp's colours are read in. A byte of 0x80 becomes 0.50196 and so the
      // key 502.
      auto ch = [&](int shift) { return static_cast<float>((c >> shift) & 0xFF) / 255.0f; };
      s.colour.insert(attr(q, ch(16), ch(8), ch(0), ch(24)));
    }
  }
  return s;
}

// Takes a float channel through the same 8 bits the loader stores. 0.5 becomes 128 / 255, key 502;
// left as it was it would give 500 and never match.
float byte(float channel) { return std::round(std::clamp(channel, 0.0f, 1.0f) * 255.0f) / 255.0f; }

// Pools all meshes of the scene into one Shape. The node tree is not walked, so the scene has to
// be imported with its node transforms already applied to the vertices.
Shape shapeOf(const aiScene& scene) {
  Shape s;
  for (unsigned i = 0; i < scene.mNumMeshes; ++i) {
    const aiMesh& mesh = *scene.mMeshes[i];
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      const aiVector3D& q = mesh.mVertices[v];
      const Pos k = key(q.x, q.y, q.z);
      s.positions.insert(k);
      if (mesh.mTextureCoords[0]) {
        const aiVector3D& t = mesh.mTextureCoords[0][v];
        // Subtracting from 1 undoes Assimp's flip of v.
        s.uv.insert(attr(k, t.x, 1.0f - t.y));
      }
      if (mesh.mColors[0]) {
        const aiColor4D& c = mesh.mColors[0][v];
        s.colour.insert(attr(k, byte(c.r), byte(c.g), byte(c.b), byte(c.a)));
      }
    }
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      // Points and lines remain as faces with fewer corners after triangulation and have no
      // counterpart in the loader's triangles.
      if (face.mNumIndices != 3) continue;
      Tri tri;
      for (size_t c = 0; c < 3; ++c) {
        const aiVector3D& q = mesh.mVertices[face.mIndices[c]];
        tri[c] = key(q.x, q.y, q.z);
      }
      s.triangles.insert(canonical(tri));
    }
  }
  return s;
}

// Each fixture goes through both loaders, and the two results have to agree as Shapes.
TEST(XFileFixtures, AgreeWithAssimpOnPositionsAndFaces) {
  NV_REQUIRE_FIXTURES();
  for (const char* name : {"test_cube_text.x", "test.x", "kwxport_test_cubewithvcolors.x", "test_cube_binary.x",
                           "fromtruespace_bin32.x", "test_cube_compressed.x"}) {
    SCOPED_TRACE(name);
    const std::string path = harness::fixturesDir() + "/public/x/" + name;
    const std::vector<uint8_t> bytes = harness::readBytes(path);
    ASSERT_FALSE(bytes.empty());
    XModel ours;
    std::string err;
    ASSERT_TRUE(load(bytes, ours, &err)) << err;
    // Without this, a model that loaded empty would pass the checks on its materials with nothing
    // to check.
    ASSERT_GT(ours.mesh.triangleCount(), 0u);
    // One material index per triangle, not per polygon of the file, and each has to point into the
    // materials list.
    ASSERT_EQ(ours.mesh.faceMaterial.size(), ours.mesh.triangleCount());
    for (uint32_t fm : ours.mesh.faceMaterial) ASSERT_LT(fm, ours.materials.size());

    // The importer owns the scene it returns, so it has to live until both shapes have been built.
    Assimp::Importer importer;
    // Undo Assimp's change to right-handed coordinates so both are in the
    // file's own frame.
    const aiScene* scene = importer.ReadFile(path, aiProcess_PreTransformVertices | aiProcess_Triangulate |
                                                       aiProcess_MakeLeftHanded | aiProcess_FlipWindingOrder);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    const Shape a = shapeOf(ours), b = shapeOf(*scene);
    EXPECT_EQ(a.positions, b.positions);
    // The counts are compared first to give a short message; the sets are then compared as a plain
    // truth value, so a mismatch does not print every triangle.
    EXPECT_EQ(a.triangles.size(), b.triangles.size());
    EXPECT_TRUE(a.triangles == b.triangles);
    EXPECT_EQ(a.uv, b.uv);
    EXPECT_EQ(a.colour, b.colour);
  }
}

// Either outcome is accepted: a model whose indices all point at existing vertices, or a refusal
// with a message.
TEST(XFileFixtures, MalformedSkinWeightsDoNoHarm) {
  NV_REQUIRE_FIXTURES();
  // Never given to Assimp: it crashes on this file.
  const std::vector<uint8_t> bytes = harness::readBytes(harness::fixturesDir() + "/public/x/malformed_skinweights_oob.x");
  ASSERT_FALSE(bytes.empty());
  XModel m;
  std::string err;
  if (load(bytes, m, &err)) {
    for (uint32_t i : m.mesh.indices) EXPECT_LT(i, m.mesh.vertexCount());
  } else {
    EXPECT_FALSE(err.empty());
  }
}

// --- small models -------------------------------------------------------------

const char* kTriangle =
    "Mesh tri { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n";

// Points are row vectors with the translation in the last matrix row, so a point is multiplied by
// Inner and then by Outer. The other order would take (1,0,0) to 22 on x instead of 12.
TEST(XFileModels, FramesApplyInnerThenOuterAndMeshesMergeInFileOrder) {
  // Inner frame scales by 2, outer translates by 10 on x: (1,0,0) -> (12,0,0).
  const XModel m = loadText(
      "Frame Outer {\n"
      "  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }\n"
      "  Frame Inner {\n"
      "    FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1;; }\n"
      "    Mesh a { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n"
      "  }\n"
      "  Mesh b { 3; 0;0;0;, 1;0;0;, 0;0;1;; 1; 3;0,1,2;; }\n"
      "}\n"
      "Mesh c { 3; 5;5;5;, 6;5;5;, 5;6;5;; 1; 3;2,1,0;; }\n");
  const std::vector<float> positions = {10, 0, 0, 12, 0, 0, 10, 2, 0,  // a: scaled, then moved
                                        10, 0, 0, 11, 0, 0, 10, 0, 1,  // b: moved
                                        5,  5, 5, 6,  5, 5, 5,  6, 5};  // c: as written
  EXPECT_EQ(m.mesh.positions, positions);
  // Each mesh's indices are moved past the vertices before it. Mesh c starts at vertex 6, so its
  // 2,1,0 becomes 8,7,6 and keeps its reversed winding.
  EXPECT_EQ(m.mesh.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 8, 7, 6}));
  // Each mesh without a material list brings one default material.
  ASSERT_EQ(m.materials.size(), 3u);
  EXPECT_EQ(m.mesh.faceMaterial, (std::vector<uint32_t>{0, 1, 2}));
  for (const auto& mat : m.materials) {
    EXPECT_EQ(std::vector<float>(mat.diffuse, mat.diffuse + 4), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(mat.power, 0.0f);
    EXPECT_EQ(std::vector<float>(mat.specular, mat.specular + 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(std::vector<float>(mat.emissive, mat.emissive + 3), (std::vector<float>{0, 0, 0}));
    EXPECT_TRUE(mat.textureFile.empty());
  }
  EXPECT_TRUE(m.mesh.normals.empty());
  EXPECT_TRUE(m.mesh.texCoords.empty());
  EXPECT_TRUE(m.mesh.colors.empty());
}

// A polygon of n corners gives n - 2 triangles that all start at its first corner: three from the
// five-sided one and two from the four-sided one.
TEST(XFileModels, PolygonsAreTriangulatedAsFans) {
  const XModel m = loadText(
      "Mesh poly { 6; 0;0;0;, 1;0;0;, 2;1;0;, 1;2;0;, 0;2;0;, 9;9;9;;\n"
      "  2; 5;0,1,2,3,4;, 4;5,0,1,2;;\n"
      "  MeshMaterialList { 2; 2; 1, 0;; Material { 1;0;0;1;; 0;; 0;0;0;; 0;0;0;; } Material { 0;1;0;1;; 0;; 0;0;0;; 0;0;0;; } }\n"
      "}\n");
  EXPECT_EQ(m.mesh.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4, 5, 0, 1, 5, 1, 2}));
  // The file lists materials per polygon, 1 then 0, and each is repeated for every triangle of its
  // fan.
  EXPECT_EQ(m.mesh.faceMaterial, (std::vector<uint32_t>{1, 1, 1, 0, 0}));
}

// Also covers both comment styles and both spellings of the texture file name object.
TEST(XFileModels, MaterialsInlineAndByReferenceAppendInFileOrder) {
  const XModel m = loadText(
      "// a comment\n"
      "# another comment\n"
      "Material Red { 1.0;0.0;0.0;0.5;; 12.5; 0.1;0.2;0.3;; 0.4;0.5;0.6;; TextureFilename { \"red.png\"; } }\n"
      "Frame f {\n"
      "  Mesh a { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,3;;\n"
      "    MeshMaterialList { 2; 2; 1, 0;;\n"
      "      { Red }\n"
      "      Material Blue { 0;0;1;1;; 3; 0;0;0;; 0;0;1;; TextureFileName { \"blue.bmp\"; } }\n"
      "    }\n"
      "  }\n"
      "}\n"
      "Mesh b { 3; 0;0;0;, 1;0;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,1;;\n"
      "  MeshMaterialList { 1; 1; 0;; {Red} }\n"
      "}\n");
  // Mesh a's list adds Red and Blue, and mesh b's list adds Red again. The definition at the top
  // of the file adds no entry of its own; a reference copies it into the list that names it.
  ASSERT_EQ(m.materials.size(), 3u);
  const auto& red = m.materials[0];
  EXPECT_EQ(std::vector<float>(red.diffuse, red.diffuse + 4), (std::vector<float>{1, 0, 0, 0.5f}));
  EXPECT_EQ(red.power, 12.5f);
  EXPECT_EQ(std::vector<float>(red.specular, red.specular + 3), (std::vector<float>{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(std::vector<float>(red.emissive, red.emissive + 3), (std::vector<float>{0.4f, 0.5f, 0.6f}));
  EXPECT_EQ(red.textureFile, "red.png");
  EXPECT_EQ(m.materials[1].textureFile, "blue.bmp");
  EXPECT_EQ(m.materials[1].emissive[2], 1.0f);
  EXPECT_EQ(m.materials[2].textureFile, "red.png");
  // Mesh a's faces take 1 and 0; mesh b's single index covers both faces
  // and is rebased past a's two materials.
  EXPECT_EQ(m.mesh.faceMaterial, (std::vector<uint32_t>{1, 0, 2, 2}));
  // Mesh b's indices start at 4, after the four vertices of mesh a.
  EXPECT_EQ(m.mesh.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 5}));
}

// A vertex of the result is a pair of position and normal. The first normal a position meets keeps
// the original index, and each further pair is added at the end, once.
TEST(XFileModels, ACornerWithAnotherNormalGetsADuplicateVertex) {
  // Vertex 0 takes normal 0 in the first face; the second face gives it
  // normal 1 (a duplicate) and vertex 2 normal 1 (a second duplicate); the
  // third face repeats the pair (0, 1) and reuses the first duplicate.
  const XModel m = loadText(
      "Mesh quad { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;\n"
      "  3; 3;0,1,2;, 3;0,2,3;, 3;0,3,1;;\n"
      "  MeshNormals { 2; 0;0;1;, 0;0;-2;; 3; 3;0,0,0;, 3;1,1,1;, 3;1,1,0;; }\n"
      "  MeshTextureCoords { 4; 0.0;0.0;, 1.0;0.0;, 1.0;1.0;, 0.0;1.0;; }\n"
      "  MeshVertexColors { 2; 0;1.0;0.0;0.0;1.0;;, 2;0.0;0.0;1.0;0.5;;; }\n"
      "}\n");
  const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0,  // the file's four
                                        0, 0, 0, 1, 1, 0};                   // (0,n1) and (2,n1)
  EXPECT_EQ(m.mesh.positions, positions);
  // In the second face 0 and 2 become the duplicates 4 and 5. The third face takes 4 again for
  // corner 0, and its last corner, vertex 1 with normal 0, is unchanged.
  EXPECT_EQ(m.mesh.indices, (std::vector<uint32_t>{0, 1, 2, 4, 5, 3, 4, 3, 1}));
  // Normals are normalised; vertex 3 took normal 1 first.
  const std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, -1, 0, 0, -1};
  EXPECT_EQ(m.mesh.normals, normals);
  // Texture coordinates and colours follow the position.
  EXPECT_EQ(m.mesh.texCoords, (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1}));
  // The file colours only vertices 0 and 2; the ones it leaves out become opaque white. Alpha 0.5
  // is stored as 0x80.
  EXPECT_EQ(m.mesh.colors, (std::vector<uint32_t>{0xFFFF0000u, 0xFFFFFFFFu, 0x800000FFu, 0xFFFFFFFFu,
                                                   0xFFFF0000u, 0x800000FFu}));
}

TEST(XFileModels, VertexColoursAreClampedToARGB) {
  const XModel m = loadText(
      "Mesh c { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
      "  MeshVertexColors { 3; 0;0.5;0.25;1.0;0.0;;, 1;2.0;-1.0;0.0;1.0;;, 2;0.0;1.0;0.0;1.0;;; }\n"
      "}\n");
  // 0.5 * 255 is 127.5 and rounds to 0x80; 0.25 gives 0x40. 2.0 is held at 0xFF and -1.0 at 0
  // rather than wrapping round in the byte.
  EXPECT_EQ(m.mesh.colors, (std::vector<uint32_t>{0x008040FFu, 0xFFFF0000u, 0xFF00FF00u}));
}

// --- the binary and compressed forms --------------------------------------------

// Writes the binary token form.
struct BinWriter {
  std::vector<uint8_t> b;
  // Makes floats() write 8-byte values. It has to agree with the 0064 or 0032 in the header, since
  // the list itself does not record the width of its values.
  bool doubles = false;
  // Low byte first, as are the other numbers in this form. Bits above the low 16 are dropped.
  void u16(uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  // A token, the length and the characters, with no ending zero. Object types, object names and
  // references are all written this way.
  void name(const std::string& s) {
    u16(1);
    u32(static_cast<uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
  }
  // Unlike a name, a string is followed by a separator token.
  void string(const std::string& s) {
    u16(2);
    u32(static_cast<uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    u16(0x14);
  }
  void open() { u16(0x0a); }
  void close() { u16(0x0b); }
  // One token covers the whole list, and the count is of values, not bytes. There are no
  // separators between the values.
  void ints(const std::vector<uint32_t>& v) {
    u16(6);
    u32(static_cast<uint32_t>(v.size()));
    for (uint32_t x : v) u32(x);
  }
  void floats(const std::vector<double>& v) {
    u16(7);
    u32(static_cast<uint32_t>(v.size()));
    for (double x : v) {
      if (doubles) {
        // The bit pattern is copied and written with its low half first, which gives the 8 bytes
        // in little-endian order.
        uint64_t bits;
        std::memcpy(&bits, &x, 8);
        u32(static_cast<uint32_t>(bits));
        u32(static_cast<uint32_t>(bits >> 32));
      } else {
        // Narrowed from double, so 0.8 is stored as the nearest float, the same value the text
        // form is expected to give.
        const float f = static_cast<float>(x);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        u32(bits);
      }
    }
  }
  // Leaves the brace open: the caller writes the contents and has to call close() once for each
  // object.
  void object(const std::string& type, const std::string& objName = "") {
    name(type);
    if (!objName.empty()) name(objName);
    open();
  }
};

// One model in the text form and the same one in the binary form.
const char* kModelText =
    "template Dummy { <11111111-2222-3333-4444-555555555555> DWORD x; }\n"
    "Material Gold { 1;0.8;0;1;; 20; 1;1;1;; 0.2;0.1;0;; TextureFilename { \"gold.png\"; } }\n"
    "Frame root {\n"
    "  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,3,0,1;; }\n"
    "  Mesh m { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 1; 4;0,1,2,3;;\n"
    "    MeshNormals { 1; 0;0;-1;; 1; 4;0,0,0,0;; }\n"
    "    MeshTextureCoords { 4; 0;0;, 1;0;, 1;1;, 0;1;; }\n"
    "    MeshMaterialList { 1; 1; 0;; { Gold } }\n"
    "    AnimationSet skipped { Animation { { root } } }\n"
    "  }\n"
    "}\n";

// Writes the model of kModelText token by token; the two have to be changed together, or the
// comparison of the forms fails.
std::vector<uint8_t> modelBinary(bool doubles) {
  BinWriter w;
  w.doubles = doubles;
  const std::string head = doubles ? "xof 0303bin 0064" : "xof 0303bin 0032";
  // assign replaces the whole buffer, so the header has to be written before any token. It is 16
  // bytes, which puts the first token at offset 16.
  w.b.assign(head.begin(), head.end());
  w.u16(0x1f);  // template Dummy { <guid> DWORD x; }
  w.name("Dummy");
  w.open();
  w.u16(5);
  // The template's id is 16 raw bytes. They differ from the id in kModelText, which affects
  // nothing that is compared.
  for (int i = 0; i < 16; ++i) w.b.push_back(static_cast<uint8_t>(i));
  w.u16(0x29);
  w.name("x");
  w.u16(0x14);
  w.close();
  w.object("Material", "Gold");
  // Four values of diffuse, one of power, three of specular and three of emissive, eleven in one
  // list.
  w.floats({1, 0.8, 0, 1, 20, 1, 1, 1, 0.2, 0.1, 0});
  w.object("TextureFilename");
  w.string("gold.png");
  w.close();
  w.close();
  w.object("Frame", "root");
  w.object("FrameTransformMatrix");
  w.floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 3, 0, 1});
  w.close();
  w.object("Mesh", "m");
  w.ints({4});
  w.floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
  // One face, then its corner count 4, then the corners. The loader has to read these as a running
  // stream, whatever lists the values are split into.
  w.ints({1, 4, 0, 1, 2, 3});
  w.object("MeshNormals");
  w.ints({1});
  w.floats({0, 0, -1});
  w.ints({1, 4, 0, 0, 0, 0});
  w.close();
  w.object("MeshTextureCoords");
  w.ints({4});
  w.floats({0, 0, 1, 0, 1, 1, 0, 1});
  w.close();
  w.object("MeshMaterialList");
  w.ints({1, 1, 0});
  // A brace with no type before it, holding only a name, is a reference to the material Gold.
  w.open();
  w.name("Gold");
  w.close();
  w.close();
  // An object the loader has no use for, with a nested reference inside, placed within the mesh:
  // its braces have to be matched for the mesh to end in the right place.
  w.object("AnimationSet", "skipped");
  w.object("Animation");
  w.open();
  w.name("root");
  w.close();
  w.close();
  w.close();
  w.close();  // Mesh
  w.close();  // Frame
  return w.b;
}

// MSZIP: the size of the whole uncompressed file, then blocks of raw deflate
// data, each with the block before it as its dictionary.
std::vector<uint8_t> mszip(const std::vector<uint8_t>& file, size_t blockSize) {
  // The 16 header bytes stay uncompressed. Only the four format characters change, "txt " to
  // "tzip" or "bin " to "bzip"; the version and the float size are kept.
  std::vector<uint8_t> out(file.begin(), file.begin() + 16);
  out[8] = file[8] == 'b' ? 'b' : 't';
  std::memcpy(&out[9], "zip", 3);
  // The declared size counts the 16 header bytes as well as the data.
  const uint32_t total = static_cast<uint32_t>(file.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(total >> (8 * i)));
  // Compression starts after the header, and the last block may be shorter. Both sizes in a block
  // header are 16 bits, so blockSize has to stay below 65536.
  for (size_t at = 16; at < file.size(); at += blockSize) {
    const size_t n = std::min(blockSize, file.size() - at);
    z_stream zs{};
    // Negative window bits ask zlib for raw deflate data, with no zlib header or checksum, and a
    // 32 KB window.
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    if (at > 16) {
      // The dictionary is the plain text of the block just before, so 37 bytes when blocks are 37
      // long. It has to be set before deflate is called, and the reader needs the same bytes to
      // unpack the block.
      const size_t prev = std::min(blockSize, at - 16);
      deflateSetDictionary(&zs, &file[at - prev], static_cast<uInt>(prev));
    }
    // deflateBound leaves enough room for one call with Z_FINISH to complete the block.
    std::vector<uint8_t> buf(deflateBound(&zs, static_cast<uLong>(n)) + 16);
    zs.next_in = const_cast<Bytef*>(&file[at]);
    zs.avail_in = static_cast<uInt>(n);
    zs.next_out = buf.data();
    zs.avail_out = static_cast<uInt>(buf.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    const size_t c = buf.size() - zs.avail_out;
    deflateEnd(&zs);
    // The compressed size includes the two signature bytes "CK", hence the 2.
    const uint32_t csize = static_cast<uint32_t>(c + 2);
    // A block is its plain size, its compressed size, "CK" and then the deflate data.
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(csize));
    out.push_back(static_cast<uint8_t>(csize >> 8));
    out.push_back('C');
    out.push_back('K');
    out.insert(out.end(), buf.begin(), buf.begin() + static_cast<long>(c));
  }
  return out;
}

TEST(XFileForms, TextBinaryAndCompressedGiveTheSameModel) {
  // The reference is itself checked against written numbers first, so a mistake shared by every
  // form would still show. The frame moves y by 3, which turns y 0 and 1 into 3 and 4.
  const XModel ref = loadText(kModelText);
  ASSERT_EQ(ref.mesh.positions, (std::vector<float>{0, 3, 0, 1, 3, 0, 1, 4, 0, 0, 4, 0}));
  ASSERT_EQ(ref.mesh.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  ASSERT_EQ(ref.mesh.normals, (std::vector<float>{0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1}));
  ASSERT_EQ(ref.materials.size(), 1u);
  ASSERT_EQ(ref.materials[0].textureFile, "gold.png");

  // The header says 64-bit floats; in the text form this must make no difference to the values.
  const std::vector<uint8_t> text = bytesOf(std::string("xof 0302txt 0064\n") + kModelText);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } forms[] = {
      {"text 64", text},
      {"binary 32", modelBinary(false)},
      {"binary 64", modelBinary(true)},
      {"tzip one block", mszip(text, 32768)},
      {"tzip small blocks", mszip(text, 37)},
      {"bzip small blocks", mszip(modelBinary(false), 50)},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.name);
    XModel m;
    std::string err;
    ASSERT_TRUE(load(f.bytes, m, &err)) << err;
    EXPECT_EQ(m.mesh.positions, ref.mesh.positions);
    EXPECT_EQ(m.mesh.indices, ref.mesh.indices);
    EXPECT_EQ(m.mesh.normals, ref.mesh.normals);
    EXPECT_EQ(m.mesh.texCoords, ref.mesh.texCoords);
    EXPECT_EQ(m.mesh.faceMaterial, ref.mesh.faceMaterial);
    ASSERT_EQ(m.materials.size(), 1u);
    EXPECT_EQ(m.materials[0].textureFile, "gold.png");
    // Text, 32-bit and 64-bit values all have to end as the same float, so the comparison is
    // exact.
    EXPECT_EQ(m.materials[0].diffuse[1], 0.8f);
    EXPECT_EQ(m.materials[0].emissive[0], 0.2f);
  }
}

// --- malformed input -------------------------------------------------------------

std::vector<uint8_t> text(const std::string& body) { return bytesOf("xof 0303txt 0032\n" + body); }

std::vector<uint8_t> withBlockEdit(std::vector<uint8_t> z, size_t at, uint8_t value) {
  // at() throws when the offset lies outside the data, so a wrong offset in a case fails loudly
  // instead of writing past the end.
  z.at(at) = value;
  return z;
}

std::vector<uint8_t> withTotal(std::vector<uint8_t> z, uint32_t total) {
  // The declared size lies at bytes 16 to 19, low byte first. The blocks are left as they were, so
  // only the declaration is wrong.
  for (int i = 0; i < 4; ++i) z[16 + static_cast<size_t>(i)] = static_cast<uint8_t>(total >> (8 * i));
  return z;
}

std::vector<uint8_t> truncated(std::vector<uint8_t> v, size_t keep) {
  // keep must not exceed the size, or resize would add zeros instead of cutting.
  v.resize(keep);
  return v;
}

// The braces balance and there is a complete mesh inside, so the depth is the only thing to object
// to.
std::string deepFrames(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "Frame f {\n";
  s += kTriangle;
  for (int i = 0; i < depth; ++i) s += "}\n";
  return s;
}

TEST(XFileMalformed, IsRejectedWithAReason) {
  const std::vector<uint8_t> good = text(kModelText);
  // The first block has its plain size at 20, its compressed size at 22, "CK" at 24 and its data
  // from 26. So a cut at 18 falls in the declared size and a cut at 22 in the block header; 63 or
  // 65 at byte 20 is one off the real 64. 0xFF at 26 sets a block type that deflate reserves,
  // which inflate rejects.
  const std::vector<uint8_t> z = mszip(good, 64);  // first block header at 20
  // Byte 16 is the first token after the header, so overwriting it gives an unknown token at the
  // very start.
  const std::vector<uint8_t> bin = modelBinary(false);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "truncated header"},
      {"short header", bytesOf("xof 0303txt"), "truncated header"},
      {"bad magic", bytesOf("xog 0303txt 0032 Mesh{}"), "not a .x file"},
      {"bad format", bytesOf("xof 0303abc 0032 Mesh{}"), "unsupported format"},
      {"bad float size", bytesOf("xof 0303txt 0016 Mesh{}"), "float size"},
      {"no mesh", text("Material m { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }"), "no mesh"},
      {"face index out of range", text("Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }"), "face vertex index"},
      {"vertex count beyond the data", text("Mesh { 4000000000; 0;0;0;; }"), "count larger"},
      {"face count beyond the data", text("Mesh { 1; 0;0;0;; 99999999; 3;0,0,0;; }"), "count larger"},
      {"corner count beyond the data", text("Mesh { 1; 0;0;0;; 1; 99999999;0,0,0;; }"), "count larger"},
      {"integer too large", text("Mesh { 99999999999; }"), "out of range"},
      {"normal index out of range",
       text("Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; } }"),
       "normal index"},
      {"normal faces differ",
       text("Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,0;; } }"),
       "normal face count"},
      {"colour index out of range",
       text("Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshVertexColors { 1; 3;1;1;1;1;;; } }"),
       "colour index"},
      {"texture coordinates too few",
       text("Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshTextureCoords { 2; 0;0;, 1;1;; } }"),
       "texture coordinate count"},
      {"material index out of range",
       text("Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 1;; } }"), "material index"},
      {"material count huge",
       text("Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 4000000000; 1; 0;; } }"),
       "too many materials"},
      {"unknown material reference",
       text("Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; { Nowhere } } }"),
       "unknown material"},
      {"unterminated mesh", text("Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;"), "unterminated"},
      {"unterminated skipped object", text("AnimationSet { Animation { "), "unterminated"},
      {"unterminated string",
       text("Material m { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"abc; } }"), "unterminated string"},
      {"missing brace", text("Mesh 3; 0;0;0;;"), "expected '{'"},
      {"deep nesting", text(deepFrames(200)), "nested too deeply"},
      {"binary truncated", truncated(bin, bin.size() - 40), "unexpected end"},
      {"binary unknown token", [&] { auto b = bin; b[16] = 0x77; return b; }(), "unknown binary token"},
      {"binary list past the end",
       [] {
         BinWriter w;
         w.b = bytesOf("xof 0303bin 0032");
         w.object("Mesh");
         w.u16(7);
         // The list claims a million 4-byte values but only one follows. The claim has to be
         // checked against the bytes left before the values are read.
         w.u32(1000000);
         w.u32(0);
         return w.b;
       }(),
       "runs past"},
      {"mszip truncated size", truncated(z, 18), "truncated size"},
      {"mszip truncated block header", truncated(z, 22), "truncated block header"},
      {"mszip wrong signature", withBlockEdit(z, 24, 'X'), "signature"},
      {"mszip block past the end", truncated(z, z.size() - 1), "past the end"},
      {"mszip inflate error", withBlockEdit(withBlockEdit(z, 26, 0xFF), 27, 0xFF), "inflate"},
      {"mszip block larger than declared", withBlockEdit(z, 20, 63), "more than its declared size"},
      {"mszip block smaller than declared", withBlockEdit(z, 20, 65), "less than its declared size"},
      {"mszip output larger than declared", withTotal(z, static_cast<uint32_t>(good.size() - 1)),
       "larger than declared"},
      {"mszip output smaller than declared", withTotal(z, static_cast<uint32_t>(good.size() + 1)),
       "smaller than declared"},
      {"mszip declared size huge", withTotal(z, 0xFFFFFFF0u), "too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XModel m;
    // The two leftover materials make the last check mean something: a failed load has to empty
    // the output, not merely leave it alone.
    m.materials.resize(2);
    std::string err;
    EXPECT_FALSE(load(c.bytes, m, &err));
    // Only a part of the message is looked for, so it may carry more detail, but it has to name
    // the right cause.
    EXPECT_NE(err.find(c.reason), std::string::npos) << "error was: " << err;
    EXPECT_TRUE(m.mesh.positions.empty());
    EXPECT_TRUE(m.materials.empty());
  }
}

TEST(XFileMalformed, EveryTruncationOfTheModelIsHandled) {
  // Every prefix of each form either fails cleanly or loads a valid model.
  const std::vector<uint8_t> forms[] = {text(kModelText), modelBinary(false), mszip(text(kModelText), 64)};
  for (const auto& full : forms) {
    // Starts at an empty file and stops one byte short of the whole one, so cuts fall inside
    // headers, counts, names and compressed blocks alike.
    for (size_t n = 0; n < full.size(); ++n) {
      XModel m;
      std::string err;
      // Loading is allowed because some prefixes are still complete: a text model that lacks only
      // its last newline has every brace closed.
      if (load(truncated(full, n), m, &err)) {
        for (uint32_t i : m.mesh.indices) ASSERT_LT(i, m.mesh.vertexCount());
      } else {
        ASSERT_FALSE(err.empty());
      }
    }
  }
}

}  // namespace
