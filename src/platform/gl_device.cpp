#include "platform/gl_device.h"

#include <SDL.h>

#include <GL/glcorearb.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <unordered_map>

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
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                        \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                              \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                        \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                              \
  X(PFNGLBUFFERDATAPROC, BufferData)                              \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                    \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)              \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                    \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)            \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)    \
  X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                      \
  X(PFNGLVERTEXATTRIB2FPROC, VertexAttrib2f)                      \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                              \
  X(PFNGLDRAWELEMENTSPROC, DrawElements)                          \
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
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                  \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                    \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)              \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                    \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)    \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)      \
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

// Drawing modes of the program.
constexpr GLint MODE_SCREEN = 0;     // pre-transformed pixels, never lit
constexpr GLint MODE_WORLD = 1;      // world * view * projection, vertex colour
constexpr GLint MODE_WORLD_LIT = 2;  // as above, lit by no lights: emissive colour

const char* const VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTexCoord;
uniform int uMode;
uniform mat4 uWorldViewProj;
uniform vec4 uViewport;   // x, y, width, height in pixels, origin top left
uniform vec4 uDepthMap;   // screen depth to GL's -1..1: scale, offset
uniform vec4 uEmissive;
out vec4 vColor;
out vec2 vTexCoord;
void main() {
  if (uMode == 0) {
    // Screen vertices come with pixel centres on whole numbers; GL has them
    // at +0.5, so shift back by half a pixel.
    float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;
    vec2 p = aPosition.xy + vec2(0.5) - uViewport.xy;
    vec2 ndc = vec2(p.x / uViewport.z * 2.0 - 1.0, 1.0 - p.y / uViewport.w * 2.0);
    float z = aPosition.z * uDepthMap.x + uDepthMap.y;
    gl_Position = vec4(ndc * w, z * w, w);
    vColor = aColor;
  } else {
    // Row-vector matrices arrive transposed, which is what column-vector
    // GLSL wants; clip depth 0..w becomes GL's -w..w.
    vec4 c = uWorldViewProj * vec4(aPosition.xyz, 1.0);
    gl_Position = vec4(c.x, c.y, 2.0 * c.z - c.w, c.w);
    vColor = uMode == 2 ? vec4(clamp(uEmissive.rgb, 0.0, 1.0), aColor.a) : aColor;
  }
  vTexCoord = aTexCoord;
}
)";

const char* const FRAGMENT_SHADER = R"(#version 330 core
in vec4 vColor;
in vec2 vTexCoord;
uniform int uTextured;
uniform sampler2D uTexture;
out vec4 oColor;
void main() {
  vec4 t = uTextured != 0 ? texture(uTexture, vTexCoord) : vec4(1.0);
  oColor = t * vColor;
}
)";

GLuint compileShader(GLenum kind, const char* source) {
  GLuint shader = gl.CreateShader(kind);
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  GLint ok = GL_FALSE;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[1024] = {};
    gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "shader compile failed: %s\n", log);
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint buildProgram() {
  GLuint vs = compileShader(GL_VERTEX_SHADER, VERTEX_SHADER);
  GLuint fs = compileShader(GL_FRAGMENT_SHADER, FRAGMENT_SHADER);
  GLuint program = 0;
  if (vs && fs) {
    program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.LinkProgram(program);
    GLint ok = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
      char log[1024] = {};
      gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
      std::fprintf(stderr, "shader link failed: %s\n", log);
      gl.DeleteProgram(program);
      program = 0;
    }
  }
  if (vs) gl.DeleteShader(vs);
  if (fs) gl.DeleteShader(fs);
  return program;
}

void* offsetPointer(size_t bytes) { return reinterpret_cast<void*>(bytes); }

// Triangles of one subset: a run of the mesh's index buffer.
struct SubsetRange {
  uint32_t subset;
  size_t first;  // index of the first index
  size_t count;  // indices
};

