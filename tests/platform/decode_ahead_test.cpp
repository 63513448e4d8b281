// Decoding done ahead on worker threads: what is taken is what decoding at
// that moment gives, found by content, once per job; the rest is done when
// asked.
#include "platform/decode_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "harness/test_sounds.h"
#include "platform/wav.h"
#include "writers.h"

namespace {

std::vector<uint8_t> picture(uint32_t w, uint32_t h, uint32_t seed) {
  std::vector<uint32_t> px(size_t{w} * h);
  for (size_t i = 0; i < px.size(); ++i) px[i] = i % 7 == 0 ? 0xFF00FF00u : 0xFF000000u | uint32_t(i * seed);
  return databuild::encodePng(w, h, px);
}

class DecodeAhead : public ::testing::Test {
 protected:
  void TearDown() override { platform::stopDecodingAhead(); }
};

TEST_F(DecodeAhead, TakesGiveWhatDecodingThenGives) {
  const std::vector<std::vector<uint8_t>> images = {picture(300, 200, 3), picture(32, 32, 5),
                                                    picture(32, 32, 5), picture(13, 70, 11)};
  const std::vector<int16_t> wave = {0, 1000, -1000, 32767, -32768, 5};
  harness::Bytes waveBytes;
  for (int16_t v : wave) {
    waveBytes.push_back(static_cast<uint8_t>(v & 0xFF));
    waveBytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  const harness::Bytes wav = harness::makeTestWav(1, 22050, 16, waveBytes);
  std::vector<uint8_t> garbage(500, 0x5A);

  platform::startDecodingAhead([&](platform::AheadPlan& plan) {
    // The plan's own copies: results are found by content, not by address.
    std::vector<uint8_t> all;
    for (const auto& i : images) all.insert(all.end(), i.begin(), i.end());
    all.insert(all.end(), wav.begin(), wav.end());
    all.insert(all.end(), garbage.begin(), garbage.end());
    const uint8_t* at = plan.keep(std::move(all)).data();
    for (const auto& i : images) {
      plan.addTexture(at, i.size(), 0xFF00FF00u);
      at += i.size();
    }
    platform::WavSound sound;
    ASSERT_EQ(platform::readWav(at, wav.size(), sound), platform::WavError::None);
    plan.addSound(sound.format, sound.samples, sound.sampleBytes, 44100);
    at += wav.size();
    plan.addTexture(at, garbage.size(), 0xFF00FF00u);
  });

  // The two equal pictures were two jobs; a third take of them, and a
  // picture never planned, are decoded there and then.
  for (const std::vector<uint8_t>* bytes :
       {&images[0], &images[1], &images[2], &images[1], &images[3]}) {
    platform::Image want, got;
    ASSERT_TRUE(platform::decodeTexture(bytes->data(), bytes->size(), 0xFF00FF00u, want));
    ASSERT_TRUE(platform::decodeTextureAhead(bytes->data(), bytes->size(), 0xFF00FF00u, got));
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.pixels, want.pixels);
  }
  const std::vector<uint8_t> other = picture(16, 16, 9);
  platform::Image img;
  EXPECT_TRUE(platform::decodeTextureAhead(other.data(), other.size(), 0xFF00FF00u, img));
  EXPECT_EQ(img.width, 16u);
  // The same bytes with another key are other work.
  platform::Image keyless, want;
  ASSERT_TRUE(platform::decodeTextureAhead(images[3].data(), images[3].size(), 0x12345678u, keyless));
  ASSERT_TRUE(platform::decodeTexture(images[3].data(), images[3].size(), 0x12345678u, want));
  EXPECT_EQ(keyless.pixels, want.pixels);
  // A failed decode done ahead fails when taken.
  EXPECT_FALSE(platform::decodeTextureAhead(garbage.data(), garbage.size(), 0xFF00FF00u, img));

  platform::WavSound sound;
  ASSERT_EQ(platform::readWav(wav.data(), wav.size(), sound), platform::WavError::None);
  std::vector<int16_t> converted, plain;
  ASSERT_TRUE(platform::convertToStereo16Ahead(sound.format, sound.samples, sound.sampleBytes, 44100, converted));
  ASSERT_TRUE(platform::convertToStereo16(sound.format, sound.samples, sound.sampleBytes, 44100, plain));
  EXPECT_EQ(converted, plain);
  // At another rate it is other work, done when asked.
  ASSERT_TRUE(platform::convertToStereo16Ahead(sound.format, sound.samples, sound.sampleBytes, 48000, converted));
  ASSERT_TRUE(platform::convertToStereo16(sound.format, sound.samples, sound.sampleBytes, 48000, plain));
  EXPECT_EQ(converted, plain);
}

TEST_F(DecodeAhead, WhatIsNotTakenIsDroppedAndLaterWorkIsDoneWhenAsked) {
  const std::vector<uint8_t> a = picture(64, 64, 3);
  for (int round = 0; round < 3; ++round) {
    platform::startDecodingAhead([&](platform::AheadPlan& plan) {
      const std::vector<uint8_t>& copy = plan.keep(std::vector<uint8_t>(a));
      for (int i = 0; i < 20; ++i) plan.addTexture(copy.data(), copy.size(), 0xFF00FF00u);
    });
    // A second start while the first runs does nothing.
    platform::startDecodingAhead([](platform::AheadPlan&) { FAIL() << "a second plan ran"; });
    platform::stopDecodingAhead();
  }
  platform::Image img;
  EXPECT_TRUE(platform::decodeTextureAhead(a.data(), a.size(), 0xFF00FF00u, img));
  EXPECT_EQ(img.width, 64u);
  // A plan that finds nothing to do leaves every decode to its caller.
  platform::startDecodingAhead([](platform::AheadPlan&) {});
  EXPECT_TRUE(platform::decodeTextureAhead(a.data(), a.size(), 0xFF00FF00u, img));
}

std::vector<uint8_t> quadModel(float height) {
  const std::string text = "xof 0302txt 0064\nFrame root { Mesh m { 4; 0;0;0;, 1;0;0;, 1;" +
                           std::to_string(height) + ";0;, 0;1;0;; 1; 4;0,1,2,3;; } }\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}

TEST_F(DecodeAhead, AFileReadAheadIsHandedOverOnceAndModelsAreParsedAhead) {
  EXPECT_EQ(platform::takeFileReadAhead("data.bin"), nullptr);  // no workers running
  const std::vector<uint8_t> model = quadModel(2.5f), broken(40, 0x20);
  const uint8_t* keptAt = nullptr;
  platform::startDecodingAhead([&](platform::AheadPlan& plan) {
    std::vector<uint8_t> file = model;
    file.insert(file.end(), broken.begin(), broken.end());
    const std::vector<uint8_t>& kept = plan.keepFile("data.bin", std::move(file));
    keptAt = kept.data();
    plan.addModel(kept.data(), model.size());
    plan.addModel(kept.data() + model.size(), broken.size());
  });
  // The first take of the name gets the very bytes the jobs point into; a
  // second take, or another name, reads for itself.
  std::shared_ptr<const std::vector<uint8_t>> file = platform::takeFileReadAhead("data.bin");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->data(), keptAt);
  ASSERT_EQ(file->size(), model.size() + broken.size());
  EXPECT_TRUE(std::equal(model.begin(), model.end(), file->begin()));
  EXPECT_EQ(platform::takeFileReadAhead("data.bin"), nullptr);
  EXPECT_EQ(platform::takeFileReadAhead("other.bin"), nullptr);

  platform::XModel want, got;
  ASSERT_TRUE(platform::loadXModel(model.data(), model.size(), want));
  ASSERT_TRUE(platform::loadXModelAhead(file->data(), model.size(), got));
  EXPECT_EQ(got.mesh.positions, want.mesh.positions);
  EXPECT_EQ(got.mesh.indices, want.mesh.indices);
  // A model that fails to parse ahead fails when taken; one never planned is
  // parsed there and then.
  EXPECT_FALSE(platform::loadXModelAhead(file->data() + model.size(), broken.size(), got));
  const std::vector<uint8_t> other = quadModel(7.0f);
  ASSERT_TRUE(platform::loadXModelAhead(other.data(), other.size(), got));
  EXPECT_FLOAT_EQ(got.mesh.positions[7], 7.0f);
  // The bytes handed over outlive the work they were read for.
  platform::stopDecodingAhead();
  EXPECT_TRUE(std::equal(model.begin(), model.end(), file->begin()));
}

}  // namespace
