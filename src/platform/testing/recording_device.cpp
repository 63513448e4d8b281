/*
 * Takes the place of a graphics device by writing down what it is asked to do. RecordingGraphics
 * owns the logs and the one RecordingDevice; the device keeps its current state and appends to the
 * owner's lists, so the records outlast it. Setters store state, and each logged draw copies the
 * texture, world matrix and switches beside its geometry, so a test sees what was in force at that
 * draw. Creation and present can be made to fail through the owner's fields.
 */
#include "platform/testing/recording_device.h"

namespace platform {

namespace {
int index(TransformKind kind) { return static_cast<int>(kind); }
}  // namespace

RecordingDevice::RecordingDevice(RecordingGraphics& owner, const DeviceSettings& s)
    : settings(s), owner_(owner) {
  for (Matrix& m : transforms) m = matrixIdentity();
}

void RecordingDevice::clear(uint32_t, float) { owner_.calls.push_back({CallKind::Clear, 0}); }
void RecordingDevice::beginScene() { owner_.calls.push_back({CallKind::BeginScene, 0}); }
void RecordingDevice::endScene() { owner_.calls.push_back({CallKind::EndScene, 0}); }

bool RecordingDevice::present() {
  // The request is cleared as it is read, so it loses just one present. The log entry holds 1 for
  // a lost present and 0 otherwise.
  bool lost = owner_.loseDeviceAtNextPresent;
  owner_.loseDeviceAtNextPresent = false;
  owner_.calls.push_back({CallKind::Present, lost ? 1u : 0u});
  return !lost;
}

void RecordingDevice::setViewport(const Viewport& v) {
  viewport = v;
  owner_.calls.push_back({CallKind::SetViewport, 0});
}

void RecordingDevice::setTransform(TransformKind kind, const Matrix& m) {
  transforms[index(kind)] = m;
  owner_.calls.push_back({CallKind::SetTransform, static_cast<uint32_t>(kind)});
}

Matrix RecordingDevice::getTransform(TransformKind kind) const { return transforms[index(kind)]; }

void RecordingDevice::setRenderState(RenderState state, bool on) {
  switch (state) {
    case RenderState::AlphaBlend: alphaBlend = on; break;
    case RenderState::DepthTest: depthTest = on; break;
    case RenderState::Lighting: lighting = on; break;
  }
  owner_.calls.push_back({CallKind::SetRenderState, static_cast<uint32_t>(state)});
}

void RecordingDevice::setMaterial(const Material& m) {
  material = m;
  owner_.calls.push_back({CallKind::SetMaterial, 0});
}

void RecordingDevice::setTexture(TextureHandle t) {
  texture = t;
  owner_.calls.push_back({CallKind::SetTexture, t});
}

TextureHandle RecordingDevice::createTexture(const Image& image) {
  // Counted before the checks, so refused attempts use up a number as well: with
  // failTextureCreation at 2, the third attempt fails.
  int n = owner_.textureCreations++;
  TextureHandle h = 0;
  // An image with an empty side or the wrong number of pixels is refused too: 4 x 2 needs exactly
  // 8.
  bool refused = owner_.failTextures || n == owner_.failTextureCreation || image.width == 0 ||
                 image.height == 0 ||
                 image.pixels.size() != uint64_t{image.width} * image.height;
  if (!refused) {
    // Textures and meshes draw on the same counter, so their handles do not overlap.
    h = owner_.nextHandle_++;
    RecordedTexture t{h, image.width, image.height, image.pixels.empty() ? 0u : image.pixels[0], {},
                      false};
    // Larger images keep just their size and first pixel.
    if (image.width <= 64 && image.height <= 64) t.pixels = image.pixels;
    owner_.textures.push_back(std::move(t));
  }
  owner_.calls.push_back({CallKind::CreateTexture, h});
  return h;
}

void RecordingDevice::releaseTexture(TextureHandle t) {
  // The record stays in the list, marked, so texture() still finds it after release.
  for (RecordedTexture& r : owner_.textures)
    if (r.handle == t) r.released = true;
  owner_.calls.push_back({CallKind::ReleaseTexture, t});
}

MeshHandle RecordingDevice::createMesh(const MeshGeometry& geometry) {
  MeshHandle h = 0;
  if (!owner_.failMeshes) {
    h = owner_.nextHandle_++;
    owner_.meshes.push_back({h, geometry, false});
  }
  owner_.calls.push_back({CallKind::CreateMesh, h});
  return h;
}

void RecordingDevice::releaseMesh(MeshHandle m) {
  for (RecordedMesh& r : owner_.meshes)
    if (r.handle == m) r.released = true;
  owner_.calls.push_back({CallKind::ReleaseMesh, m});
}

// Made in place at the end of the log: a field frame records some thousand.
RecordedDraw& RecordingDevice::drawRecord(DrawKind kind) {
  RecordedDraw& d = owner_.draws.emplace_back();
  d.kind = kind;
  d.texture = texture;
  d.worldMatrix = transforms[index(TransformKind::World)];
  d.alphaBlend = alphaBlend;
  d.depthTest = depthTest;
  d.lighting = lighting;
  return d;
}

void RecordingDevice::drawScreenFan(const ScreenVertex v[4]) {
  // With logDraws off a draw leaves no trace, neither in draws nor in calls.
  if (!owner_.logDraws) return;
  RecordedDraw& d = drawRecord(DrawKind::Screen);
  for (int i = 0; i < 4; ++i) d.screen[i] = v[i];
  owner_.calls.push_back({CallKind::DrawScreen, texture});
}

void RecordingDevice::drawWorldFan(const WorldVertex v[4]) {
  if (!owner_.logDraws) return;
  RecordedDraw& d = drawRecord(DrawKind::World);
  for (int i = 0; i < 4; ++i) d.world[i] = v[i];
  owner_.calls.push_back({CallKind::DrawWorld, texture});
}

void RecordingDevice::drawMeshSubset(MeshHandle mesh, uint32_t subset) {
  if (!owner_.logDraws) return;
  RecordedDraw& d = drawRecord(DrawKind::Mesh);
  d.mesh = mesh;
  d.subset = subset;
  owner_.calls.push_back({CallKind::DrawMesh, mesh});
}

RecordingGraphics::~RecordingGraphics() { delete device_; }

GraphicsDevice* RecordingGraphics::createDevice(const DeviceSettings& settings) {
  deviceRequests.push_back(settings);
  // One device at a time: a request while one exists fails just like a planned failure. Each
  // failed request uses up one of deviceCreationsToFail while any are left, so 2 makes the next
  // two requests fail.
  if (deviceCreationsToFail > 0 || device_) {
    if (deviceCreationsToFail > 0) --deviceCreationsToFail;
    calls.push_back({CallKind::CreateDevice, 0});
    return nullptr;
  }
  device_ = new RecordingDevice(*this, settings);
  calls.push_back({CallKind::CreateDevice, 1});
  return device_;
}

void RecordingGraphics::destroyDevice(GraphicsDevice* device) {
  // Only the current device is deleted; null or another pointer is just logged.
  if (device && device == device_) {
    delete device_;
    device_ = nullptr;
  }
  calls.push_back({CallKind::DestroyDevice, 0});
}

// Textures, meshes and the creation count stay, so handles can still be looked up and
// failTextureCreation goes on counting across a cleared log.
void RecordingGraphics::clearLog() {
  calls.clear();
  deviceRequests.clear();
  draws.clear();
}

std::vector<RecordedCall> RecordingGraphics::callsOf(CallKind kind) const {
  std::vector<RecordedCall> out;
  for (const RecordedCall& c : calls)
    if (c.kind == kind) out.push_back(c);
  return out;
}

const RecordedTexture* RecordingGraphics::texture(TextureHandle handle) const {
  for (const RecordedTexture& t : textures)
    if (t.handle == handle) return &t;
  return nullptr;
}

const RecordedMesh* RecordingGraphics::mesh(MeshHandle handle) const {
  for (const RecordedMesh& m : meshes)
    if (m.handle == handle) return &m;
  return nullptr;
}

}  // namespace platform
