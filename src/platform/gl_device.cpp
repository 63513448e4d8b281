#include "platform/gl_device.h"

#include <SDL.h>

#include <GL/glcorearb.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/sdl_window.h"

namespace platform {

namespace {

// Entry points are taken from the context through SDL, so the same code works
// on GLX, EGL and whatever SDL picks.
#define NV_GL_FUNCTIONS(X)                                        \
  X(PFNGLGETSTRINGPROC, GetString)                                \
  X(PFNGLGETERRORPROC, GetError)                                  \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                            \
  X(PFNGLVIEWPORTPROC, Viewport)                                  \
  X(PFNGLDEPTHRANGEPROC, DepthRange)                              \
  X(PFNGLCLEARCOLORPROC, ClearColor)                              \
  X(PFNGLCLEARDEPTHPROC, ClearDepth)                              \
  X(PFNGLCLEARPROC, Clear)                                        \
  X(PFNGLENABLEPROC, Enable)                                      \
  X(PFNGLDISABLEPROC, Disable)                                    \
  X(PFNGLBLENDFUNCPROC, BlendFunc)                                \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                                \
  X(PFNGLDEPTHMASKPROC, DepthMask)                                \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                            \
  X(PFNGLREADPIXELSPROC, ReadPixels)                              \
  X(PFNGLGENTEXTURESPROC, GenTextures)                            \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                      \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                            \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                        \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                              \
  X(PFNGLTEXIMAGE3DPROC, TexImage3D)                              \
  X(PFNGLTEXSUBIMAGE3DPROC, TexSubImage3D)                        \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                        \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                              \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                        \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                              \
  X(PFNGLBUFFERDATAPROC, BufferData)                              \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                        \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                    \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)              \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                    \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)            \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)    \
  X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                      \
  X(PFNGLVERTEXATTRIB2FPROC, VertexAttrib2f)                      \
  X(PFNGLVERTEXATTRIB3FPROC, VertexAttrib3f)                      \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                              \
  X(PFNGLDRAWELEMENTSPROC, DrawElements)                          \
  X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex)      \
  X(PFNGLCREATESHADERPROC, CreateShader)                          \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                          \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                        \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                            \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                  \
  X(PFNGLDELETESHADERPROC, DeleteShader)                          \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                        \
  X(PFNGLATTACHSHADERPROC, AttachShader)                          \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)              \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                            \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                          \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                        \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                              \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)              \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                                \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv)                              \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                  \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                    \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)              \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                    \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)    \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)      \
  X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, GetFramebufferAttachmentParameteriv) \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                  \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)            \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                  \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)            \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)

struct GlFunctions {
#define NV_GL_MEMBER(type, name) type name = nullptr;
  NV_GL_FUNCTIONS(NV_GL_MEMBER)
#undef NV_GL_MEMBER
};

GlFunctions gl;

bool loadGlFunctions() {
  bool ok = true;
#define NV_GL_LOAD(type, name)                                                     \
  gl.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));            \
  if (!gl.name) {                                                                  \
    std::fprintf(stderr, "OpenGL function gl%s is missing\n", #name);              \
    ok = false;                                                                    \
  }
  NV_GL_FUNCTIONS(NV_GL_LOAD)
#undef NV_GL_LOAD
  return ok;
}

// Attribute slots of the one program.
constexpr GLuint ATTR_POSITION = 0;
constexpr GLuint ATTR_COLOR = 1;
constexpr GLuint ATTR_TEXCOORD = 2;
constexpr GLuint ATTR_LAYER = 3;  // the layer of a texture kept in an array texture
constexpr GLuint ATTR_SUBSET = 4;  // meshes: the subset a vertex belongs to

// What the fragment shader samples.
constexpr GLint SAMPLE_NONE = 0;   // white
constexpr GLint SAMPLE_PLAIN = 1;  // uTexture, a texture of its own
constexpr GLint SAMPLE_LAYER = 2;  // uLayers at the vertex's layer

// Drawing modes of the program.
constexpr GLint MODE_SCREEN = 0;     // pre-transformed pixels, never lit
constexpr GLint MODE_WORLD = 1;      // world * view * projection, vertex colour
constexpr GLint MODE_WORLD_LIT = 2;  // as above, lit by no lights: emissive colour
constexpr GLint MODE_MESH_LIT = 3;   // lit mesh subsets, each with its material's emissive colour

// Consecutive subsets of one mesh drawn under the same state go out as one
// draw of at most this many, their colours in a uniform array.
constexpr size_t MESH_BATCH_SUBSETS = 64;

// One vertex shader per drawing mode (MODE is defined ahead of it).
const char* const VERTEX_SHADER = R"(
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTexCoord;
layout(location = 3) in vec3 aLayer;  // layer, and the texture's share of it across and down
layout(location = 4) in float aSubset;  // meshes: the vertex's subset
uniform int uSubsetBase;  // the first subset of the mesh batch drawn
uniform vec4 uSubsetColor[MESH_BATCH_SUBSETS];  // its subsets' emissive colours and alphas
uniform mat4 uWorldViewProj;
uniform vec4 uViewport;   // x, y, width, height in pixels, origin top left
uniform vec4 uDepthMap;   // screen depth to GL's -1..1: scale, offset
uniform vec4 uEmissive;
out vec4 vColor;
out vec2 vTexCoord;
flat out vec3 vLayer;
void main() {
#if MODE == 0
  // Screen vertices come with pixel centres on whole numbers; GL has them
  // at +0.5, so shift back by half a pixel.
  float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;
  vec2 p = aPosition.xy + vec2(0.5) - uViewport.xy;
  vec2 ndc = vec2(p.x / uViewport.z * 2.0 - 1.0, 1.0 - p.y / uViewport.w * 2.0);
  float z = aPosition.z * uDepthMap.x + uDepthMap.y;
  gl_Position = vec4(ndc * w, z * w, w);
  vColor = aColor;
#else
  // Row-vector matrices arrive transposed, which is what column-vector
  // GLSL wants; clip depth 0..w becomes GL's -w..w.
  vec4 c = uWorldViewProj * vec4(aPosition.xyz, 1.0);
  gl_Position = vec4(c.x, c.y, 2.0 * c.z - c.w, c.w);
#if MODE == 3
  vec4 s = uSubsetColor[int(aSubset) - uSubsetBase];
  vColor = vec4(clamp(s.rgb, 0.0, 1.0), aColor.a * s.a);
#elif MODE == 2
  vColor = vec4(clamp(uEmissive.rgb, 0.0, 1.0), aColor.a);
#else
  vColor = aColor;
#endif
#endif
  vTexCoord = aTexCoord;
  vLayer = aLayer;
}
)";

// One fragment shader per kind of sampling (SAMPLE is defined ahead of it),
// so that no fragment pays for a texture it does not read.
const char* const FRAGMENT_SHADER = R"(
in vec4 vColor;
in vec2 vTexCoord;
flat in vec3 vLayer;
uniform sampler2D uTexture;
uniform sampler2DArray uLayers;
out vec4 oColor;
void main() {
#if SAMPLE == 1
  oColor = texture(uTexture, vTexCoord) * vColor;
#elif SAMPLE == 2
  oColor = texture(uLayers, vec3(vTexCoord * vLayer.yz, vLayer.x)) * vColor;
#else
  oColor = vColor;
#endif
}
)";

