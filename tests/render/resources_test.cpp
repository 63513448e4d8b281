/*
 * Boots the game from a data.dat built by each test and checks the textures, meshes and shapes
 * that start-up puts in the global tables. Most loading tests take the minimal entry list, replace
 * entries by index and only then boot, since the boot is what reads them. The index decides the
 * use: 0 and 1 are the sheets, 2 onward the tiles, 27 to 103 the model textures, 104 onward the
 * models. The recording device keeps what it was given, so contents, releases and refused device
 * requests can be checked afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/archive.h"
#include "core/task_pool.h"
#include "render/device.h"
#include "render/resources.h"
#include "render_test_util.h"

using namespace platform;
using harness::materialNamed;
using harness::TestMaterial;

namespace {

// The entry a texture was made from, read back from its top-left texel; -1
// for none.
int entryOf(const harness::GameHarness& h, TextureHandle t) {
  const RecordedTexture* r = h.graphics.texture(t);
  if (!r) return -1;
  // Works because the test image of each entry has its own colour. A texture whose texel matches
  // none gives -2, which keeps wrong contents apart from a missing texture.
  for (int e = 0; e < 163; ++e)
    if (harness::testImageColor(e) == r->firstTexel) return e;
  return -2;
}

using Resources = BootedGame;

TEST_F(Resources, SheetsAndTilesComeFromTheirEntriesPaddedAndColourKeyed) {
  EXPECT_EQ(entryOf(h, g_uiAtlas), 0);
  EXPECT_EQ(entryOf(h, g_fontTexture), 1);
  for (int i = 0; i < TILE_TEXTURE_COUNT; ++i) EXPECT_EQ(entryOf(h, g_tileTextures[i]), 2 + i);
  // 3 x 2 grows to 4 x 2; the pure green texel and the new column are
  // transparent black, the rest keeps its place.
  const RecordedTexture* ui = h.graphics.texture(g_uiAtlas);
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->width, 4u);
  EXPECT_EQ(ui->height, 2u);
  uint32_t c = harness::testImageColor(0);
  // Rows of four: the first is c, the keyed texel, c, padding; the second is c, c, c, padding. The
  // height of 2 needs no padding.
  EXPECT_EQ(ui->pixels, (std::vector<uint32_t>{c, 0, c, 0, c, c, c, 0}));
}

TEST_F(Resources, ModelsKeepTheirMaterialsAndBounds) {
  for (int id = 0; id < MESH_COUNT; ++id) {
    const MeshRecord& m = g_meshes[id];
    ASSERT_NE(m.mesh, 0u) << id;
    ASSERT_EQ(m.materialCount, 2u);
    EXPECT_EQ(entryOf(h, m.textures[0]), 27 + id);
    EXPECT_EQ(m.textures[1], 0u);
  }
  // Counts texture entries taken, not materials: each model has two materials but only the first
  // names a texture.
  EXPECT_EQ(g_meshTextureCount, 30u);
}

TEST(ResourceLoading, MaterialsTakeTextureEntriesInFileOrder) {
  struct Case {
    const char* name;
    // Materials of models 0 and 1 ("" = no texture; the rest of the models
    // have none).
    std::vector<std::string> model0, model1;
    std::vector<int> want0, want1;  // texture entry per material, -1 for none
    uint32_t count;
  };
  // Texture entries 27 to 103 make 77, so 78 names are one too many: the material at index 76 gets
  // entry 103 and the one at 77 gets none.
  std::vector<std::string> many(78, "same.bmp");
  std::vector<int> manyWant;
  for (int k = 0; k < 77; ++k) manyWant.push_back(27 + k);
  manyWant.push_back(-1);
  // Entries are handed out by a running count across models, whatever the file name. In the second
  // case a.bmp takes 27, the unnamed material nothing, a.bmp again 28, and b.bmp of the next model
  // 29, which makes 3. In the third, model 0 uses up all 77, so b.bmp gets none and the count
  // stays at 77.
  const Case cases[] = {
      {"a model without textures takes no entry", {"", ""}, {"a.bmp"}, {-1, -1}, {27}, 1},
      {"one file named twice takes two entries", {"a.bmp", "", "a.bmp"}, {"b.bmp"}, {27, -1, 28},
       {29}, 3},
      {"past the last texture entry materials stay untextured", many, {"b.bmp", ""}, manyWant,
       {-1, -1}, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto entries = harness::minimalGameEntries();
    // Strips the textures from all models first, so that only models 0 and 1 add to the count.
    // Their own entries must be written after this loop, which would overwrite them.
    for (int id = 0; id < MESH_COUNT; ++id)
      entries[static_cast<size_t>(104 + id)] =
          harness::makeTextModel(harness::modelWithMaterials({TestMaterial{}}));
    auto materials = [](const std::vector<std::string>& names) {
      std::vector<TestMaterial> out;
      for (const std::string& n : names) out.push_back(materialNamed(n));
      return out;
    };
    entries[104] = harness::makeTextModel(harness::modelWithMaterials(materials(c.model0)));
    entries[105] = harness::makeTextModel(harness::modelWithMaterials(materials(c.model1)));
    harness::GameHarness h;
    ASSERT_EQ(bootWith(h, entries), 1);
    ASSERT_TRUE(h.window.messages.empty());
    const std::vector<int>* wants[2] = {&c.want0, &c.want1};
    for (int id = 0; id < 2; ++id) {
      // Has to stop the test on a mismatch, because the loop below indexes the textures by the
      // expected size.
      ASSERT_EQ(g_meshes[id].materialCount, wants[id]->size());
      for (size_t k = 0; k < wants[id]->size(); ++k)
        EXPECT_EQ(entryOf(h, g_meshes[id].textures[k]), (*wants[id])[k])
            << "model " << id << " material " << k;
    }
    EXPECT_EQ(g_meshTextureCount, c.count);
  }
}

TEST(ResourceLoading, ABadModelTextureStillUsesUpItsEntry) {
  auto entries = harness::minimalGameEntries();
  // Entry 27 belongs to the first model. Start-up goes on and leaves that material untextured, but
  // the count still advances: if it did not, model 1 would get 27 and every later model would be
  // off by one.
  entries[27] = {'n', 'o', 'p', 'e'};
  harness::GameHarness h;
  ASSERT_EQ(bootWith(h, entries), 1);
  EXPECT_TRUE(h.window.messages.empty());
  EXPECT_EQ(g_meshes[0].textures[0], 0u);
  EXPECT_EQ(entryOf(h, g_meshes[1].textures[0]), 28);
  EXPECT_EQ(g_meshTextureCount, 30u);
}

TEST(ResourceLoading, MaterialsCopyTheFileColours) {
  TestMaterial m = materialNamed("");
  // Alpha and the three colours are set apart from each other, and each other field gets its own
  // value, so a swapped field or channel would show.
  const float diffuse[4] = {0.25f, 0.5f, 0.75f, 0.5f};
  for (int i = 0; i < 4; ++i) m.diffuse[i] = diffuse[i];
  m.power = 12;
  m.specular[0] = 0.1f;
  m.emissive[1] = 0.9f;
  auto entries = harness::minimalGameEntries();
  entries[104] = harness::makeTextModel(harness::modelWithMaterials({m}));
  harness::GameHarness h;
  ASSERT_EQ(bootWith(h, entries), 1);
  ASSERT_EQ(g_meshes[0].materialCount, 1u);
  const Material& got = g_meshes[0].materials[0];
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(got.diffuse[i], diffuse[i]);
    // Ambient stays 0 and is not filled from the diffuse colour.
    EXPECT_EQ(got.ambient[i], 0.0f);
  }
  EXPECT_FLOAT_EQ(got.power, 12);
  EXPECT_FLOAT_EQ(got.specular[0], 0.1f);
  EXPECT_FLOAT_EQ(got.emissive[1], 0.9f);
  EXPECT_EQ(got.emissive[0], 0.0f);
}

TEST(ResourceLoading, BoundsComeFromTheVertexList) {
  harness::TestModel m;
  // Five vertices as x, y, z triples. The indices use only the first four, yet the fifth sets the
  // lower corner of the box, giving sizes 2 + 1 = 3, 4 + 1 = 5 and 6 + 1 = 7.
  m.positions = {0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 6, -1, -1, -1};
  m.indices = {0, 1, 2, 0, 2, 3};
  m.faceMaterial = {0, 0};
  m.materials = {TestMaterial{}};
  auto entries = harness::minimalGameEntries();
  entries[104 + 3] = harness::makeTextModel(m);
  harness::GameHarness h;
  ASSERT_EQ(bootWith(h, entries), 1);
  const MeshRecord& r = g_meshes[3];
  EXPECT_EQ(r.boxMin[0], -1.0f);
  EXPECT_EQ(r.boxMin[2], -1.0f);
  EXPECT_EQ(r.boxMax[1], 4.0f);
  EXPECT_EQ(r.width, 3.0f);
  EXPECT_EQ(r.height, 5.0f);
  EXPECT_EQ(r.depth, 7.0f);
  // About the mean (0.2, 0.6, 1.0), not the box centre: the farthest vertex
  // is (0, 0, 6).
  EXPECT_NEAR(r.radius, std::sqrt(0.04f + 0.36f + 25.0f), 1e-5f);
  // The vertex list reaches the device as it is in the file (an unused
  // vertex counts too).
  const RecordedMesh* mesh = h.graphics.mesh(r.mesh);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->geometry.vertexCount(), 5u);
}

TEST_F(Resources, ShapesHaveTheirVertexCountsColoursAndBounds) {
  // The two spheres have rings of vertices plus one at each pole: 7 rings of 8 and 2 poles make 58
  // vertices and 112 triangles. The third shape is a closed 32 by 32 grid without poles, a torus
  // whose outer radius is 1.6 and whose half thickness along z is 0.2.
  struct Case {
    size_t vertices, triangles;
    uint32_t colour;
    float radius, boxX, boxZ;
  } cases[] = {
      {8 * 7 + 2, 2 * 8 * 7, 0xFFFFFF00, 0.4f, 0.4f, 0.4f},
      {16 * 15 + 2, 2 * 16 * 15, 0xFFFF0000, 3.4f, 3.4f, 3.4f},
      {32 * 32, 2 * 32 * 32, 0xFFFFFF00, 1.6f, 1.6f, 0.2f},
  };
  for (int i = 0; i < SHAPE_COUNT; ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    const MeshRecord& s = g_shapes[i];
    EXPECT_EQ(s.materialCount, 0u);
    const RecordedMesh* m = h.graphics.mesh(s.mesh);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->geometry.vertexCount(), c.vertices);
    EXPECT_EQ(m->geometry.triangleCount(), c.triangles);
    // Shapes carry only positions and colours, so their look comes from the vertex colour.
    EXPECT_TRUE(m->geometry.normals.empty());
    EXPECT_TRUE(m->geometry.texCoords.empty());
    ASSERT_EQ(m->geometry.colors.size(), c.vertices);
    for (uint32_t col : m->geometry.colors) ASSERT_EQ(col, c.colour);
    // An index at or past the vertex count would read outside the vertex list; ASSERT stops at the
    // first one instead of reporting hundreds.
    for (uint32_t idx : m->geometry.indices) ASSERT_LT(idx, c.vertices);
    EXPECT_NEAR(s.radius, c.radius, 1e-4f);
    EXPECT_NEAR(s.boxMax[0], c.boxX, 1e-4f);
    EXPECT_NEAR(s.boxMin[0], -c.boxX, 1e-4f);
    EXPECT_NEAR(s.boxMax[2], c.boxZ, 1e-4f);
    EXPECT_NEAR(s.depth, 2 * c.boxZ, 1e-4f);
  }
  // Sphere poles lie on the z axis, first and last.
  const RecordedMesh* small = h.graphics.mesh(g_shapes[0].mesh);
  expectNear({small->geometry.positions[0], small->geometry.positions[1],
              small->geometry.positions[2]},
             {0, 0, 0.4f});
  // Positions are a flat list of three floats per vertex, so the last vertex starts three from the
  // end: 58 * 3 - 3 = 171.
  size_t last = small->geometry.positions.size() - 3;
  expectNear({small->geometry.positions[last], small->geometry.positions[last + 1],
              small->geometry.positions[last + 2]},
             {0, 0, -0.4f});
}

TEST(ResourceLoading, ABrokenResourceFailsStartUpWithTheGraphicsMessage) {
  // An entry of -1 leaves the archive intact. Two refused devices are needed for the last case,
  // because start-up tries a second time after the first refusal.
  struct Case {
    const char* name;
    int entry;  // replaced by bytes that are no image and no model
    int failDevices;
  } cases[] = {
      {"a model entry that is not a model", 104 + 5, 0},
      {"the interface sheet", 0, 0},
      {"a tile", 2 + 24, 0},
      {"no device at either refresh rate", -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto entries = harness::minimalGameEntries();
    if (c.entry >= 0) entries[static_cast<size_t>(c.entry)] = {'n', 'o', 't', ' ', 'a', 'n', 'y'};
    harness::GameHarness h;
    h.graphics.deviceCreationsToFail = c.failDevices;
    // The return value is not checked here; expectFailedStart judges the outcome.
    bootWith(h, entries);
    harness::expectFailedStart(h, "direct graphics error", "");
    // Everything made before the failure was released again.
    EXPECT_EQ(g_device, nullptr);
    EXPECT_EQ(h.graphics.device(), nullptr);
    // The recorder keeps released objects in its lists, so each one made before the failure can
    // still be inspected.
    for (const RecordedTexture& t : h.graphics.textures) EXPECT_TRUE(t.released);
    for (const RecordedMesh& m : h.graphics.meshes) EXPECT_TRUE(m.released);
  }
}

TEST(ResourceLoading, ADeviceRefusedAtSixtyHertzIsMadeAtTheDefaultRate) {
  harness::GameHarness h;
  h.graphics.deviceCreationsToFail = 1;
  ASSERT_EQ(bootWith(h, harness::minimalGameEntries()), 1);
  EXPECT_TRUE(h.window.messages.empty());
  // Refused requests are logged as well, so one failure leaves two entries: the 60 Hz attempt and
  // the retry with rate 0, which asks for the default.
  ASSERT_EQ(h.graphics.deviceRequests.size(), 2u);
  EXPECT_EQ(h.graphics.deviceRequests[0].refreshRate, 60);
  EXPECT_EQ(h.graphics.deviceRequests[1].refreshRate, 0);
  // The retry gives up only the rate and still asks for a window, vsync and a 24-bit depth buffer.
  EXPECT_TRUE(h.graphics.deviceRequests[1].windowed);
  EXPECT_TRUE(h.graphics.deviceRequests[1].vsync);
  EXPECT_TRUE(h.graphics.deviceRequests[1].depth24);
}

}  // namespace