// A vertex array streaming four vertices of type V (position, ARGB colour,
// texture coordinates) per fan.
template <class V>
void makeFanStream(GLuint& vao, GLuint& vbo, GLint positionSize) {
  gl.GenVertexArrays(1, &vao);
  gl.GenBuffers(1, &vbo);
  gl.BindVertexArray(vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
  gl.BufferData(GL_ARRAY_BUFFER, 4 * sizeof(V), nullptr, GL_STREAM_DRAW);
  gl.VertexAttribPointer(ATTR_POSITION, positionSize, GL_FLOAT, GL_FALSE, sizeof(V),
                         offsetPointer(offsetof(V, x)));
  gl.VertexAttribPointer(ATTR_COLOR, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V),
                         offsetPointer(offsetof(V, diffuse)));
  gl.VertexAttribPointer(ATTR_TEXCOORD, 2, GL_FLOAT, GL_FALSE, sizeof(V), offsetPointer(offsetof(V, u)));
  for (GLuint a : {ATTR_POSITION, ATTR_COLOR, ATTR_TEXCOORD}) gl.EnableVertexAttribArray(a);
}

struct GlMesh {
  GLuint vao = 0;
  GLuint buffers[4] = {};  // positions, colours, texture coordinates, indices
  bool hasColors = false;
  bool hasTexCoords = false;
  std::vector<SubsetRange> subsets;
};

class GlDevice final : public GraphicsDevice {
 public:
  GlDevice(SDL_Window* window, SDL_GLContext context, const DeviceSettings& settings)
      : window_(window), context_(context), settings_(settings) {}
  ~GlDevice() override;
  GlDevice(const GlDevice&) = delete;
  GlDevice& operator=(const GlDevice&) = delete;

  bool init();

  void clear(uint32_t argb, float depth) override;
  void beginScene() override {}
  void endScene() override {}
  bool present() override;

  void setViewport(const Viewport& viewport) override;
  void setTransform(TransformKind kind, const Matrix& m) override;
  Matrix getTransform(TransformKind kind) const override;
  void setRenderState(RenderState state, bool on) override;
  void setMaterial(const Material& material) override { material_ = material; }
  void setTexture(TextureHandle texture) override { texture_ = texture; }

  TextureHandle createTexture(const Image& image) override;
  void releaseTexture(TextureHandle texture) override;
  MeshHandle createMesh(const MeshGeometry& geometry) override;
  void releaseMesh(MeshHandle mesh) override;

  void drawScreenFan(const ScreenVertex v[4]) override;
  void drawWorldFan(const WorldVertex v[4]) override;
  void drawMeshSubset(MeshHandle mesh, uint32_t subset) override;

  void readBackBuffer(std::vector<uint32_t>& out);
  SDL_GLContext context() const { return context_; }

 private:
  void bindTexture();
  void setWorldUniforms(bool lit);
  static void deleteMesh(GlMesh& mesh);

  SDL_Window* window_;
  SDL_GLContext context_;
  DeviceSettings settings_;

  GLuint program_ = 0;
  GLint uMode_ = -1, uWorldViewProj_ = -1, uViewport_ = -1, uDepthMap_ = -1;
  GLint uEmissive_ = -1, uTextured_ = -1, uTexture_ = -1;
  GLuint framebuffer_ = 0;
  GLuint colorBuffer_ = 0;
  GLuint depthBuffer_ = 0;
  GLuint screenVao_ = 0, worldVao_ = 0;
  GLuint screenVbo_ = 0, worldVbo_ = 0;

  Matrix transforms_[3] = {matrixIdentity(), matrixIdentity(), matrixIdentity()};
  Material material_{};
  bool lighting_ = true;
  TextureHandle texture_ = 0;

  std::unordered_map<TextureHandle, GLuint> textures_;
  std::unordered_map<MeshHandle, GlMesh> meshes_;
  uint32_t nextTexture_ = 1;
  uint32_t nextMesh_ = 1;
};

bool GlDevice::init() {
  program_ = buildProgram();
  if (!program_) return false;
  gl.UseProgram(program_);
  uMode_ = gl.GetUniformLocation(program_, "uMode");
  uWorldViewProj_ = gl.GetUniformLocation(program_, "uWorldViewProj");
  uViewport_ = gl.GetUniformLocation(program_, "uViewport");
  uDepthMap_ = gl.GetUniformLocation(program_, "uDepthMap");
  uEmissive_ = gl.GetUniformLocation(program_, "uEmissive");
  uTextured_ = gl.GetUniformLocation(program_, "uTextured");
  uTexture_ = gl.GetUniformLocation(program_, "uTexture");
  gl.Uniform1i(uTexture_, 0);
  gl.ActiveTexture(GL_TEXTURE0);

  // The back buffer.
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
  if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    std::fprintf(stderr, "cannot make the 640x480 back buffer\n");
    return false;
  }

  // Streams for the four-vertex fans.
  makeFanStream<ScreenVertex>(screenVao_, screenVbo_, 4);
  makeFanStream<WorldVertex>(worldVao_, worldVbo_, 3);
  gl.BindVertexArray(0);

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
  setViewport(Viewport{0, 0, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT, 0.0f, 1.0f});

  SDL_GL_SetSwapInterval(settings_.vsync ? 1 : 0);
  return gl.GetError() == GL_NO_ERROR;
}

