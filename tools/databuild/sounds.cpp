// The 29 sounds, synthesised: 26 short effects suited to where the game plays
// them, and three music loops (title, field, battle) of a melody over a bass
// line that end where they begin, so they loop without a seam.
#include <algorithm>
#include <cmath>
#include <vector>

#include "generators.h"

namespace databuild {

namespace {

constexpr double kRate = 22050.0;
constexpr double kTau = 6.283185307179586;

enum class Wave { Sine, Triangle, Square, Saw, Noise };

struct Track {
  std::vector<double> s;
  uint32_t noise = 12345;

  explicit Track(double seconds) : s(static_cast<size_t>(seconds * kRate + 0.5), 0.0) {}

  double osc(Wave w, double phase) {
    const double p = phase - std::floor(phase);
    switch (w) {
      case Wave::Sine: return std::sin(kTau * p);
      case Wave::Triangle: return 4.0 * std::fabs(p - 0.5) - 1.0;
      case Wave::Square: return p < 0.5 ? 0.7 : -0.7;
      case Wave::Saw: return 2.0 * p - 1.0;
      case Wave::Noise:
        noise = noise * 1103515245u + 12345u;
        return static_cast<double>((noise >> 8) & 0xFFFF) / 32767.5 - 1.0;
    }
    return 0.0;
  }

  // A tone from `start` for `length` seconds whose frequency glides from f0
  // to f1, with a short attack and a decay to silence at its end. `vibrato`
  // is a depth in semitones at 6 Hz.
  void tone(double start, double length, double f0, double f1, double amp, Wave w,
            double attack = 0.005, double vibrato = 0.0, double curve = 1.0) {
    const size_t from = static_cast<size_t>(start * kRate);
    const size_t n = static_cast<size_t>(length * kRate);
    double phase = 0.0;
    for (size_t i = 0; i < n && from + i < s.size(); ++i) {
      const double t = static_cast<double>(i) / kRate, u = static_cast<double>(i) / static_cast<double>(n);
      double f = f0 * std::pow(f1 / f0, u);
      if (vibrato > 0) f *= std::pow(2.0, vibrato / 12.0 * std::sin(kTau * 6.0 * t));
      phase += f / kRate;
      // A 5 ms release at the end keeps even a sustained tone free of a click.
      const double release = std::min(1.0, static_cast<double>(n - i) / (0.005 * kRate));
      const double env = std::min(1.0, t / attack) * std::pow(1.0 - u, curve) * release;
      s[from + i] += amp * env * osc(w, phase);
    }
  }
  // Noise through a one-pole low-pass (0 < smooth < 1: higher is darker).
  void hiss(double start, double length, double amp, double smooth0, double smooth1,
            double attack = 0.003, double curve = 1.5) {
    const size_t from = static_cast<size_t>(start * kRate);
    const size_t n = static_cast<size_t>(length * kRate);
    double y = 0.0;
    for (size_t i = 0; i < n && from + i < s.size(); ++i) {
      const double t = static_cast<double>(i) / kRate, u = static_cast<double>(i) / static_cast<double>(n);
      const double k = smooth0 + (smooth1 - smooth0) * u;
      y = k * y + (1.0 - k) * osc(Wave::Noise, 0);
      const double env = std::min(1.0, t / attack) * std::pow(1.0 - u, curve);
      s[from + i] += amp * env * y * (1.0 / (1.0 - k + 0.05));
    }
  }

