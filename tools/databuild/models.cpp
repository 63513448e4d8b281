// The 30 models: figures of boxes, prisms and limbs standing on y = 0 and
// facing -z. The game lights models with their emissive colour only, so each
// face gets a material of its colour shaded by the face's direction.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "generators.h"

namespace databuild {

namespace {

struct V3 {
  float x, y, z;
};
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 normalised(V3 a) {
  const float l = std::sqrt(dot(a, a));
  return l > 0 ? a * (1.0f / l) : V3{0, 1, 0};
}

struct Colour {
  float r, g, b;
};

class Figure {
 public:
  // A face of a convex part: its corners in any winding; `inside` is a point
  // inside the part, which decides the outward side.
  void face(std::vector<V3> corners, V3 inside, Colour c) {
    V3 n = cross(corners[1] - corners[0], corners[2] - corners[0]);
    if (dot(n, corners[0] - inside) < 0) {
      std::reverse(corners.begin(), corners.end());
      n = n * -1.0f;
    }
    // Light from above, a little from the front-left.
    const float lit = dot(normalised(n), normalised(V3{-0.35f, 1.0f, -0.55f}));
    const int level = lit > 0.75f ? 0 : lit > 0.3f ? 1 : lit > -0.2f ? 2 : 3;
    static const float kShade[4] = {1.0f, 0.82f, 0.66f, 0.5f};
    std::vector<uint32_t> indices;
    for (const V3& p : corners) {
      indices.push_back(static_cast<uint32_t>(mesh_.positions.size() / 3));
      mesh_.positions.push_back(p.x);
      mesh_.positions.push_back(p.y);
      mesh_.positions.push_back(p.z);
    }
    mesh_.faces.push_back(indices);
    mesh_.faceMaterial.push_back(material(c, kShade[level]));
  }

