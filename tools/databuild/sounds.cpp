#include "generators.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace databuild {

// Effects are short tones of their own pitch and length; the three music
// pieces are looping arpeggios.
Bytes makeSound(int id) {
  const uint32_t rate = 22050;
  std::vector<int16_t> samples;
  if (id < 26) {
    const double freq = 220.0 * std::pow(2.0, (id % 13) / 6.0);
    const double seconds = 0.08 + 0.02 * (id % 7);
    const size_t n = static_cast<size_t>(seconds * rate);
    for (size_t i = 0; i < n; ++i) {
      double t = static_cast<double>(i) / rate;
      double env = 1.0 - static_cast<double>(i) / static_cast<double>(n);
      samples.push_back(static_cast<int16_t>(8000.0 * env * std::sin(6.283185 * freq * t)));
    }
  } else {
    static const double kRoots[3] = {220.0, 261.63, 196.0};
    const double root = kRoots[id - 26];
    const double steps[8] = {1.0, 1.25, 1.5, 2.0, 1.5, 1.25, 1.0, 0.75};
    const size_t note = rate / 4;
    for (int k = 0; k < 16; ++k) {
      double freq = root * steps[k % 8];
      for (size_t i = 0; i < note; ++i) {
        double t = static_cast<double>(i) / rate;
        double env = std::min(1.0, 8.0 * (1.0 - static_cast<double>(i) / note));
        samples.push_back(static_cast<int16_t>(5000.0 * env * std::sin(6.283185 * freq * t)));
      }
    }
  }
  return databuild::encodeWav(rate, 1, samples);
}

}  // namespace databuild