void GlDevice::deleteMesh(GlMesh& mesh) {
  gl.DeleteVertexArrays(1, &mesh.vao);
  gl.DeleteBuffers(4, mesh.buffers);
  mesh = GlMesh{};
}

GlDevice::~GlDevice() {
  SDL_GL_MakeCurrent(window_, context_);
  if (gl.DeleteTextures) {
    for (auto& [handle, name] : textures_) gl.DeleteTextures(1, &name);
    for (auto& [handle, mesh] : meshes_) deleteMesh(mesh);
    gl.DeleteVertexArrays(1, &screenVao_);
    gl.DeleteVertexArrays(1, &worldVao_);
    gl.DeleteBuffers(1, &screenVbo_);
    gl.DeleteBuffers(1, &worldVbo_);
    gl.DeleteFramebuffers(1, &framebuffer_);
    gl.DeleteRenderbuffers(1, &colorBuffer_);
    gl.DeleteRenderbuffers(1, &depthBuffer_);
    if (program_) gl.DeleteProgram(program_);
  }
  SDL_GL_MakeCurrent(window_, nullptr);
  SDL_GL_DeleteContext(context_);
}

void GlDevice::clear(uint32_t argb, float depth) {
  auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f; };
  gl.ClearColor(channel(16), channel(8), channel(0), channel(24));
  gl.ClearDepth(static_cast<double>(std::clamp(depth, 0.0f, 1.0f)));
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool GlDevice::present() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  PixelRect dst = settings_.windowed
                      ? PixelRect{0, 0, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT}
                      : letterboxRect(w, h);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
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
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  return true;  // a GL context is never lost the way the game means
}

void GlDevice::setViewport(const Viewport& viewport) {
  uint32_t w = std::min<uint32_t>(viewport.width, BACK_BUFFER_WIDTH);
  uint32_t h = std::min<uint32_t>(viewport.height, BACK_BUFFER_HEIGHT);
  uint32_t x = std::min<uint32_t>(viewport.x, BACK_BUFFER_WIDTH);
  uint32_t y = std::min<uint32_t>(viewport.y, BACK_BUFFER_HEIGHT);
  if (w == 0 || h == 0) return;
  gl.Viewport(static_cast<GLint>(x), static_cast<GLint>(BACK_BUFFER_HEIGHT - y - h),
              static_cast<GLsizei>(w), static_cast<GLsizei>(h));
  float n = std::clamp(viewport.minZ, 0.0f, 1.0f);
  float f = std::clamp(viewport.maxZ, 0.0f, 1.0f);
  gl.DepthRange(static_cast<double>(n), static_cast<double>(f));
  gl.UseProgram(program_);
  gl.Uniform4f(uViewport_, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
               static_cast<float>(h));
  // Screen vertices carry their depth-buffer value: undo the depth range.
  float range = f - n;
  if (range > 0.0f)
    gl.Uniform4f(uDepthMap_, 2.0f / range, -2.0f * n / range - 1.0f, 0.0f, 0.0f);
  else
    gl.Uniform4f(uDepthMap_, 0.0f, 0.0f, 0.0f, 0.0f);
}

void GlDevice::setTransform(TransformKind kind, const Matrix& m) {
  transforms_[static_cast<int>(kind)] = m;
}

Matrix GlDevice::getTransform(TransformKind kind) const {
  return transforms_[static_cast<int>(kind)];
}