// A shader's compile or a program's link status; a failure prints its log.
template <class GetStatus, class GetLog>
bool statusOk(GLuint object, GLenum status, GetStatus getStatus, GetLog getLog, const char* what) {
  GLint ok = GL_FALSE;
  getStatus(object, status, &ok);
  if (ok == GL_TRUE) return true;
  char log[1024] = {};
  getLog(object, sizeof log, nullptr, log);
  std::fprintf(stderr, "shader %s failed: %s\n", what, log);
  return false;
}

GLuint compileShader(GLenum kind, const char* prelude, const char* source) {
  GLuint shader = gl.CreateShader(kind);
  char limits[64];
  std::snprintf(limits, sizeof limits, "#define MESH_BATCH_SUBSETS %zu\n", MESH_BATCH_SUBSETS);
  const char* parts[] = {"#version 330 core\n", limits, prelude, source};
  gl.ShaderSource(shader, 4, parts, nullptr);
  gl.CompileShader(shader);
  if (statusOk(shader, GL_COMPILE_STATUS, gl.GetShaderiv, gl.GetShaderInfoLog, "compile")) return shader;
  gl.DeleteShader(shader);
  return 0;
}

GLuint linkProgram(GLuint vs, GLuint fs) {
  GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vs);
  gl.AttachShader(program, fs);
  gl.LinkProgram(program);
  if (statusOk(program, GL_LINK_STATUS, gl.GetProgramiv, gl.GetProgramInfoLog, "link")) return program;
  gl.DeleteProgram(program);
  return 0;
}

void* offsetPointer(size_t bytes) { return reinterpret_cast<void*>(bytes); }

// Triangles of one subset: a run of the mesh's index buffer.
struct SubsetRange {
  uint32_t subset;
  size_t first;  // index of the first index
  size_t count;  // indices
};

struct GlMesh {
  GLuint vao = 0;
  GLuint buffers[5] = {};  // positions, colours, texture coordinates, subsets, indices
  bool hasColors = false;
  bool hasTexCoords = false;
  std::vector<SubsetRange> subsets;
};

// Fans are drawn as two triangles each, (0, 1, 2) and (0, 2, 3) as a fan of
// four makes them, from one index buffer shared by every batch.
constexpr size_t BATCH_QUADS_MAX = 4096;
static_assert(BATCH_QUADS_MAX * 4 <= 65536, "quad indices are 16-bit");
// The streaming vertex buffer of each kind of fan; written front to back
// and renewed when full.
constexpr size_t STREAM_BYTES = size_t{1} << 20;

// The game's vertices with the layer of their texture, as streamed.
struct LayerCoords {
  float layer = 0.0f;
  float scaleU = 1.0f, scaleV = 1.0f;  // the texture's share of the layer
  bool operator==(const LayerCoords&) const = default;
};
struct StreamScreenVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
  float u, v;
  LayerCoords layer;
};
struct StreamWorldVertex {
  float x, y, z;
  uint32_t diffuse;
  float u, v;
  LayerCoords layer;
};

// Texels are 0xAARRGGBB words. Where those lie in memory as B, G, R, A, they
// go up as R, G, B, A bytes, which the driver keeps as they are, and the
// texture's swizzle puts red and blue back in their places as it samples;
// asked for as BGRA, a software renderer converts every texel on upload.
// Elsewhere they go up as BGRA in the reversed packed order.
constexpr bool TEXELS_SWAPPED = std::endian::native == std::endian::little;
constexpr GLenum TEXEL_FORMAT = TEXELS_SWAPPED ? GL_RGBA : GL_BGRA;
constexpr GLenum TEXEL_TYPE = TEXELS_SWAPPED ? GL_UNSIGNED_BYTE : GL_UNSIGNED_INT_8_8_8_8_REV;

// Textures of a few sizes share array textures, one layer each, so that
// fans with different ones still go out as one draw (the field's and the
// arena's tiles, which alternate between tops and walls cell by cell). A texture smaller than its layer fills it with copies of
// itself side by side, and its coordinates are scaled by its share of the
// layer (a power of two, so exactly): with point sampling and wrap
// addressing, texel (floor(u/2 * 2w) mod 2w) of two copies is the copy of
// texel (floor(u * w) mod w), so every coordinate samples what it did.
struct LayerShape {
  uint32_t width, height, layers;
};
constexpr LayerShape LAYER_SHAPES[] = {
    {32, 64, 64},  // tiles
};
constexpr size_t LAYER_POOL_COUNT = sizeof LAYER_SHAPES / sizeof LAYER_SHAPES[0];
// A texture takes a layer that holds at most this many copies of it.
constexpr uint32_t LAYER_COPIES_MAX = 4;

bool isPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

struct LayerPool {
  GLuint name = 0;  // made at its first texture
  std::vector<bool> used;
};

// A texture as the device holds it: a GL texture of its own, or a layer of
// a pool's array texture.
struct GlTexture {
  GLuint name = 0;  // 0 once released
  int pool = -1;    // -1: a texture of its own
  uint32_t layer = 0;
  uint32_t width = 0, height = 0;
};

// What a draw samples.
struct TextureRef {
  GLuint name = 0;
  GLint sample = SAMPLE_NONE;
  LayerCoords layer;
};

// What a run of fans, or of one mesh's subsets, shares so that they go out as
// one draw: the kind of vertex, the texture, the blend and depth switches
// and, in the world, the lighting switch, the transforms and, for lit fans,
// the material they were drawn under (a mesh batch keeps each subset's).
enum class FanKind : uint8_t { None, Screen, World, Mesh };
struct BatchKey {
  FanKind kind = FanKind::None;
  GLuint texture = 0;
  GLint sample = SAMPLE_NONE;
  bool blend = false, depth = false, lit = false;
  uint32_t transforms = 0;  // world fans and meshes: the transforms' version
  uint32_t material = 0;    // lit world fans: the material's version
  uint32_t mesh = 0;        // meshes: the handle
  LayerCoords layer;        // meshes: the texture's layer
  bool operator==(const BatchKey&) const = default;
};

// A vertex array on one streaming buffer of vertices of type V (position,
// ARGB colour, texture coordinates, layer) and the shared quad indices.
struct FanStream {
  GLuint vao = 0, vbo = 0;
  size_t used = 0;  // bytes of the buffer written since it was renewed
};