  // An axis-aligned box.
  void box(float x0, float y0, float z0, float x1, float y1, float z1, Colour c) {
    orientedBox({(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                {(x1 - x0) / 2, (y1 - y0) / 2, (z1 - z0) / 2}, c);
  }
  // The same box on both sides of x = 0.
  void mirroredBox(float x0, float y0, float z0, float x1, float y1, float z1, Colour c) {
    box(x0, y0, z0, x1, y1, z1, c);
    box(-x1, y0, z0, -x0, y1, z1, c);
  }

  // A box of half sizes h along the axes u, v, w about its centre.
  void orientedBox(V3 centre, V3 u, V3 v, V3 w, V3 h, Colour c) {
    std::array<V3, 8> p;
    for (int i = 0; i < 8; ++i)
      p[static_cast<size_t>(i)] = centre + u * ((i & 1) ? h.x : -h.x) + v * ((i & 2) ? h.y : -h.y) +
                                  w * ((i & 4) ? h.z : -h.z);
    static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : kFaces)
      face({p[static_cast<size_t>(f[0])], p[static_cast<size_t>(f[1])], p[static_cast<size_t>(f[2])],
            p[static_cast<size_t>(f[3])]},
           centre, c);
  }

  // A limb: a square bar of the given thickness from a to b.
  void limb(V3 a, V3 b, float thickness, Colour c) {
    const V3 axis = b - a;
    const V3 w = normalised(axis);
    V3 u = normalised(cross(w, std::fabs(w.y) > 0.9f ? V3{1, 0, 0} : V3{0, 1, 0}));
    const V3 v = cross(w, u);
    const float half = std::sqrt(dot(axis, axis)) / 2;
    orientedBox((a + b) * 0.5f, u, v, w, {thickness / 2, thickness / 2, half}, c);
  }
  void mirroredLimb(V3 a, V3 b, float thickness, Colour c) {
    limb(a, b, thickness, c);
    limb({-a.x, a.y, a.z}, {-b.x, b.y, b.z}, thickness, c);
  }

  // A vertical prism of `sides` sides about (cx, cz) from y0 (radius r0) to
  // y1 (radius r1); rz scales the depth (an oval).
  void prism(float cx, float cz, float y0, float y1, float r0, float r1, int sides, Colour c,
             float rz = 1.0f) {
    std::vector<V3> bottom, top;
    for (int k = 0; k < sides; ++k) {
      const float a = 6.2831853f * (static_cast<float>(k) + 0.5f) / static_cast<float>(sides);
      bottom.push_back({cx + r0 * std::cos(a), y0, cz + r0 * rz * std::sin(a)});
      top.push_back({cx + r1 * std::cos(a), y1, cz + r1 * rz * std::sin(a)});
    }
    const V3 inside{cx, (y0 + y1) / 2, cz};
    const bool apex = r1 < 0.001f;
    for (int k = 0; k < sides; ++k) {
      const size_t i = static_cast<size_t>(k), j = static_cast<size_t>((k + 1) % sides);
      if (apex) face({bottom[i], bottom[j], top[i]}, inside, c);
      else face({bottom[i], bottom[j], top[j], top[i]}, inside, c);
    }
    if (r0 > 0.001f) face(bottom, inside, c);
    if (!apex) face(top, inside, c);
  }
  // A rounded body: a stack of prisms through the given (y, radius) rings.
  void lathe(float cx, float cz, const std::vector<std::pair<float, float>>& rings, int sides, Colour c,
             float rz = 1.0f) {
    for (size_t i = 0; i + 1 < rings.size(); ++i)
      prism(cx, cz, rings[i].first, rings[i + 1].first, rings[i].second, rings[i + 1].second, sides, c, rz);
  }

  // The file, its lowest point put on y = 0 (slanted limbs reach a little
  // below the point they end at).
  std::string text() const {
    XMeshDef m = mesh_;
    float low = 0.0f;
    for (size_t i = 1; i < m.positions.size(); i += 3) low = std::min(low, m.positions[i]);
    for (size_t i = 1; i < m.positions.size(); i += 3) m.positions[i] -= low;
    return writeXText(m);
  }

 private:
  uint32_t material(Colour c, float k) {
    const auto key = std::make_pair(std::array<float, 3>{c.r, c.g, c.b}, k);
    const auto it = ids_.find(key);
    if (it != ids_.end()) return it->second;
    XMaterialDef m;
    const float rgb[3] = {c.r * k, c.g * k, c.b * k};
    for (int i = 0; i < 3; ++i) m.diffuse[i] = m.emissive[i] = rgb[i];
    m.diffuse[3] = 1.0f;
    const auto id = static_cast<uint32_t>(mesh_.materials.size());
    mesh_.materials.push_back(m);
    ids_[key] = id;
    return id;
  }
  XMeshDef mesh_;
  std::map<std::pair<std::array<float, 3>, float>, uint32_t> ids_;
};

constexpr Colour kSkin{0.96f, 0.8f, 0.66f};
constexpr Colour kDark{0.08f, 0.07f, 0.1f};
constexpr Colour kWhite{0.96f, 0.96f, 0.94f};
constexpr Colour kGold{0.95f, 0.78f, 0.2f};
constexpr Colour kRed{0.85f, 0.12f, 0.1f};

enum class Hat { None, Witch, Helmet, Mitre, Crown, Hood };

struct Person {
  Colour skin = kSkin, hair, top, legs, arms, shoes = {0.3f, 0.2f, 0.12f};
  Hat hat = Hat::None;
  Colour hatColour = kDark;
  bool robe = false;       // a long skirt or robe instead of trousers
  bool twinTails = false;  // the heroine's hair
  bool longHair = false;
  float scale = 1.0f;      // overall size
};

// Eyes on the -z face of a head whose front is at z = front.
void eyes(Figure& f, float y, float front, float spread, float size, Colour c = kDark) {
  f.mirroredBox(spread - size / 2, y - size / 2, front - 0.02f, spread + size / 2, y + size / 2, front + 0.01f, c);
}

// A person about 1.7 tall (times the scale), feet at y 0, facing -z.
void person(Figure& f, const Person& p) {
  const float s = p.scale;
  auto Y = [s](float y) { return y * s; };
  // Legs and shoes, or a robe to the ankles.
  if (p.robe) {
    f.lathe(0, 0, {{Y(0.06f), 0.36f * s}, {Y(0.5f), 0.3f * s}, {Y(0.95f), 0.2f * s}}, 8, p.legs);
    f.mirroredBox(0.05f * s, 0, -0.16f * s, 0.17f * s, Y(0.06f), 0.06f * s, p.shoes);
  } else {
    f.mirroredBox(0.04f * s, Y(0.08f), -0.08f * s, 0.18f * s, Y(0.8f), 0.08f * s, p.legs);
    f.mirroredBox(0.03f * s, 0, -0.14f * s, 0.19f * s, Y(0.08f), 0.09f * s, p.shoes);
  }
  // Body, arms and hands.
  f.box(-0.22f * s, Y(0.78f), -0.13f * s, 0.22f * s, Y(1.28f), 0.13f * s, p.top);
  f.mirroredBox(0.22f * s, Y(0.78f), -0.08f * s, 0.33f * s, Y(1.26f), 0.08f * s, p.arms);
  f.mirroredBox(0.23f * s, Y(0.68f), -0.07f * s, 0.32f * s, Y(0.78f), 0.07f * s, p.skin);
  // Neck, head, eyes and mouth.
  f.box(-0.06f * s, Y(1.28f), -0.06f * s, 0.06f * s, Y(1.33f), 0.06f * s, p.skin);
  const float hx = 0.16f * s, front = -0.16f * s;
  f.box(-hx, Y(1.33f), front, hx, Y(1.64f), 0.16f * s, p.skin);
  eyes(f, Y(1.49f), front, 0.07f * s, 0.045f * s);
  f.box(-0.04f * s, Y(1.39f), front - 0.015f, 0.04f * s, Y(1.405f), front + 0.01f, {0.7f, 0.3f, 0.3f});
  // Hair: a cap over the top and back, fringe at the front.
  f.box(-hx - 0.02f * s, Y(1.58f), front - 0.02f * s, hx + 0.02f * s, Y(1.68f), 0.18f * s, p.hair);
  f.box(-hx - 0.02f * s, Y(1.36f), 0.06f * s, hx + 0.02f * s, Y(1.6f), 0.18f * s, p.hair);
  if (p.longHair) f.box(-hx, Y(0.95f), 0.1f * s, hx, Y(1.4f), 0.2f * s, p.hair);
  if (p.twinTails) {
    f.mirroredBox(hx + 0.02f * s, Y(1.45f), 0.02f * s, hx + 0.1f * s, Y(1.62f), 0.12f * s, p.hair);
    f.mirroredLimb({hx + 0.08f * s, Y(1.5f), 0.07f * s}, {hx + 0.16f * s, Y(1.0f), 0.1f * s}, 0.09f * s, p.hair);
  }
  switch (p.hat) {
    case Hat::None: break;
    case Hat::Witch:
      f.prism(0, 0, Y(1.66f), Y(1.7f), 0.34f * s, 0.34f * s, 10, p.hatColour);
      f.prism(0, 0.02f, Y(1.7f), Y(1.98f), 0.2f * s, 0.0f, 8, p.hatColour);
      break;
    case Hat::Helmet:
      f.box(-hx - 0.03f * s, Y(1.55f), front - 0.03f * s, hx + 0.03f * s, Y(1.74f), 0.19f * s, p.hatColour);
      f.box(-0.02f * s, Y(1.74f), -0.1f * s, 0.02f * s, Y(1.86f), 0.12f * s, kRed);  // crest
      break;
    case Hat::Mitre:
      f.box(-0.12f * s, Y(1.66f), -0.1f * s, 0.12f * s, Y(1.92f), 0.1f * s, p.hatColour);
      f.box(-0.02f * s, Y(1.7f), -0.115f * s, 0.02f * s, Y(1.88f), -0.1f * s, kGold);
      break;
    case Hat::Crown:
      f.prism(0, 0, Y(1.66f), Y(1.76f), 0.15f * s, 0.17f * s, 8, kGold);
      f.box(-0.02f * s, Y(1.66f), front - 0.03f * s, 0.02f * s, Y(1.74f), front - 0.01f * s, kRed);
      break;
    case Hat::Hood:
      f.box(-hx - 0.04f * s, Y(1.34f), front + 0.02f * s, hx + 0.04f * s, Y(1.72f), 0.2f * s, p.hatColour);
      break;
  }
}

// A pair of flat wings behind the shoulders, spread to the sides.
void wings(Figure& f, float y, Colour c, float span = 0.75f) {
  f.mirroredBox(0.1f, y - 0.1f, 0.16f, 0.1f + span * 0.5f, y + 0.35f, 0.19f, c);
  f.mirroredBox(0.1f + span * 0.5f, y - 0.35f, 0.17f, 0.1f + span, y + 0.45f, 0.2f, c);
}

// A four-legged animal: body along z with the head at -z.
struct Beast {
  Colour fur, belly, nose = kDark;
  float bodyY = 0.55f, bodyH = 0.45f, length = 1.1f, width = 0.5f, legW = 0.14f;
  float headSize = 0.4f;
  bool pointedEars = true, tail = true;
};
void beast(Figure& f, const Beast& b) {
  const float z0 = -b.length / 2, z1 = b.length / 2, hw = b.width / 2;
  f.box(-hw, b.bodyY, z0, hw, b.bodyY + b.bodyH, z1, b.fur);
  f.box(-hw * 0.8f, b.bodyY - 0.02f, z0 + 0.1f, hw * 0.8f, b.bodyY + 0.05f, z1 - 0.1f, b.belly);
  for (float z : {z0 + 0.12f, z1 - 0.12f - b.legW})
    f.mirroredBox(hw - b.legW - 0.02f, 0, z, hw - 0.02f, b.bodyY + 0.05f, z + b.legW, b.fur);
  // Head on a neck at the front, snout forward.
  const float hs = b.headSize, hy = b.bodyY + b.bodyH - 0.05f;
  f.box(-hs / 2, hy, z0 - hs * 0.7f, hs / 2, hy + hs, z0 + hs * 0.3f, b.fur);
  f.box(-hs * 0.28f, hy + 0.02f, z0 - hs * 1.15f, hs * 0.28f, hy + hs * 0.45f, z0 - hs * 0.7f, b.belly);
  f.box(-0.04f, hy + hs * 0.3f, z0 - hs * 1.18f, 0.04f, hy + hs * 0.45f, z0 - hs * 1.1f, b.nose);
  eyes(f, hy + hs * 0.7f, z0 - hs * 0.7f, hs * 0.25f, 0.05f);
  const float top = hy + hs;
  if (b.pointedEars) {
    f.mirroredBox(hs * 0.18f, top, z0 - hs * 0.3f, hs * 0.42f, top + 0.2f, z0 - hs * 0.15f, b.fur);
  }
  if (b.tail) f.limb({0, b.bodyY + b.bodyH * 0.8f, z1}, {0, b.bodyY + b.bodyH + 0.25f, z1 + 0.4f}, 0.1f, b.fur);
}

// A rabbit sitting up: round body, big feet, long ears.
void rabbit(Figure& f, Colour fur, bool horn) {
  f.lathe(0, 0.05f, {{0.0f, 0.28f}, {0.2f, 0.42f}, {0.55f, 0.42f}, {0.85f, 0.26f}}, 10, fur);
  f.mirroredBox(0.1f, 0, -0.38f, 0.3f, 0.1f, 0.05f, fur);  // feet
  f.lathe(0, -0.05f, {{0.8f, 0.18f}, {0.95f, 0.26f}, {1.12f, 0.22f}, {1.2f, 0.1f}}, 10, fur);
  eyes(f, 1.02f, -0.29f, 0.1f, 0.06f, kRed);
  f.box(-0.03f, 0.93f, -0.31f, 0.03f, 0.97f, -0.26f, {0.95f, 0.55f, 0.6f});  // nose
  f.mirroredLimb({0.08f, 1.15f, 0.0f}, {0.14f, 1.55f, 0.06f}, 0.09f, fur);  // ears
  f.mirroredLimb({0.08f, 1.17f, -0.02f}, {0.13f, 1.5f, 0.03f}, 0.05f, {0.95f, 0.65f, 0.7f});
  if (horn) f.prism(0, -0.2f, 1.12f, 1.5f, 0.05f, 0.0f, 6, kGold);
  f.prism(0, 0.45f, 0.15f, 0.35f, 0.1f, 0.08f, 6, kWhite);  // tail
}

std::string buildModel(int id) {
  Figure f;
  // Characters 0..11.
  auto P = [&f](Person p) { person(f, p); };
  switch (id) {
    case 0:  // sinkan: the priest, white and blue robes, mitre
      P({kSkin, {0.55f, 0.45f, 0.35f}, kWhite, {0.25f, 0.35f, 0.75f}, kWhite, {0.3f, 0.2f, 0.12f}, Hat::Mitre, kWhite, true});
      f.limb({0.4f, 0.0f, -0.1f}, {0.4f, 1.8f, -0.1f}, 0.05f, kGold);  // staff
      break;
    case 1:  // kaboko: a fighter in orange with a pumpkin helmet
      P({kSkin, {0.5f, 0.3f, 0.15f}, {0.95f, 0.55f, 0.1f}, {0.45f, 0.3f, 0.15f}, {0.85f, 0.5f, 0.1f}, {0.3f, 0.2f, 0.12f}, Hat::Helmet, {0.95f, 0.5f, 0.05f}});
      break;
    case 2:  // majo_midori: the green witch
      P({kSkin, {0.2f, 0.5f, 0.25f}, {0.15f, 0.6f, 0.3f}, {0.1f, 0.45f, 0.2f}, {0.15f, 0.6f, 0.3f}, {0.2f, 0.15f, 0.1f}, Hat::Witch, {0.1f, 0.4f, 0.15f}, true});
      break;
    case 3:  // senshi3: a fighter in bronze armour
      P({kSkin, {0.3f, 0.2f, 0.1f}, {0.75f, 0.5f, 0.25f}, {0.4f, 0.3f, 0.2f}, {0.7f, 0.45f, 0.2f}, {0.3f, 0.2f, 0.12f}, Hat::Helmet, {0.7f, 0.5f, 0.25f}});
      f.box(-0.36f, 0.7f, -0.25f, -0.34f, 1.15f, 0.05f, {0.6f, 0.4f, 0.2f});  // shield
      break;
    case 4:  // tuintail: the heroine, pink dress and twin tails
      P({kSkin, {0.95f, 0.75f, 0.3f}, {0.95f, 0.45f, 0.65f}, {0.95f, 0.6f, 0.75f}, {0.95f, 0.45f, 0.65f}, {0.6f, 0.2f, 0.3f}, Hat::None, kDark, true, true});
      break;
    case 5:  // senshi2: a fighter in blue and silver
      P({kSkin, {0.15f, 0.15f, 0.2f}, {0.25f, 0.35f, 0.8f}, {0.7f, 0.72f, 0.78f}, {0.7f, 0.72f, 0.78f}, {0.2f, 0.2f, 0.25f}, Hat::Helmet, {0.75f, 0.78f, 0.85f}});
      f.limb({0.42f, 0.75f, -0.05f}, {0.42f, 1.65f, -0.05f}, 0.05f, {0.85f, 0.87f, 0.92f});  // sword
      break;
    case 6:  // majo_aka: the red witch
      P({kSkin, {0.7f, 0.15f, 0.1f}, {0.85f, 0.15f, 0.15f}, {0.6f, 0.08f, 0.1f}, {0.85f, 0.15f, 0.15f}, {0.2f, 0.1f, 0.1f}, Hat::Witch, {0.55f, 0.05f, 0.08f}, true});
      break;
    case 7:  // senshi: a fighter in steel and red
      P({kSkin, {0.35f, 0.25f, 0.15f}, {0.65f, 0.66f, 0.7f}, {0.7f, 0.15f, 0.15f}, {0.6f, 0.62f, 0.66f}, {0.25f, 0.2f, 0.2f}, Hat::None});
      f.limb({0.42f, 0.75f, -0.05f}, {0.42f, 1.65f, -0.05f}, 0.05f, {0.85f, 0.87f, 0.92f});
      break;
    case 8:  // majo_sima: the witch in stripes of violet and white
      P({kSkin, {0.35f, 0.2f, 0.5f}, {0.55f, 0.3f, 0.75f}, {0.95f, 0.9f, 0.95f}, {0.55f, 0.3f, 0.75f}, {0.2f, 0.1f, 0.25f}, Hat::Witch, {0.45f, 0.2f, 0.65f}, true});
      for (float y : {0.25f, 0.55f}) f.prism(0, 0, y, y + 0.1f, 0.33f - y * 0.2f, 0.32f - y * 0.2f, 8, {0.5f, 0.25f, 0.7f});
      break;
    case 9:  // majo_gin: the silver witch
      P({kSkin, {0.8f, 0.82f, 0.88f}, {0.7f, 0.72f, 0.8f}, {0.55f, 0.57f, 0.65f}, {0.7f, 0.72f, 0.8f}, {0.3f, 0.3f, 0.35f}, Hat::Witch, {0.6f, 0.62f, 0.7f}, true, false, true});
      break;
    case 10:  // majo_kin: the golden witch
      P({kSkin, {0.95f, 0.8f, 0.3f}, {0.9f, 0.7f, 0.15f}, {0.75f, 0.55f, 0.1f}, {0.9f, 0.7f, 0.15f}, {0.4f, 0.3f, 0.1f}, Hat::Witch, {0.8f, 0.6f, 0.1f}, true, false, true});
      break;
    case 11:  // majo_siro: the white witch
      P({kSkin, {0.95f, 0.95f, 0.9f}, kWhite, {0.88f, 0.88f, 0.92f}, kWhite, {0.7f, 0.7f, 0.75f}, Hat::Witch, {0.9f, 0.9f, 0.95f}, true, false, true});
      break;
    case 12: {  // ningyo: the spirit, a pale blue wisp with a face
      const Colour body{0.55f, 0.85f, 0.95f};
      f.lathe(0, 0, {{0.0f, 0.1f}, {0.15f, 0.35f}, {0.6f, 0.45f}, {1.0f, 0.4f}, {1.35f, 0.25f}, {1.55f, 0.0f}}, 12, body);
      eyes(f, 1.0f, -0.41f, 0.13f, 0.09f);
      f.box(-0.06f, 0.82f, -0.42f, 0.06f, 0.86f, -0.38f, {0.2f, 0.4f, 0.6f});
      f.mirroredLimb({0.35f, 0.8f, 0.0f}, {0.6f, 1.05f, -0.05f}, 0.1f, body);
      break;
    }
    case 13: {  // neko: the beastman, a cat person with ears and tail
      const Colour fur{0.75f, 0.5f, 0.25f};
      P({fur, {0.55f, 0.35f, 0.15f}, {0.45f, 0.3f, 0.2f}, {0.35f, 0.25f, 0.15f}, fur, fur});
      f.mirroredBox(0.07f, 1.66f, -0.06f, 0.16f, 1.82f, 0.04f, fur);
      f.limb({0, 0.8f, 0.13f}, {0, 1.2f, 0.55f}, 0.07f, fur);
      break;
    }
    case 14:  // tunousagi: the horned rabbit
      rabbit(f, {0.92f, 0.9f, 0.85f}, true);
      break;
    case 15:  // ookami: the wolf
      beast(f, {{0.5f, 0.5f, 0.55f}, {0.75f, 0.75f, 0.78f}, kDark, 0.6f, 0.5f, 1.3f, 0.5f, 0.15f, 0.45f});
      break;
    case 16: {  // kabo: the pumpkin, a jack-o'-lantern on legs
      const Colour orange{0.95f, 0.5f, 0.08f};
      f.mirroredBox(0.1f, 0, -0.08f, 0.22f, 0.45f, 0.08f, {0.2f, 0.45f, 0.15f});
      f.lathe(0, 0, {{0.4f, 0.25f}, {0.6f, 0.6f}, {1.05f, 0.62f}, {1.3f, 0.35f}}, 10, orange);
      f.mirroredBox(0.12f, 0.95f, -0.64f, 0.28f, 1.08f, -0.56f, kDark);  // eyes
      f.box(-0.25f, 0.68f, -0.64f, 0.25f, 0.76f, -0.56f, kDark);        // grin
      f.prism(0, 0, 1.3f, 1.5f, 0.07f, 0.05f, 6, {0.25f, 0.45f, 0.1f});
      f.prism(0, 0, 1.48f, 1.52f, 0.35f, 0.35f, 10, kDark);  // hat brim
      f.prism(0, 0, 1.52f, 1.85f, 0.2f, 0.0f, 8, kDark);
      break;
    }
    case 17: {  // bamp: the vampire bat, dark wings and red eyes
      const Colour fur{0.3f, 0.15f, 0.35f};
      f.mirroredBox(0.06f, 0, -0.05f, 0.14f, 0.35f, 0.05f, fur);
      f.lathe(0, 0, {{0.35f, 0.15f}, {0.6f, 0.3f}, {1.1f, 0.28f}, {1.3f, 0.18f}}, 8, fur);
      f.box(-0.2f, 1.25f, -0.2f, 0.2f, 1.55f, 0.15f, fur);
      eyes(f, 1.42f, -0.2f, 0.09f, 0.07f, kRed);
      f.mirroredBox(0.1f, 1.55f, -0.05f, 0.2f, 1.75f, 0.05f, fur);  // ears
      f.mirroredBox(0.25f, 0.6f, 0.05f, 0.7f, 1.3f, 0.09f, {0.22f, 0.1f, 0.28f});
      f.mirroredBox(0.7f, 0.75f, 0.06f, 1.0f, 1.5f, 0.1f, {0.22f, 0.1f, 0.28f});
      f.mirroredBox(0.02f, 1.28f, -0.205f, 0.05f, 1.33f, -0.19f, kWhite);  // fangs
      break;
    }
    case 18: {  // eyes: the evil eye on a stalk
      f.prism(0, 0, 0, 0.1f, 0.4f, 0.35f, 8, {0.35f, 0.2f, 0.4f});
      f.prism(0, 0, 0.1f, 0.8f, 0.12f, 0.1f, 6, {0.45f, 0.25f, 0.5f});
      f.lathe(0, 0, {{0.75f, 0.15f}, {0.9f, 0.38f}, {1.3f, 0.42f}, {1.55f, 0.3f}, {1.65f, 0.08f}}, 12, kWhite);
      f.box(-0.2f, 1.02f, -0.44f, 0.2f, 1.42f, -0.38f, {0.2f, 0.6f, 0.3f});
      f.box(-0.09f, 1.13f, -0.46f, 0.09f, 1.31f, -0.43f, kDark);
      for (float x : {-0.3f, 0.3f}) f.limb({x, 1.5f, 0}, {x * 1.6f, 1.95f, 0.1f}, 0.05f, {0.45f, 0.25f, 0.5f});
      break;
    }
    case 19:  // tensi: Lilith, a winged figure with a halo
      P({kSkin, {0.2f, 0.1f, 0.2f}, {0.3f, 0.1f, 0.35f}, {0.35f, 0.12f, 0.4f}, kSkin, kDark, Hat::None, kDark, true, false, true});
      wings(f, 1.15f, {0.92f, 0.9f, 0.98f});
      f.prism(0, 0, 1.82f, 1.86f, 0.2f, 0.2f, 10, kGold);
      break;
    case 20: {  // hebi: the dragon, a serpent with legs, small wings and a long neck
      const Colour scale{0.25f, 0.6f, 0.25f}, belly{0.85f, 0.8f, 0.45f};
      f.box(-0.3f, 0.45f, -0.35f, 0.3f, 0.95f, 0.5f, scale);
      for (float z : {-0.3f, 0.3f}) f.mirroredBox(0.18f, 0, z, 0.32f, 0.5f, z + 0.16f, scale);
      f.limb({0, 0.8f, -0.3f}, {0, 1.45f, -0.55f}, 0.22f, scale);
      f.box(-0.17f, 1.35f, -0.95f, 0.17f, 1.62f, -0.45f, scale);   // head
      f.box(-0.12f, 1.3f, -0.95f, 0.12f, 1.38f, -0.55f, belly);    // jaw
      eyes(f, 1.54f, -0.95f, 0.09f, 0.05f, {0.95f, 0.85f, 0.1f});
      f.mirroredLimb({0.1f, 1.6f, -0.5f}, {0.14f, 1.85f, -0.35f}, 0.05f, belly);  // horns
      f.limb({0, 0.7f, 0.5f}, {0, 0.3f, 1.2f}, 0.16f, scale);      // tail
      f.mirroredBox(0.3f, 0.9f, -0.1f, 0.85f, 0.94f, 0.35f, {0.2f, 0.45f, 0.2f});  // wings
      break;
    }
    case 21:  // akuma: the demon, red with horns, wings and a tail
      P({{0.8f, 0.2f, 0.15f}, kDark, {0.25f, 0.08f, 0.1f}, {0.25f, 0.08f, 0.1f}, {0.8f, 0.2f, 0.15f}, kDark});
      f.mirroredLimb({0.12f, 1.64f, 0.0f}, {0.2f, 1.9f, 0.05f}, 0.06f, {0.9f, 0.85f, 0.7f});
      wings(f, 1.05f, {0.2f, 0.05f, 0.08f}, 0.6f);
      f.limb({0, 0.8f, 0.13f}, {0, 0.2f, 0.6f}, 0.06f, {0.8f, 0.2f, 0.15f});
      break;
    case 22: {  // kumo: the great spider, eight bent legs
      const Colour body{0.25f, 0.22f, 0.2f}, mark{0.8f, 0.15f, 0.1f};
      f.lathe(0, 0.35f, {{0.55f, 0.3f}, {0.8f, 0.5f}, {1.2f, 0.45f}, {1.35f, 0.2f}}, 10, body);
      f.box(-0.12f, 1.2f, 0.2f, 0.12f, 1.36f, 0.5f, mark);
      f.lathe(0, -0.35f, {{0.6f, 0.2f}, {0.75f, 0.3f}, {1.0f, 0.28f}, {1.1f, 0.15f}}, 8, body);
      for (float x : {-0.08f, 0.08f}) eyes(f, 0.92f, -0.63f, x + 0.04f, 0.05f, kRed);
      for (int k = 0; k < 4; ++k) {
        const float z = -0.4f + 0.3f * static_cast<float>(k);
        f.mirroredLimb({0.2f, 0.85f, z}, {0.65f, 1.5f, z * 1.3f}, 0.08f, body);
        f.mirroredLimb({0.65f, 1.5f, z * 1.3f}, {0.95f, 0.0f, z * 1.6f}, 0.07f, body);
      }
      break;
    }
    case 23: {  // ooku: the orc, big and green with tusks and a club
      Person p{{0.4f, 0.6f, 0.25f}, kDark, {0.45f, 0.32f, 0.2f}, {0.35f, 0.25f, 0.15f}, {0.4f, 0.6f, 0.25f}, kDark};
      p.scale = 1.15f;
      P(p);
      f.mirroredBox(0.05f, 1.56f, -0.2f, 0.09f, 1.66f, -0.17f, kWhite);
      f.limb({0.45f, 0.8f, -0.1f}, {0.5f, 1.6f, -0.3f}, 0.12f, {0.45f, 0.3f, 0.15f});
      break;
    }
    case 24:  // woman1: Epsilon, a queen in a dark violet gown with a crown
      P({kSkin, {0.15f, 0.1f, 0.3f}, {0.35f, 0.1f, 0.5f}, {0.3f, 0.08f, 0.45f}, {0.35f, 0.1f, 0.5f}, kDark, Hat::Crown, kGold, true, false, true});
      f.box(-0.3f, 1.1f, 0.14f, 0.3f, 1.28f, 0.3f, {0.55f, 0.1f, 0.15f});  // collar
      break;
    case 25:  // woman2: Alpha and Beta, a sorceress in crimson with a staff
      P({kSkin, {0.85f, 0.85f, 0.9f}, {0.75f, 0.1f, 0.2f}, {0.55f, 0.05f, 0.12f}, {0.75f, 0.1f, 0.2f}, kDark, Hat::Hood, {0.5f, 0.05f, 0.1f}, true, false, true});
      f.limb({0.42f, 0.0f, -0.1f}, {0.42f, 1.85f, -0.1f}, 0.05f, kDark);
      f.prism(0.42f, -0.1f, 1.8f, 1.95f, 0.08f, 0.0f, 6, {0.3f, 0.8f, 0.95f});
      break;
    case 26:  // usagi_kin: the golden rabbit
      rabbit(f, kGold, false);
      break;
    case 27: {  // nezumi: the mouse standing up, round ears and a long tail
      const Colour fur{0.6f, 0.58f, 0.6f}, pink{0.95f, 0.65f, 0.7f};
      f.mirroredBox(0.08f, 0, -0.25f, 0.24f, 0.08f, 0.05f, pink);
      f.lathe(0, 0, {{0.05f, 0.25f}, {0.4f, 0.38f}, {0.85f, 0.3f}, {1.05f, 0.18f}}, 10, fur);
      f.lathe(0, -0.05f, {{1.0f, 0.15f}, {1.2f, 0.24f}, {1.38f, 0.14f}}, 10, fur);
      f.box(-0.08f, 1.1f, -0.4f, 0.08f, 1.22f, -0.2f, fur);  // snout
      f.box(-0.03f, 1.15f, -0.42f, 0.03f, 1.2f, -0.39f, pink);
      eyes(f, 1.27f, -0.24f, 0.08f, 0.05f);
      f.mirroredBox(0.12f, 1.32f, -0.02f, 0.32f, 1.55f, 0.02f, fur);
      f.mirroredBox(0.15f, 1.35f, -0.03f, 0.29f, 1.52f, -0.02f, pink);
      f.limb({0, 0.2f, 0.3f}, {0, 0.05f, 0.9f}, 0.04f, pink);
      break;
    }
    case 28: {  // takarabako: the treasure chest, wood with gold bands and a lock
      const Colour wood{0.55f, 0.33f, 0.14f};
      f.box(-0.6f, 0.0f, -0.4f, 0.6f, 0.55f, 0.4f, wood);
      f.box(-0.62f, 0.55f, -0.42f, 0.62f, 0.85f, 0.42f, {0.6f, 0.37f, 0.16f});
      for (float x : {-0.45f, 0.38f}) f.box(x, 0.0f, -0.43f, x + 0.07f, 0.87f, 0.43f, kGold);
      f.box(-0.64f, 0.52f, -0.44f, 0.64f, 0.58f, 0.44f, kGold);
      f.box(-0.08f, 0.4f, -0.46f, 0.08f, 0.6f, -0.42f, {0.98f, 0.9f, 0.4f});
      break;
    }
    default: {  // obs: a wooden signpost
      const Colour wood{0.6f, 0.42f, 0.22f};
      f.box(-0.06f, 0.0f, -0.06f, 0.06f, 1.5f, 0.06f, wood);
      f.box(-0.5f, 1.0f, -0.1f, 0.5f, 1.45f, -0.06f, {0.75f, 0.58f, 0.35f});
      for (float y : {1.12f, 1.22f, 1.32f}) f.box(-0.38f, y, -0.11f, 0.38f, y + 0.03f, -0.1f, {0.3f, 0.2f, 0.1f});
      f.prism(0, 0, 1.5f, 1.6f, 0.08f, 0.0f, 4, wood);
      break;
    }
  }
  return f.text();
}

}  // namespace

Bytes makeModel(int id) {
  const std::string text = buildModel(id);
  return Bytes(text.begin(), text.end());
}

}  // namespace databuild