void GlDevice::setRenderState(RenderState state, bool on) {
  switch (state) {
    case RenderState::AlphaBlend:
      if (on)
        gl.Enable(GL_BLEND);
      else
        gl.Disable(GL_BLEND);
      break;
    case RenderState::DepthTest:
      // Off means neither test nor writes, as the game expects.
      if (on)
        gl.Enable(GL_DEPTH_TEST);
      else
        gl.Disable(GL_DEPTH_TEST);
      break;
    case RenderState::Lighting:
      lighting_ = on;
      break;
  }
}

TextureHandle GlDevice::createTexture(const Image& image) {
  GLint maxSize = 0;
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (image.width == 0 || image.height == 0 || maxSize <= 0 ||
      image.width > static_cast<uint32_t>(maxSize) || image.height > static_cast<uint32_t>(maxSize) ||
      image.pixels.size() != static_cast<uint64_t>(image.width) * image.height)
    return 0;
  while (gl.GetError() != GL_NO_ERROR) {
  }
  GLuint name = 0;
  gl.GenTextures(1, &name);
  gl.BindTexture(GL_TEXTURE_2D, name);
  // Point sampling, wrap addressing, one level.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // 0xAARRGGBB words are BGRA in the reversed packed order on any machine.
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(image.width),
                static_cast<GLsizei>(image.height), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                image.pixels.data());
  gl.BindTexture(GL_TEXTURE_2D, 0);
  if (gl.GetError() != GL_NO_ERROR) {
    gl.DeleteTextures(1, &name);
    return 0;
  }
  TextureHandle handle = nextTexture_++;
  textures_[handle] = name;
  return handle;
}