template <class V>
void makeFanStream(FanStream& s, GLint positionSize, GLuint quadIndices) {
  gl.GenVertexArrays(1, &s.vao);
  gl.GenBuffers(1, &s.vbo);
  gl.BindVertexArray(s.vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, s.vbo);
  gl.BufferData(GL_ARRAY_BUFFER, STREAM_BYTES, nullptr, GL_STREAM_DRAW);
  gl.VertexAttribPointer(ATTR_POSITION, positionSize, GL_FLOAT, GL_FALSE, sizeof(V),
                         offsetPointer(offsetof(V, x)));
  gl.VertexAttribPointer(ATTR_COLOR, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V),
                         offsetPointer(offsetof(V, diffuse)));
  gl.VertexAttribPointer(ATTR_TEXCOORD, 2, GL_FLOAT, GL_FALSE, sizeof(V), offsetPointer(offsetof(V, u)));
  gl.VertexAttribPointer(ATTR_LAYER, 3, GL_FLOAT, GL_FALSE, sizeof(V), offsetPointer(offsetof(V, layer)));
  for (GLuint a : {ATTR_POSITION, ATTR_COLOR, ATTR_TEXCOORD, ATTR_LAYER}) gl.EnableVertexAttribArray(a);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices);
}

// Uniform values as last sent, so that each is sent only when it changes.
struct SentUniforms {
  uint32_t transforms = 0;  // version of world x view x projection sent; 0 none
  uint32_t viewport = 0;    // version of the viewport and depth map sent; 0 none
  float emissive[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
};

// One of the programs, by drawing mode and sampling, and its uniforms as sent.
struct GlProgram {
  GLuint name = 0;
  GLint uWorldViewProj = -1, uViewport = -1, uDepthMap = -1, uEmissive = -1;
  GLint uSubsetBase = -1, uSubsetColor = -1;
  SentUniforms sent;
  bool failed = false;  // it could not be made, and is not tried again
};
constexpr size_t MODE_COUNT = 4;    // MODE_SCREEN .. MODE_MESH_LIT
constexpr size_t SAMPLE_COUNT = 3;  // SAMPLE_NONE, SAMPLE_PLAIN, SAMPLE_LAYER

class GlDevice final : public GraphicsDevice {
 public:
  GlDevice(SDL_Window* window, SDL_GLContext context, const DeviceSettings& settings,
           const GlOptions& options)
      : window_(window), context_(context), settings_(settings), options_(options) {}
  ~GlDevice() override;
  GlDevice(const GlDevice&) = delete;
  GlDevice& operator=(const GlDevice&) = delete;

  bool init();

  void clear(uint32_t argb, float depth) override;
  void beginScene() override {}
  void endScene() override { flush(); }
  bool present() override;

  void setViewport(const Viewport& viewport) override;
  void setTransform(TransformKind kind, const Matrix& m) override;
  Matrix getTransform(TransformKind kind) const override;
  void setRenderState(RenderState state, bool on) override;
  void setMaterial(const Material& material) override;
  void setTexture(TextureHandle texture) override;

  TextureHandle createTexture(const Image& image) override;
  void releaseTexture(TextureHandle texture) override;
  MeshHandle createMesh(const MeshGeometry& geometry) override;
  void releaseMesh(MeshHandle mesh) override;

  void drawScreenFan(const ScreenVertex v[4]) override;
  void drawWorldFan(const WorldVertex v[4]) override;
  void drawMeshSubset(MeshHandle mesh, uint32_t subset) override;

  void readBackBuffer(std::vector<uint32_t>& out);
  bool drawsOffscreen() const { return target_ != 0; }
  uint64_t drawCalls() const { return drawCalls_; }

 private:
  // Starts a new batch when the fan does not share the open one's key.
  void openBatch(const BatchKey& key);
  // Draws the open batch, if any.
  void flush();
  template <class V>
  void drawStream(FanStream& stream, const std::vector<V>& vertices);
  // Sets the GL state and uniforms a draw under this key needs.
  // False when the draw's program could not be made.
  bool applyState(const BatchKey& key);
  void drawMeshBatch();
  // Binds the program of this drawing mode and sampling, made at its first
  // use, and returns it; null when it cannot be made.
  GlProgram* useProgram(GLint mode, GLint sample);
  GLuint shader(GLenum kind, size_t variant);
  void bindVertexArray(GLuint vao);
  void bindTexture(GLenum unit, GLenum target, GLuint name);
  // A layer for an image of this size, or -1 when none fits it.
  int pickPool(uint32_t width, uint32_t height);
  void setTextureParameters(GLenum target);
  bool makePool(size_t pool);
  GLuint uploadPlainTexture(const Image& image);
  // The framebuffer this frame draws into: the window's own when it is the
  // back buffer's size and depth, else the offscreen one.
  void pickTarget();
  bool makeOffscreenTarget();
  static void deleteMesh(GlMesh& mesh);

  SDL_Window* window_;
  SDL_GLContext context_;
  DeviceSettings settings_;
  GlOptions options_;
  bool windowDepthFits_ = false;
  GLint maxTextureSize_ = 0, maxLayers_ = 0;

  GlProgram programs_[MODE_COUNT][SAMPLE_COUNT];
  GlProgram* glProgram_ = nullptr;  // the program bound
  // Shaders by mode and by sampling, compiled at their first use.
  GLuint vertexShaders_[MODE_COUNT] = {}, fragmentShaders_[SAMPLE_COUNT] = {};
  // The viewport's uniforms, sent to each program when it is next used.
  float viewportUniform_[4] = {}, depthMapUniform_[4] = {};
  uint32_t viewportVersion_ = 1;
  GLuint framebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;  // the offscreen back buffer
  GLuint target_ = 0;  // framebuffer drawn into: 0 the window's, else framebuffer_
  GLuint quadIndices_ = 0;
  FanStream screenStream_, worldStream_;
  LayerPool pools_[LAYER_POOL_COUNT];

  // State as the game set it.
  Matrix transforms_[3] = {matrixIdentity(), matrixIdentity(), matrixIdentity()};
  uint32_t transformsVersion_ = 1;
  Matrix wvp_ = matrixIdentity();  // world x view x projection at wvpVersion_
  uint32_t wvpVersion_ = 0;
  Material material_{};
  uint32_t materialVersion_ = 1;
  bool blend_ = true, depth_ = true, lighting_ = true;
  TextureRef texture_;

  // The open batch.
  BatchKey batch_;
  struct MeshBatch {
    uint32_t firstOrdinal = 0, nextOrdinal = 0;  // subsets by their place in the mesh
    size_t firstIndex = 0, indices = 0;
    std::vector<float> colors;  // each subset's emissive colour and alpha
  } meshBatch_;
  std::vector<StreamScreenVertex> screenFans_;
  std::vector<StreamWorldVertex> worldFans_;

  // State as GL has it.
  bool glBlend_ = true, glDepth_ = true;
  GLuint glTextures_[2] = {0, 0};  // texture units 0 (plain) and 1 (layers)
  GLenum glUnit_ = GL_TEXTURE0;
  GLuint glVao_ = 0;

  uint64_t drawCalls_ = 0;
  std::vector<GlTexture> textures_;  // handle h is textures_[h - 1]
  std::vector<GlMesh> meshes_;       // handle h is meshes_[h - 1]
};

bool GlDevice::init() {
  // The first program made here, so that a context without the shaders'
  // language fails at once.
  if (!useProgram(MODE_SCREEN, SAMPLE_NONE)) return false;
  gl.ActiveTexture(GL_TEXTURE0);
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
  gl.GetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &maxLayers_);