  Bytes wav(double gain = 1.0) const {
    double peak = 0.0;
    for (double v : s) peak = std::max(peak, std::fabs(v));
    const double scale = peak > 0 ? 0.8 * 32767.0 * gain / peak : 0.0;
    std::vector<int16_t> out;
    out.reserve(s.size());
    for (double v : s) out.push_back(static_cast<int16_t>(std::lround(std::clamp(v * scale, -32767.0, 32767.0))));
    return encodeWav(static_cast<uint32_t>(kRate), 1, out);
  }
};

double note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

Bytes makeEffect(int id) {
  switch (id) {
    case 0: {  // puyo: a soft, bouncy blip for cursors and confirmations
      Track t(0.09);
      t.tone(0, 0.09, 700, 1100, 1.0, Wave::Sine, 0.003, 0, 2.0);
      return t.wav(0.7);
    }
    case 1: {  // pause: a two-note chime up
      Track t(0.35);
      t.tone(0, 0.2, note(15), note(15), 1.0, Wave::Triangle);
      t.tone(0.1, 0.25, note(22), note(22), 1.0, Wave::Triangle);
      return t.wav(0.7);
    }
    case 2: {  // tum: a low thump
      Track t(0.15);
      t.tone(0, 0.15, 160, 60, 1.0, Wave::Sine, 0.002, 0, 2.0);
      return t.wav();
    }
    case 3: {  // walk: a short footstep
      Track t(0.07);
      t.hiss(0, 0.07, 1.0, 0.85, 0.9, 0.002, 3.0);
      t.tone(0, 0.05, 120, 80, 0.6, Wave::Sine);
      return t.wav(0.6);
    }
    case 4: {  // swing: a whoosh
      Track t(0.25);
      t.hiss(0, 0.25, 1.0, 0.95, 0.6, 0.08, 2.0);
      return t.wav(0.8);
    }
    case 5: {  // hit: a thud with a crack
      Track t(0.2);
      t.hiss(0, 0.12, 1.0, 0.4, 0.8, 0.001, 2.5);
      t.tone(0, 0.2, 200, 55, 1.0, Wave::Sine, 0.001, 0, 2.0);
      return t.wav();
    }
    case 6: {  // himei: a falling cry
      Track t(0.45);
      t.tone(0, 0.45, 1000, 450, 1.0, Wave::Saw, 0.02, 0.6, 1.2);
      return t.wav(0.6);
    }
    case 7: {  // himei2: a higher cry that rises and falls
      Track t(0.55);
      t.tone(0, 0.25, 900, 1500, 1.0, Wave::Saw, 0.02, 0.5, 0.2);
      t.tone(0.25, 0.3, 1500, 700, 1.0, Wave::Saw, 0.005, 0.5, 1.0);
      return t.wav(0.6);
    }
    case 8: {  // bom: an explosion
      Track t(0.8);
      t.hiss(0, 0.8, 1.0, 0.9, 0.97, 0.002, 1.8);
      t.tone(0, 0.5, 90, 35, 0.8, Wave::Sine, 0.002, 0, 1.5);
      return t.wav();
    }
    case 9: {  // mahou: a rising shimmer as a spell starts
      Track t(0.6);
      for (int k = 0; k < 6; ++k)
        t.tone(0.07 * k, 0.25, note(12 + 4 * k), note(12 + 4 * k), 0.6, Wave::Sine, 0.01, 0.2);
      return t.wav(0.7);
    }
    case 10: {  // mahou2: a gentle healing glissando
      Track t(0.7);
      t.tone(0, 0.7, note(7), note(31), 1.0, Wave::Sine, 0.05, 0.3, 0.8);
      t.tone(0.05, 0.65, note(14), note(38), 0.5, Wave::Sine, 0.05, 0.3, 0.8);
      return t.wav(0.7);
    }
    case 11: {  // fail: a low two-note buzz, downward
      Track t(0.28);
      t.tone(0, 0.13, 220, 220, 1.0, Wave::Square, 0.003, 0, 0.3);
      t.tone(0.14, 0.14, 160, 160, 1.0, Wave::Square, 0.003, 0, 0.5);
      return t.wav(0.5);
    }
    case 12: {  // kachi: the click of equipment put on
      Track t(0.1);
      t.tone(0, 0.1, 2500, 2400, 1.0, Wave::Triangle, 0.001, 0, 4.0);
      t.tone(0, 0.08, 3700, 3600, 0.6, Wave::Sine, 0.001, 0, 4.0);
      return t.wav(0.6);
    }
    case 13: {  // end: the dramatic sweep into a battle
      Track t(0.8);
      t.tone(0, 0.8, 1200, 100, 1.0, Wave::Saw, 0.005, 0.3, 0.7);
      t.hiss(0, 0.8, 0.4, 0.5, 0.95, 0.01, 1.0);
      return t.wav(0.7);
    }
    case 14: {  // error: three short buzzes
      Track t(0.36);
      for (int k = 0; k < 3; ++k) t.tone(0.12 * k, 0.09, 150, 150, 1.0, Wave::Square, 0.002, 0, 0.2);
      return t.wav(0.5);
    }
    case 15: {  // save: a bright rising arpeggio
      Track t(0.55);
      const int steps[4] = {3, 7, 10, 15};
      for (int k = 0; k < 4; ++k) t.tone(0.08 * k, 0.3, note(steps[k] + 12), note(steps[k] + 12), 0.7, Wave::Triangle);
      return t.wav(0.7);
    }
    case 16: {  // escape: a quick falling whistle
      Track t(0.3);
      t.tone(0, 0.3, 2000, 500, 1.0, Wave::Sine, 0.005, 0, 0.8);
      return t.wav(0.7);
    }
    case 17: {  // hawling: a howl
      Track t(0.9);
      t.tone(0, 0.35, 300, 620, 1.0, Wave::Saw, 0.1, 0.3, 0.0);
      t.tone(0.35, 0.55, 620, 380, 1.0, Wave::Saw, 0.01, 0.4, 1.0);
      return t.wav(0.6);
    }
    case 18: {  // alarm: a two-tone siren pulse
      Track t(0.4);
      t.tone(0, 0.2, 700, 700, 1.0, Wave::Square, 0.005, 0, 0.2);
      t.tone(0.2, 0.2, 930, 930, 1.0, Wave::Square, 0.005, 0, 0.2);
      return t.wav(0.45);
    }
    case 19: {  // amulet: a sparkling bell
      Track t(0.6);
      t.tone(0, 0.6, note(27), note(27), 1.0, Wave::Sine, 0.002, 0, 2.0);
      t.tone(0, 0.5, note(27) * 2.76, note(27) * 2.76, 0.5, Wave::Sine, 0.002, 0, 3.0);
      t.tone(0.12, 0.45, note(34), note(34), 0.6, Wave::Sine, 0.002, 0, 2.0);
      return t.wav(0.7);
    }
    case 20: {  // coin: two quick high notes
      Track t(0.3);
      t.tone(0, 0.08, note(14), note(14), 1.0, Wave::Square, 0.002, 0, 0.3);
      t.tone(0.07, 0.23, note(19), note(19), 1.0, Wave::Square, 0.002, 0, 1.2);
      return t.wav(0.45);
    }
    case 21: {  // warp: a wobbling rise
      Track t(0.55);
      t.tone(0, 0.55, 200, 1600, 1.0, Wave::Triangle, 0.01, 2.0, 0.6);
      return t.wav(0.7);
    }
    case 22: {  // kure: an asking two-tone, upward
      Track t(0.35);
      t.tone(0, 0.15, note(0), note(0), 1.0, Wave::Triangle, 0.01, 0, 0.3);
      t.tone(0.15, 0.2, note(5), note(9), 1.0, Wave::Triangle, 0.01, 0, 1.0);
      return t.wav(0.7);
    }
    case 23: {  // m_call: an ominous low chord with a tremolo
      Track t(0.9);
      for (int st : {-33, -30, -27}) t.tone(0, 0.9, note(st), note(st), 1.0, Wave::Saw, 0.1, 0.4, 1.0);
      return t.wav(0.6);
    }
    case 24: {  // mizu08: a splash of water with bubbles
      Track t(0.5);
      t.hiss(0, 0.45, 1.0, 0.7, 0.9, 0.005, 2.0);
      for (int k = 0; k < 4; ++k) t.tone(0.05 + 0.09 * k, 0.06, 500 + 140 * k, 900 + 200 * k, 0.4, Wave::Sine, 0.002);
      return t.wav(0.7);
    }
    default: {  // 25 bell: a short fanfare for a level gained
      Track t(0.8);
      const int steps[3] = {3, 7, 15};
      for (int k = 0; k < 3; ++k) {
        const double len = k == 2 ? 0.5 : 0.13;
        t.tone(0.13 * k, len, note(steps[k]), note(steps[k]), 0.8, Wave::Square, 0.003, 0, 0.8);
        t.tone(0.13 * k, len, note(steps[k] + 12), note(steps[k] + 12), 0.4, Wave::Sine, 0.003, 0, 1.0);
      }
      return t.wav(0.6);
    }
  }
}

// A loop of `beats` beats at `bpm`: each note is (semitones from A4 or 99
// for a rest, length in beats); the melody and the bass each fill the loop.
struct NoteSpan {
  int pitch;
  double beats;
};
Bytes makeLoop(double bpm, const std::vector<NoteSpan>& melody, Wave melodyWave,
               const std::vector<NoteSpan>& bass, Wave bassWave, const std::vector<NoteSpan>& drums) {
  const double beat = 60.0 / bpm;
  double total = 0;
  for (const NoteSpan& n : melody) total += n.beats;
  Track t(total * beat);
  auto play = [&](const std::vector<NoteSpan>& line, Wave w, double amp, double curve) {
    double at = 0;
    for (const NoteSpan& n : line) {
      // Each note fades out before the next begins, so the loop's end is silent.
      if (n.pitch != 99) t.tone(at * beat, n.beats * beat * 0.95, note(n.pitch), note(n.pitch), amp, w, 0.01, 0.1, curve);
      at += n.beats;
    }
  };
  play(melody, melodyWave, 0.5, 0.7);
  play(bass, bassWave, 0.45, 0.4);
  double at = 0;
  for (const NoteSpan& d : drums) {  // pitch 0: a kick, 1: a hi-hat
    if (d.pitch == 0) t.tone(at * beat, 0.12, 150, 50, 0.5, Wave::Sine, 0.002, 0, 2.0);
    else if (d.pitch == 1) t.hiss(at * beat, 0.05, 0.12, 0.2, 0.3, 0.001, 3.0);
    at += d.beats;
  }
  return t.wav(0.55);
}

Bytes makeMusic(int id) {
  // Pitches in semitones from A4 (0 = A4, 3 = C5, -9 = C4, -21 = C3).
  if (id == 26) {  // the title: a slow air in A minor
    const std::vector<NoteSpan> melody = {
        {0, 1}, {3, 1}, {7, 1}, {5, 1}, {3, 2}, {2, 1}, {0, 1}, {-2, 1}, {0, 1}, {2, 1}, {3, 1},
        {2, 3}, {99, 1}, {0, 1}, {3, 1}, {7, 1}, {10, 1}, {8, 2}, {7, 1}, {5, 1}, {3, 1}, {2, 1},
        {-1, 1}, {2, 1}, {0, 4}};
    const std::vector<NoteSpan> bass = {{-24, 4}, {-19, 4}, {-26, 4}, {-17, 4}, {-24, 4}, {-16, 4}, {-22, 4}, {-24, 4}};
    return makeLoop(76, melody, Wave::Triangle, bass, Wave::Sine, {});
  }
  if (id == 27) {  // the field: a cheerful walk in C major
    const std::vector<NoteSpan> melody = {
        {3, 1}, {7, 0.5}, {10, 0.5}, {15, 1}, {10, 1}, {12, 0.5}, {10, 0.5}, {8, 0.5}, {7, 0.5}, {5, 2},
        {5, 1}, {8, 0.5}, {12, 0.5}, {14, 1}, {12, 1}, {10, 0.5}, {8, 0.5}, {7, 0.5}, {5, 0.5}, {7, 2},
        {3, 1}, {7, 0.5}, {10, 0.5}, {15, 1}, {17, 1}, {15, 0.5}, {12, 0.5}, {10, 0.5}, {8, 0.5}, {7, 2},
        {5, 1}, {8, 1}, {7, 1}, {2, 1}, {3, 3}, {99, 1}};
    std::vector<NoteSpan> bass;
    for (int root : {-21, -16, -19, -14, -21, -16, -14, -21})
      for (int k : {0, 7, 12, 7}) {
        bass.push_back({root + k, 0.5});
        bass.push_back({99, 0.5});
      }
    std::vector<NoteSpan> drums;
    for (int k = 0; k < 32; ++k) drums.push_back({k % 2 == 0 ? 0 : 1, 1});
    return makeLoop(120, melody, Wave::Square, bass, Wave::Triangle, drums);
  }
  // The battle: a driving line in D minor over running eighths.
  const std::vector<NoteSpan> melody = {
      {5, 0.5}, {5, 0.5}, {8, 0.5}, {5, 0.5}, {12, 1}, {10, 1}, {8, 0.5}, {7, 0.5}, {5, 0.5}, {3, 0.5},
      {5, 2}, {5, 0.5}, {5, 0.5}, {8, 0.5}, {10, 0.5}, {12, 1}, {15, 1}, {13, 0.5}, {12, 0.5}, {10, 0.5},
      {12, 0.5}, {8, 2}, {17, 1}, {15, 0.5}, {13, 0.5}, {12, 1}, {10, 1}, {8, 0.5}, {10, 0.5}, {12, 0.5},
      {8, 0.5}, {7, 2}, {5, 1}, {8, 1}, {7, 1}, {4, 1}, {5, 3}, {99, 1}};
  std::vector<NoteSpan> bass;
  for (int root : {-31, -31, -28, -26, -31, -33, -35, -31})
    for (int k = 0; k < 8; ++k) bass.push_back({root + (k % 4 == 3 ? 12 : 0), 0.5});
  std::vector<NoteSpan> drums;
  for (int k = 0; k < 64; ++k) drums.push_back({k % 4 == 0 || k % 4 == 2 ? 0 : 1, 0.5});
  return makeLoop(150, melody, Wave::Saw, bass, Wave::Square, drums);
}

}  // namespace

Bytes makeSound(int id) { return id < 26 ? makeEffect(id) : makeMusic(id); }

}  // namespace databuild
