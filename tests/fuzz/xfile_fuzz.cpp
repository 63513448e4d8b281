// Fuzz target for the .x model loader: any input either fails with a reason
// or gives a model whose indices are all in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/xfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::XModel model;
  std::string err;
  if (!platform::loadXModel(data, size, model, &err)) {
    if (err.empty()) std::abort();
    return 0;
  }
  const platform::MeshGeometry& g = model.mesh;
  const size_t n = g.vertexCount();
  if (g.indices.size() % 3 != 0 || g.faceMaterial.size() != g.triangleCount()) std::abort();
  if ((!g.normals.empty() && g.normals.size() != n * 3) || (!g.texCoords.empty() && g.texCoords.size() != n * 2) ||
      (!g.colors.empty() && g.colors.size() != n))
    std::abort();
  for (uint32_t i : g.indices)
    if (i >= n) std::abort();
  for (uint32_t m : g.faceMaterial)
    if (m >= model.materials.size()) std::abort();
  return 0;
}