  // Does the window's own framebuffer have the depth buffer asked for?
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint depthType = GL_NONE, depthBits = 0;
  gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                         &depthType);
  if (depthType != GL_NONE)
    gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                           &depthBits);
  windowDepthFits_ = depthBits == (settings_.depth24 ? 24 : 16);
  while (gl.GetError() != GL_NO_ERROR) {
  }

  // The indices of every batch, quad q being vertices 4q .. 4q + 3, kept by
  // both fan streams' vertex arrays.
  std::vector<uint16_t> indices;
  indices.reserve(BATCH_QUADS_MAX * 6);
  for (size_t q = 0; q < BATCH_QUADS_MAX; ++q)
    for (size_t k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(4 * q + k));
  gl.GenBuffers(1, &quadIndices_);
  makeFanStream<StreamScreenVertex>(screenStream_, 4, quadIndices_);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                indices.data(), GL_STATIC_DRAW);
  makeFanStream<StreamWorldVertex>(worldStream_, 3, quadIndices_);
  gl.BindVertexArray(0);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  screenFans_.reserve(BATCH_QUADS_MAX * 4);
  worldFans_.reserve(BATCH_QUADS_MAX * 4);

  // The fixed states: blending by source alpha, less-or-equal depth with
  // writes, both faces drawn.
  gl.Enable(GL_BLEND);
  gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  gl.DepthMask(GL_TRUE);
  gl.Disable(GL_CULL_FACE);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  pickTarget();
  setViewport(Viewport{0, 0, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT, 0.0f, 1.0f});

  SDL_GL_SetSwapInterval(settings_.vsync ? 1 : 0);
  return gl.GetError() == GL_NO_ERROR;
}

bool GlDevice::makeOffscreenTarget() {
  if (framebuffer_) return true;
  gl.GenRenderbuffers(1, &colorBuffer_);
  gl.BindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT);
  gl.GenRenderbuffers(1, &depthBuffer_);
  gl.BindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
  gl.RenderbufferStorage(GL_RENDERBUFFER,
                         settings_.depth24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16,
                         BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT);
  gl.GenFramebuffers(1, &framebuffer_);
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
  const bool ok = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl.BindFramebuffer(GL_FRAMEBUFFER, target_);
  if (!ok) {
    std::fprintf(stderr, "cannot make the 640x480 back buffer\n");
    gl.DeleteFramebuffers(1, &framebuffer_);
    gl.DeleteRenderbuffers(1, &colorBuffer_);
    gl.DeleteRenderbuffers(1, &depthBuffer_);
    framebuffer_ = colorBuffer_ = depthBuffer_ = 0;
  }
  return ok;
}

void GlDevice::pickTarget() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  const bool direct = !options_.alwaysOffscreen && windowDepthFits_ && w == BACK_BUFFER_WIDTH &&
                      h == BACK_BUFFER_HEIGHT;
  const GLuint want = direct || !makeOffscreenTarget() ? 0 : framebuffer_;
  if (want != target_) {
    target_ = want;
    gl.BindFramebuffer(GL_FRAMEBUFFER, target_);
  }
}

void GlDevice::deleteMesh(GlMesh& mesh) {
  gl.DeleteVertexArrays(1, &mesh.vao);
  gl.DeleteBuffers(5, mesh.buffers);
  mesh = GlMesh{};
}

GlDevice::~GlDevice() {
  SDL_GL_MakeCurrent(window_, context_);
  if (gl.DeleteTextures) {
    for (GlTexture& t : textures_)
      if (t.name && t.pool < 0) gl.DeleteTextures(1, &t.name);
    for (LayerPool& pool : pools_)
      if (pool.name) gl.DeleteTextures(1, &pool.name);
    for (GlMesh& mesh : meshes_) deleteMesh(mesh);
    for (FanStream* s : {&screenStream_, &worldStream_}) {
      gl.DeleteVertexArrays(1, &s->vao);
      gl.DeleteBuffers(1, &s->vbo);
    }
    gl.DeleteBuffers(1, &quadIndices_);
    if (framebuffer_) {
      gl.DeleteFramebuffers(1, &framebuffer_);
      gl.DeleteRenderbuffers(1, &colorBuffer_);
      gl.DeleteRenderbuffers(1, &depthBuffer_);
    }
    for (auto& row : programs_)
      for (GlProgram& p : row)
        if (p.name) gl.DeleteProgram(p.name);
    for (GLuint sh : vertexShaders_)
      if (sh) gl.DeleteShader(sh);
    for (GLuint sh : fragmentShaders_)
      if (sh) gl.DeleteShader(sh);
  }
  SDL_GL_MakeCurrent(window_, nullptr);
  SDL_GL_DeleteContext(context_);
}

void GlDevice::clear(uint32_t argb, float depth) {
  flush();
  pickTarget();
  auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f; };
  gl.ClearColor(channel(16), channel(8), channel(0), channel(24));
  gl.ClearDepth(static_cast<double>(std::clamp(depth, 0.0f, 1.0f)));
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool GlDevice::present() {
  flush();
  if (target_ != 0) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    PixelRect dst = settings_.windowed ? PixelRect{0, 0, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT}
                                       : letterboxRect(w, h);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, target_);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    if (dst.width > 0 && dst.height > 0) {
      // GL's window origin is bottom left.
      int y0 = h - dst.y - dst.height;
      // Whole multiples stay crisp; other scales are smoothed.
      bool wholeScale = dst.width % BACK_BUFFER_WIDTH == 0 && dst.height % BACK_BUFFER_HEIGHT == 0;
      gl.BlitFramebuffer(0, 0, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT, dst.x, y0, dst.x + dst.width,
                         y0 + dst.height, GL_COLOR_BUFFER_BIT, wholeScale ? GL_NEAREST : GL_LINEAR);
    }
    SDL_GL_SwapWindow(window_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, target_);
  } else {
    SDL_GL_SwapWindow(window_);
  }
  return true;  // a GL context is never lost the way the game means
}

void GlDevice::setViewport(const Viewport& viewport) {
  uint32_t w = std::min<uint32_t>(viewport.width, BACK_BUFFER_WIDTH);
  uint32_t h = std::min<uint32_t>(viewport.height, BACK_BUFFER_HEIGHT);
  uint32_t x = std::min<uint32_t>(viewport.x, BACK_BUFFER_WIDTH);
  uint32_t y = std::min<uint32_t>(viewport.y, BACK_BUFFER_HEIGHT);
  if (w == 0 || h == 0) return;
  flush();
  gl.Viewport(static_cast<GLint>(x), static_cast<GLint>(BACK_BUFFER_HEIGHT - y - h),
              static_cast<GLsizei>(w), static_cast<GLsizei>(h));
  float n = std::clamp(viewport.minZ, 0.0f, 1.0f);
  float f = std::clamp(viewport.maxZ, 0.0f, 1.0f);
  gl.DepthRange(static_cast<double>(n), static_cast<double>(f));
  const float viewportUniform[4] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                                    static_cast<float>(h)};
  // Screen vertices carry their depth-buffer value: undo the depth range.
  const float range = f - n;
  const float depthMap[4] = {range > 0.0f ? 2.0f / range : 0.0f,
                             range > 0.0f ? -2.0f * n / range - 1.0f : 0.0f, 0.0f, 0.0f};
  std::memcpy(viewportUniform_, viewportUniform, sizeof viewportUniform_);
  std::memcpy(depthMapUniform_, depthMap, sizeof depthMapUniform_);
  ++viewportVersion_;
}