void GlDevice::releaseTexture(TextureHandle texture) {
  auto it = textures_.find(texture);
  if (it == textures_.end()) return;
  gl.DeleteTextures(1, &it->second);
  textures_.erase(it);
  if (texture_ == texture) texture_ = 0;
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
  std::vector<uint32_t> indices;
  indices.reserve(geometry.indices.size());
  GlMesh mesh;
  for (uint32_t t : order) {
    uint32_t s = subsetOf(t);
    if (mesh.subsets.empty() || mesh.subsets.back().subset != s)
      mesh.subsets.push_back(SubsetRange{s, indices.size(), 0});
    mesh.subsets.back().count += 3;
    for (size_t k = 0; k < 3; ++k) indices.push_back(geometry.indices[size_t{t} * 3 + k]);
  }

  while (gl.GetError() != GL_NO_ERROR) {
  }
  gl.GenVertexArrays(1, &mesh.vao);
  gl.GenBuffers(4, mesh.buffers);
  gl.BindVertexArray(mesh.vao);
  auto upload = [](GLuint buffer, GLenum target, const void* data, size_t bytes) {
    gl.BindBuffer(target, buffer);
    gl.BufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
  };
  upload(mesh.buffers[0], GL_ARRAY_BUFFER, geometry.positions.data(),
         geometry.positions.size() * sizeof(float));
  gl.VertexAttribPointer(ATTR_POSITION, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  gl.EnableVertexAttribArray(ATTR_POSITION);
  if (!geometry.colors.empty()) {
    upload(mesh.buffers[1], GL_ARRAY_BUFFER, geometry.colors.data(),
           geometry.colors.size() * sizeof(uint32_t));
    gl.VertexAttribPointer(ATTR_COLOR, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(uint32_t), nullptr);
    gl.EnableVertexAttribArray(ATTR_COLOR);
    mesh.hasColors = true;
  }
  if (!geometry.texCoords.empty()) {
    upload(mesh.buffers[2], GL_ARRAY_BUFFER, geometry.texCoords.data(),
           geometry.texCoords.size() * sizeof(float));
    gl.VertexAttribPointer(ATTR_TEXCOORD, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    gl.EnableVertexAttribArray(ATTR_TEXCOORD);
    mesh.hasTexCoords = true;
  }
  upload(mesh.buffers[3], GL_ELEMENT_ARRAY_BUFFER, indices.data(), indices.size() * sizeof(uint32_t));
  gl.BindVertexArray(0);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  if (gl.GetError() != GL_NO_ERROR) {
    deleteMesh(mesh);
    return 0;
  }
  MeshHandle handle = nextMesh_++;
  meshes_[handle] = std::move(mesh);
  return handle;
}

void GlDevice::releaseMesh(MeshHandle mesh) {
  auto it = meshes_.find(mesh);
  if (it == meshes_.end()) return;
  deleteMesh(it->second);
  meshes_.erase(it);
}

void GlDevice::bindTexture() {
  auto it = textures_.find(texture_);
  bool textured = it != textures_.end();
  gl.BindTexture(GL_TEXTURE_2D, textured ? it->second : 0);
  gl.Uniform1i(uTextured_, textured ? 1 : 0);
}

void GlDevice::setWorldUniforms(bool lit) {
  const Matrix wvp = matrixMultiply(matrixMultiply(transforms_[static_cast<int>(TransformKind::World)],
                                       transforms_[static_cast<int>(TransformKind::View)]),
                              transforms_[static_cast<int>(TransformKind::Projection)]);
  gl.UniformMatrix4fv(uWorldViewProj_, 1, GL_FALSE, &wvp.m[0][0]);
  gl.Uniform1i(uMode_, lit ? MODE_WORLD_LIT : MODE_WORLD);
  gl.Uniform4f(uEmissive_, material_.emissive[0], material_.emissive[1], material_.emissive[2],
               material_.emissive[3]);
}

void GlDevice::drawScreenFan(const ScreenVertex v[4]) {
  gl.UseProgram(program_);
  gl.Uniform1i(uMode_, MODE_SCREEN);
  bindTexture();
  gl.BindVertexArray(screenVao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, screenVbo_);
  gl.BufferData(GL_ARRAY_BUFFER, 4 * sizeof(ScreenVertex), v, GL_STREAM_DRAW);
  gl.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
  gl.BindVertexArray(0);
}

void GlDevice::drawWorldFan(const WorldVertex v[4]) {
  gl.UseProgram(program_);
  setWorldUniforms(lighting_);
  bindTexture();
  gl.BindVertexArray(worldVao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, worldVbo_);
  gl.BufferData(GL_ARRAY_BUFFER, 4 * sizeof(WorldVertex), v, GL_STREAM_DRAW);
  gl.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
  gl.BindVertexArray(0);
}

void GlDevice::drawMeshSubset(MeshHandle mesh, uint32_t subset) {
  auto it = meshes_.find(mesh);
  if (it == meshes_.end()) return;
  const GlMesh& m = it->second;
  auto range = std::find_if(m.subsets.begin(), m.subsets.end(),
                            [subset](const SubsetRange& r) { return r.subset == subset; });
  if (range == m.subsets.end()) return;
  gl.UseProgram(program_);
  setWorldUniforms(lighting_);
  bindTexture();
  // Missing vertex colours count as opaque white; lit, the alpha comes from
  // the material's diffuse colour instead.
  if (!m.hasColors) {
    float alpha = lighting_ ? std::clamp(material_.diffuse[3], 0.0f, 1.0f) : 1.0f;
    gl.VertexAttrib4f(ATTR_COLOR, 1.0f, 1.0f, 1.0f, alpha);
  }
  if (!m.hasTexCoords) gl.VertexAttrib2f(ATTR_TEXCOORD, 0.0f, 0.0f);
  gl.BindVertexArray(m.vao);
  gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(range->count), GL_UNSIGNED_INT,
                  offsetPointer(range->first * sizeof(uint32_t)));
  gl.BindVertexArray(0);
}

void GlDevice::readBackBuffer(std::vector<uint32_t>& out) {
  std::vector<uint32_t> rows(size_t{BACK_BUFFER_WIDTH} * BACK_BUFFER_HEIGHT);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  gl.ReadPixels(0, 0, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                rows.data());
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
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
  explicit GlBackend(SdlWindow& window) : window_(window) {}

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
    auto* device = new GlDevice(w, context, settings);
    if (!device->init()) {
      delete device;
      return nullptr;
    }
    return device;
  }

  void destroyDevice(GraphicsDevice* device) override { delete device; }

 private:
  SdlWindow& window_;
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

std::unique_ptr<GraphicsBackend> createGlBackend(SdlWindow& window) {
  return std::make_unique<GlBackend>(window);
}

bool readGlBackBuffer(GraphicsDevice& device, std::vector<uint32_t>& out) {
  auto* gl_device = dynamic_cast<GlDevice*>(&device);
  if (!gl_device) return false;
  gl_device->readBackBuffer(out);
  return true;
}

}  // namespace platform
