// Small valid resources for tests: 24-bit BMP images, text .x models and
// PCM WAV sounds, and a whole data.dat built from them that the game boots
// with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writers.h"

namespace harness {

// A data.dat of 163 entries, each entry's bytes given (missing ones empty).
std::vector<uint8_t> buildArchive(const std::vector<std::vector<uint8_t>>& entries);

// A 24-bit bottom-up BMP of w x h texels given as ARGB rows top to bottom
// (the alpha is dropped: BMP texels come back opaque).
std::vector<uint8_t> makeBmp(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);

using TestMaterial = databuild::XMaterialDef;

struct TestModel {
  std::vector<float> positions;      // x, y, z per vertex
  std::vector<uint32_t> indices;     // three per triangle
  std::vector<uint32_t> faceMaterial;  // per triangle
  std::vector<TestMaterial> materials;
};

// A text .x file of the model (one Mesh with its MeshMaterialList).
std::vector<uint8_t> makeTextModel(const TestModel& model);
// One triangle per material, the k-th at height k.
TestModel modelWithMaterials(const std::vector<TestMaterial>& materials);
// A material naming a texture file, or none for "".
TestMaterial materialNamed(const std::string& textureFile);

// The colour of the top-left texel of the image in the given entry of the
// minimal archive; no entry's colour is the colour key.
uint32_t testImageColor(int entry);

// The entries of a data.dat the whole start-up accepts: entry 0 a 3 x 2
// image (its second texel pure green), entries 1..103 2 x 2 images, entries
// 104..133 models with one textured and one plain material each (so model k
// takes texture entry 27 + k), entries 134..162 WAVs.
std::vector<std::vector<uint8_t>> minimalGameEntries();
std::vector<uint8_t> buildMinimalGameArchive();

}  // namespace harness