void GlDevice::setTransform(TransformKind kind, const Matrix& m) {
  Matrix& t = transforms_[static_cast<int>(kind)];
  if (std::memcmp(&t, &m, sizeof m) == 0) return;
  // The open batch was drawn under the old transforms.
  if (batch_.kind == FanKind::World || batch_.kind == FanKind::Mesh) flush();
  t = m;
  ++transformsVersion_;
}

Matrix GlDevice::getTransform(TransformKind kind) const {
  return transforms_[static_cast<int>(kind)];
}

void GlDevice::setRenderState(RenderState state, bool on) {
  switch (state) {
    case RenderState::AlphaBlend: blend_ = on; break;
    // Off means neither test nor writes, as the game expects.
    case RenderState::DepthTest: depth_ = on; break;
    case RenderState::Lighting: lighting_ = on; break;
  }
}

void GlDevice::setMaterial(const Material& material) {
  if (std::memcmp(&material_, &material, sizeof material) == 0) return;
  if (batch_.lit && batch_.kind == FanKind::World) flush();  // drawn under the old material
  material_ = material;
  ++materialVersion_;
}

void GlDevice::setTexture(TextureHandle texture) {
  texture_ = TextureRef{};
  if (texture == 0 || texture > textures_.size()) return;
  const GlTexture& t = textures_[texture - 1];
  if (t.name == 0) return;
  if (t.pool < 0) {
    texture_ = TextureRef{t.name, SAMPLE_PLAIN, LayerCoords{}};
    return;
  }
  const LayerShape& shape = LAYER_SHAPES[t.pool];
  texture_ = TextureRef{t.name, SAMPLE_LAYER,
                        LayerCoords{static_cast<float>(t.layer),
                                    static_cast<float>(t.width) / static_cast<float>(shape.width),
                                    static_cast<float>(t.height) / static_cast<float>(shape.height)}};
}

void GlDevice::bindTexture(GLenum unit, GLenum target, GLuint name) {
  GLuint& bound = glTextures_[unit - GL_TEXTURE0];
  if (bound == name) return;
  if (glUnit_ != unit) {
    gl.ActiveTexture(unit);
    glUnit_ = unit;
  }
  gl.BindTexture(target, name);
  bound = name;
}

int GlDevice::pickPool(uint32_t width, uint32_t height) {
  if (!options_.textureLayers || !isPowerOfTwo(width) || !isPowerOfTwo(height)) return -1;
  for (size_t p = 0; p < LAYER_POOL_COUNT; ++p) {
    const LayerShape& shape = LAYER_SHAPES[p];
    if (width > shape.width || height > shape.height ||
        (shape.width / width) * (shape.height / height) > LAYER_COPIES_MAX ||
        shape.width > static_cast<uint32_t>(maxTextureSize_) ||
        shape.height > static_cast<uint32_t>(maxTextureSize_) ||
        shape.layers > static_cast<uint32_t>(maxLayers_))
      continue;
    return static_cast<int>(p);
  }
  return -1;
}

void GlDevice::setTextureParameters(GLenum target) {
  // Point sampling, wrap addressing, one level, as every texture has.
  gl.TexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.TexParameteri(target, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl.TexParameteri(target, GL_TEXTURE_WRAP_T, GL_REPEAT);
  gl.TexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
  gl.TexParameteri(target, GL_TEXTURE_MAX_LEVEL, 0);
  if (TEXELS_SWAPPED) {
    gl.TexParameteri(target, GL_TEXTURE_SWIZZLE_R, GL_BLUE);
    gl.TexParameteri(target, GL_TEXTURE_SWIZZLE_B, GL_RED);
  }
}

bool GlDevice::makePool(size_t p) {
  LayerPool& pool = pools_[p];
  if (pool.name) return true;
  const LayerShape& shape = LAYER_SHAPES[p];
  gl.GenTextures(1, &pool.name);
  bindTexture(GL_TEXTURE1, GL_TEXTURE_2D_ARRAY, pool.name);
  setTextureParameters(GL_TEXTURE_2D_ARRAY);
  gl.TexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, static_cast<GLsizei>(shape.width),
                static_cast<GLsizei>(shape.height), static_cast<GLsizei>(shape.layers), 0,
                TEXEL_FORMAT, TEXEL_TYPE, nullptr);
  if (gl.GetError() != GL_NO_ERROR) {
    glTextures_[1] = 0;
    gl.DeleteTextures(1, &pool.name);
    pool.name = 0;
    return false;
  }
  pool.used.assign(shape.layers, false);
  return true;
}

GLuint GlDevice::uploadPlainTexture(const Image& image) {
  GLuint name = 0;
  gl.GenTextures(1, &name);
  bindTexture(GL_TEXTURE0, GL_TEXTURE_2D, name);
  setTextureParameters(GL_TEXTURE_2D);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(image.width),
                static_cast<GLsizei>(image.height), 0, TEXEL_FORMAT, TEXEL_TYPE,
                image.pixels.data());
  if (gl.GetError() != GL_NO_ERROR) {
    glTextures_[0] = 0;
    gl.DeleteTextures(1, &name);
    return 0;
  }
  return name;
}

TextureHandle GlDevice::createTexture(const Image& image) {
  if (image.width == 0 || image.height == 0 || maxTextureSize_ <= 0 ||
      image.width > static_cast<uint32_t>(maxTextureSize_) ||
      image.height > static_cast<uint32_t>(maxTextureSize_) ||
      image.pixels.size() != static_cast<uint64_t>(image.width) * image.height)
    return 0;
  flush();
  while (gl.GetError() != GL_NO_ERROR) {
  }
  const int p = pickPool(image.width, image.height);
  if (p >= 0 && makePool(static_cast<size_t>(p))) {
    LayerPool& pool = pools_[p];
    const LayerShape& shape = LAYER_SHAPES[p];
    auto free = std::find(pool.used.begin(), pool.used.end(), false);
    if (free != pool.used.end()) {
      const auto layer = static_cast<uint32_t>(free - pool.used.begin());
      bindTexture(GL_TEXTURE1, GL_TEXTURE_2D_ARRAY, pool.name);
      for (uint32_t y = 0; y < shape.height; y += image.height)
        for (uint32_t x = 0; x < shape.width; x += image.width)
          gl.TexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, static_cast<GLint>(x), static_cast<GLint>(y),
                           static_cast<GLint>(layer), static_cast<GLsizei>(image.width),
                           static_cast<GLsizei>(image.height), 1, TEXEL_FORMAT, TEXEL_TYPE,
                           image.pixels.data());
      if (gl.GetError() == GL_NO_ERROR) {
        *free = true;
        textures_.push_back(GlTexture{pool.name, p, layer, image.width, image.height});
        return static_cast<TextureHandle>(textures_.size());
      }
    }
  }
  const GLuint name = uploadPlainTexture(image);
  if (!name) return 0;
  textures_.push_back(GlTexture{name, -1, 0, image.width, image.height});
  return static_cast<TextureHandle>(textures_.size());
}

void GlDevice::releaseTexture(TextureHandle texture) {
  if (texture == 0 || texture > textures_.size() || textures_[texture - 1].name == 0) return;
  GlTexture& t = textures_[texture - 1];
  // A batch or the current state still naming it would draw with whatever
  // takes its place next.
  flush();
  if (texture_.name == t.name && (t.pool < 0 || texture_.layer.layer == static_cast<float>(t.layer)))
    texture_ = TextureRef{};
  if (t.pool < 0) {
    for (GLuint& bound : glTextures_)
      if (bound == t.name) bound = 0;
    gl.DeleteTextures(1, &t.name);
  } else {
    pools_[t.pool].used[t.layer] = false;
  }
  t = GlTexture{};
}

MeshHandle GlDevice::createMesh(const MeshGeometry& geometry) {
  const size_t vertices = geometry.vertexCount();
  const size_t triangles = geometry.triangleCount();
  if (geometry.positions.size() % 3 != 0 || geometry.indices.size() % 3 != 0 || vertices == 0 ||
      (!geometry.normals.empty() && geometry.normals.size() != geometry.positions.size()) ||
      (!geometry.texCoords.empty() && geometry.texCoords.size() != vertices * 2) ||
      (!geometry.colors.empty() && geometry.colors.size() != vertices) ||
      (!geometry.faceMaterial.empty() && geometry.faceMaterial.size() != triangles) ||
      vertices > UINT32_MAX)
    return 0;
  for (uint32_t index : geometry.indices)
    if (index >= vertices) return 0;

  // Normals are not uploaded: the game sets no lights, so they change nothing.
  // Triangles grouped by subset (in file order within each), so that a
  // subset is one run of indices.
  std::vector<uint32_t> order(triangles);
  for (size_t t = 0; t < triangles; ++t) order[t] = static_cast<uint32_t>(t);
  auto subsetOf = [&](uint32_t t) { return geometry.faceMaterial.empty() ? 0u : geometry.faceMaterial[t]; };
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return subsetOf(a) < subsetOf(b); });
  // Each subset gets vertices of its own (a vertex shared between subsets
  // is copied), tagged with the subset's place, so that a run of subsets can
  // be one draw that still colours each by its own material.
  std::vector<uint32_t> indices;
  indices.reserve(geometry.indices.size());
  std::vector<float> positions, texCoords, subsetTags;
  std::vector<uint32_t> colors;
  std::vector<uint32_t> copyOf(vertices, UINT32_MAX);  // a vertex's copy in the current subset
  std::vector<uint32_t> copied;                        // vertices copied in the current subset
  GlMesh mesh;
  for (uint32_t t : order) {
    uint32_t s = subsetOf(t);
    if (mesh.subsets.empty() || mesh.subsets.back().subset != s) {
      for (uint32_t v : copied) copyOf[v] = UINT32_MAX;
      copied.clear();
      mesh.subsets.push_back(SubsetRange{s, indices.size(), 0});
    }
    mesh.subsets.back().count += 3;
    for (size_t k = 0; k < 3; ++k) {
      const uint32_t v = geometry.indices[size_t{t} * 3 + k];
      if (copyOf[v] == UINT32_MAX) {
        copyOf[v] = static_cast<uint32_t>(subsetTags.size());
        copied.push_back(v);
        positions.insert(positions.end(), geometry.positions.begin() + v * size_t{3},
                         geometry.positions.begin() + v * size_t{3} + 3);
        if (!geometry.texCoords.empty())
          texCoords.insert(texCoords.end(), geometry.texCoords.begin() + v * size_t{2},
                           geometry.texCoords.begin() + v * size_t{2} + 2);
        if (!geometry.colors.empty()) colors.push_back(geometry.colors[v]);
        subsetTags.push_back(static_cast<float>(mesh.subsets.size() - 1));
      }
      indices.push_back(copyOf[v]);
    }
  }
  if (subsetTags.size() > UINT32_MAX || mesh.subsets.size() > (size_t{1} << 24)) return 0;

  flush();
  while (gl.GetError() != GL_NO_ERROR) {
  }
  gl.GenVertexArrays(1, &mesh.vao);
  gl.GenBuffers(5, mesh.buffers);
  bindVertexArray(mesh.vao);
  auto upload = [](GLuint buffer, GLenum target, const void* data, size_t bytes) {
    gl.BindBuffer(target, buffer);
    gl.BufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
  };
  upload(mesh.buffers[0], GL_ARRAY_BUFFER, positions.data(), positions.size() * sizeof(float));
  gl.VertexAttribPointer(ATTR_POSITION, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  gl.EnableVertexAttribArray(ATTR_POSITION);
  if (!geometry.colors.empty()) {
    upload(mesh.buffers[1], GL_ARRAY_BUFFER, colors.data(), colors.size() * sizeof(uint32_t));
    gl.VertexAttribPointer(ATTR_COLOR, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(uint32_t), nullptr);
    gl.EnableVertexAttribArray(ATTR_COLOR);
    mesh.hasColors = true;
  }
  if (!geometry.texCoords.empty()) {
    upload(mesh.buffers[2], GL_ARRAY_BUFFER, texCoords.data(), texCoords.size() * sizeof(float));
    gl.VertexAttribPointer(ATTR_TEXCOORD, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    gl.EnableVertexAttribArray(ATTR_TEXCOORD);
    mesh.hasTexCoords = true;
  }
  upload(mesh.buffers[3], GL_ARRAY_BUFFER, subsetTags.data(), subsetTags.size() * sizeof(float));
  gl.VertexAttribPointer(ATTR_SUBSET, 1, GL_FLOAT, GL_FALSE, sizeof(float), nullptr);
  gl.EnableVertexAttribArray(ATTR_SUBSET);
  upload(mesh.buffers[4], GL_ELEMENT_ARRAY_BUFFER, indices.data(), indices.size() * sizeof(uint32_t));
  bindVertexArray(0);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  if (gl.GetError() != GL_NO_ERROR) {
    deleteMesh(mesh);
    return 0;
  }
  meshes_.push_back(std::move(mesh));
  return static_cast<MeshHandle>(meshes_.size());
}

void GlDevice::releaseMesh(MeshHandle mesh) {
  if (mesh == 0 || mesh > meshes_.size() || meshes_[mesh - 1].vao == 0) return;
  flush();
  if (glVao_ == meshes_[mesh - 1].vao) glVao_ = 0;
  deleteMesh(meshes_[mesh - 1]);
}

void GlDevice::bindVertexArray(GLuint vao) {
  if (vao == glVao_) return;
  gl.BindVertexArray(vao);
  glVao_ = vao;
}

GLuint GlDevice::shader(GLenum kind, size_t variant) {
  const bool vertex = kind == GL_VERTEX_SHADER;
  GLuint& sh = vertex ? vertexShaders_[variant] : fragmentShaders_[variant];
  if (!sh) {
    char prelude[32];
    std::snprintf(prelude, sizeof prelude, "#define %s %zu\n", vertex ? "MODE" : "SAMPLE", variant);
    sh = compileShader(kind, prelude, vertex ? VERTEX_SHADER : FRAGMENT_SHADER);
  }
  return sh;
}

GlProgram* GlDevice::useProgram(GLint mode, GLint sample) {
  const auto m = static_cast<size_t>(std::clamp<GLint>(mode, 0, MODE_COUNT - 1));
  const auto s = static_cast<size_t>(std::clamp<GLint>(sample, 0, SAMPLE_COUNT - 1));
  GlProgram& p = programs_[m][s];
  const bool made = !p.name;
  if (made) {
    if (p.failed) return nullptr;
    const GLuint vs = shader(GL_VERTEX_SHADER, m), fs = shader(GL_FRAGMENT_SHADER, s);
    p.name = vs && fs ? linkProgram(vs, fs) : 0;
    if (!p.name) {
      p.failed = true;
      return nullptr;
    }
    p.uWorldViewProj = gl.GetUniformLocation(p.name, "uWorldViewProj");
    p.uViewport = gl.GetUniformLocation(p.name, "uViewport");
    p.uDepthMap = gl.GetUniformLocation(p.name, "uDepthMap");
    p.uEmissive = gl.GetUniformLocation(p.name, "uEmissive");
    p.uSubsetBase = gl.GetUniformLocation(p.name, "uSubsetBase");
    p.uSubsetColor = gl.GetUniformLocation(p.name, "uSubsetColor");
  }
  if (glProgram_ != &p) {
    gl.UseProgram(p.name);
    glProgram_ = &p;
  }
  if (made) {
    gl.Uniform1i(gl.GetUniformLocation(p.name, "uTexture"), 0);
    gl.Uniform1i(gl.GetUniformLocation(p.name, "uLayers"), 1);
  }
  if (mode == MODE_SCREEN && p.sent.viewport != viewportVersion_) {
    gl.Uniform4f(p.uViewport, viewportUniform_[0], viewportUniform_[1], viewportUniform_[2],
                 viewportUniform_[3]);
    gl.Uniform4f(p.uDepthMap, depthMapUniform_[0], depthMapUniform_[1], depthMapUniform_[2],
                 depthMapUniform_[3]);
    p.sent.viewport = viewportVersion_;
  }
  return &p;
}

bool GlDevice::applyState(const BatchKey& key) {
  if (key.blend != glBlend_) {
    if (key.blend)
      gl.Enable(GL_BLEND);
    else
      gl.Disable(GL_BLEND);
    glBlend_ = key.blend;
  }
  if (key.depth != glDepth_) {
    if (key.depth)
      gl.Enable(GL_DEPTH_TEST);
    else
      gl.Disable(GL_DEPTH_TEST);
    glDepth_ = key.depth;
  }
  if (key.sample == SAMPLE_PLAIN) bindTexture(GL_TEXTURE0, GL_TEXTURE_2D, key.texture);
  if (key.sample == SAMPLE_LAYER) bindTexture(GL_TEXTURE1, GL_TEXTURE_2D_ARRAY, key.texture);
  const GLint mode = key.kind == FanKind::Screen ? MODE_SCREEN
                     : !key.lit                   ? MODE_WORLD
                     : key.kind == FanKind::Mesh  ? MODE_MESH_LIT
                                                  : MODE_WORLD_LIT;
  GlProgram* program = useProgram(mode, key.sample);
  if (!program) return false;
  GlProgram& p = *program;
  if (mode == MODE_SCREEN) return true;
  if (p.sent.transforms != transformsVersion_) {
    // Row-vector matrices: world x view x projection, once per change.
    if (wvpVersion_ != transformsVersion_) {
      wvp_ = matrixMultiply(matrixMultiply(transforms_[static_cast<int>(TransformKind::World)],
                                           transforms_[static_cast<int>(TransformKind::View)]),
                            transforms_[static_cast<int>(TransformKind::Projection)]);
      wvpVersion_ = transformsVersion_;
    }
    gl.UniformMatrix4fv(p.uWorldViewProj, 1, GL_FALSE, &wvp_.m[0][0]);
    p.sent.transforms = transformsVersion_;
  }
  if (mode == MODE_WORLD_LIT && std::memcmp(p.sent.emissive, material_.emissive, sizeof p.sent.emissive) != 0) {
    gl.Uniform4f(p.uEmissive, material_.emissive[0], material_.emissive[1], material_.emissive[2],
                 material_.emissive[3]);
    std::memcpy(p.sent.emissive, material_.emissive, sizeof p.sent.emissive);
  }
  return true;
}

void GlDevice::openBatch(const BatchKey& key) {
  const size_t fans = (key.kind == FanKind::Screen ? screenFans_.size() : worldFans_.size()) / 4;
  if (batch_.kind != FanKind::None && (!(key == batch_) || fans >= BATCH_QUADS_MAX)) flush();
  batch_ = key;
}

template <class V>
void GlDevice::drawStream(FanStream& stream, const std::vector<V>& vertices) {
  const size_t bytes = vertices.size() * sizeof(V);
  bindVertexArray(stream.vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, stream.vbo);
  if (stream.used + bytes > STREAM_BYTES) {
    // Full: a fresh store, so no draw still reading the old one waits on us.
    gl.BufferData(GL_ARRAY_BUFFER, STREAM_BYTES, nullptr, GL_STREAM_DRAW);
    stream.used = 0;
  }
  const size_t first = stream.used / sizeof(V);  // the stream holds whole vertices
  gl.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(stream.used), static_cast<GLsizeiptr>(bytes),
                   vertices.data());
  stream.used += bytes;
  ++drawCalls_;
  gl.DrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(vertices.size() / 4 * 6),
                            GL_UNSIGNED_SHORT, nullptr, static_cast<GLint>(first));
}

void GlDevice::flush() {
  if (batch_.kind == FanKind::None) return;
  if (batch_.kind == FanKind::Mesh) {
    drawMeshBatch();
    batch_ = BatchKey{};
    return;
  }
  const bool ready = applyState(batch_);
  if (batch_.kind == FanKind::Screen) {
    if (ready) drawStream(screenStream_, screenFans_);
    screenFans_.clear();
  } else {
    if (ready) drawStream(worldStream_, worldFans_);
    worldFans_.clear();
  }
  batch_ = BatchKey{};
}

void GlDevice::drawScreenFan(const ScreenVertex v[4]) {
  openBatch(BatchKey{FanKind::Screen, texture_.name, texture_.sample, blend_, depth_, false, 0, 0, 0, {}});
  for (int i = 0; i < 4; ++i)
    screenFans_.push_back(StreamScreenVertex{v[i].x, v[i].y, v[i].z, v[i].rhw, v[i].diffuse, v[i].u,
                                             v[i].v, texture_.layer});
}

void GlDevice::drawWorldFan(const WorldVertex v[4]) {
  openBatch(BatchKey{FanKind::World, texture_.name, texture_.sample, blend_, depth_, lighting_,
                     transformsVersion_, lighting_ ? materialVersion_ : 0, 0, {}});
  for (int i = 0; i < 4; ++i)
    worldFans_.push_back(
        StreamWorldVertex{v[i].x, v[i].y, v[i].z, v[i].diffuse, v[i].u, v[i].v, texture_.layer});
}

void GlDevice::drawMeshSubset(MeshHandle mesh, uint32_t subset) {
  if (mesh == 0 || mesh > meshes_.size() || meshes_[mesh - 1].vao == 0) return;
  const GlMesh& m = meshes_[mesh - 1];
  auto range = std::find_if(m.subsets.begin(), m.subsets.end(),
                            [subset](const SubsetRange& r) { return r.subset == subset; });
  if (range == m.subsets.end()) return;
  const auto ordinal = static_cast<uint32_t>(range - m.subsets.begin());
  const BatchKey key{FanKind::Mesh, texture_.name, texture_.sample, blend_, depth_, lighting_,
                     transformsVersion_, 0, mesh, texture_.layer};
  // The next subset of the open batch's mesh under the same state joins it.
  if (!(batch_ == key && ordinal == meshBatch_.nextOrdinal &&
        ordinal - meshBatch_.firstOrdinal < MESH_BATCH_SUBSETS)) {
    flush();
    batch_ = key;
    meshBatch_.firstOrdinal = ordinal;
    meshBatch_.firstIndex = range->first;
    meshBatch_.indices = 0;
    meshBatch_.colors.clear();
  }
  meshBatch_.nextOrdinal = ordinal + 1;
  meshBatch_.indices += range->count;
  // Lit, a subset shows its material's emissive colour; missing vertex
  // colours count as opaque white, and the alpha then comes from the
  // material's diffuse colour.
  const float alpha = !lighting_ || m.hasColors ? 1.0f : std::clamp(material_.diffuse[3], 0.0f, 1.0f);
  meshBatch_.colors.insert(meshBatch_.colors.end(),
                           {material_.emissive[0], material_.emissive[1], material_.emissive[2], alpha});
}

void GlDevice::drawMeshBatch() {
  const GlMesh& m = meshes_[batch_.mesh - 1];
  if (!applyState(batch_)) return;
  if (batch_.lit) {
    GlProgram& p = *glProgram_;
    gl.Uniform1i(p.uSubsetBase, static_cast<GLint>(meshBatch_.firstOrdinal));
    gl.Uniform4fv(p.uSubsetColor, static_cast<GLsizei>(meshBatch_.colors.size() / 4),
                  meshBatch_.colors.data());
  }
  if (!m.hasColors) gl.VertexAttrib4f(ATTR_COLOR, 1.0f, 1.0f, 1.0f, 1.0f);
  if (!m.hasTexCoords) gl.VertexAttrib2f(ATTR_TEXCOORD, 0.0f, 0.0f);
  gl.VertexAttrib3f(ATTR_LAYER, batch_.layer.layer, batch_.layer.scaleU, batch_.layer.scaleV);
  bindVertexArray(m.vao);
  ++drawCalls_;
  gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(meshBatch_.indices), GL_UNSIGNED_INT,
                  offsetPointer(meshBatch_.firstIndex * sizeof(uint32_t)));
}

void GlDevice::readBackBuffer(std::vector<uint32_t>& out) {
  flush();
  std::vector<uint32_t> rows(size_t{BACK_BUFFER_WIDTH} * BACK_BUFFER_HEIGHT);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, target_);
  gl.ReadPixels(0, 0, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                rows.data());
  // GL reads bottom up.
  out.resize(rows.size());
  for (int y = 0; y < BACK_BUFFER_HEIGHT; ++y) {
    const uint32_t* src = &rows[size_t(BACK_BUFFER_HEIGHT - 1 - y) * BACK_BUFFER_WIDTH];
    uint32_t* dst = &out[size_t(y) * BACK_BUFFER_WIDTH];
    for (int x = 0; x < BACK_BUFFER_WIDTH; ++x) dst[x] = src[x] | 0xFF000000u;
  }
}

class GlBackend final : public GraphicsBackend {
 public:
  GlBackend(SdlWindow& window, const GlOptions& options) : window_(window), options_(options) {}

  GraphicsDevice* createDevice(const DeviceSettings& settings) override {
    SDL_Window* w = window_.sdlWindow();
    if (!w) return nullptr;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext context = SDL_GL_CreateContext(w);
    if (!context) {
      std::fprintf(stderr, "cannot make an OpenGL 3.3 context: %s\n", SDL_GetError());
      return nullptr;
    }
    if (!loadGlFunctions()) {
      SDL_GL_DeleteContext(context);
      gl = GlFunctions{};
      return nullptr;
    }
    auto* device = new GlDevice(w, context, settings, options_);
    if (!device->init()) {
      delete device;
      return nullptr;
    }
    return device;
  }

  void destroyDevice(GraphicsDevice* device) override { delete device; }

 private:
  SdlWindow& window_;
  GlOptions options_;
};

}  // namespace

PixelRect letterboxRect(int windowWidth, int windowHeight) {
  if (windowWidth <= 0 || windowHeight <= 0) return PixelRect{0, 0, 0, 0};
  const int64_t w = windowWidth, h = windowHeight;
  int64_t outW, outH;
  if (w * BACK_BUFFER_HEIGHT >= h * BACK_BUFFER_WIDTH) {  // wider than 4:3: bars left and right
    outH = h;
    outW = h * BACK_BUFFER_WIDTH / BACK_BUFFER_HEIGHT;
  } else {  // taller: bars above and below
    outW = w;
    outH = w * BACK_BUFFER_HEIGHT / BACK_BUFFER_WIDTH;
  }
  return PixelRect{static_cast<int>((w - outW) / 2), static_cast<int>((h - outH) / 2),
                   static_cast<int>(outW), static_cast<int>(outH)};
}

std::unique_ptr<GraphicsBackend> createGlBackend(SdlWindow& window, const GlOptions& options) {
  return std::make_unique<GlBackend>(window, options);
}

bool readGlBackBuffer(GraphicsDevice& device, std::vector<uint32_t>& out) {
  auto* gl_device = dynamic_cast<GlDevice*>(&device);
  if (!gl_device) return false;
  gl_device->readBackBuffer(out);
  return true;
}

bool glDrawsOffscreen(const GraphicsDevice& device) {
  auto* gl_device = dynamic_cast<const GlDevice*>(&device);
  return gl_device && gl_device->drawsOffscreen();
}

uint64_t glDrawCalls(const GraphicsDevice& device) {
  auto* gl_device = dynamic_cast<const GlDevice*>(&device);
  return gl_device ? gl_device->drawCalls() : 0;
}

}  // namespace platform
