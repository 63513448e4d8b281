/*
 * Checks the sounds of data.dat, keeps them in device buffers and plays them. Effects usually pass
 * through g_soundRequests: requestSound marks one and flushSoundRequests hands the marked ones to
 * playSoundNow. Flushing leaves the marks set, so clearSoundRequests has to run between rounds or
 * the same effects play again. Music skips the requests and acts on its buffers at once. A null
 * device or a zero buffer handle turns playback into a no-op.
 */
#include "sound/sound.h"

#include <cstdio>
#include <string>

#include "core/archive.h"
#include "core/settings.h"
#include "core/shell.h"
#include "platform/platform.h"
#include "platform/wav.h"

SoundRequest g_soundRequests[EFFECT_SOUND_COUNT];
platform::AudioDevice* g_soundDevice = nullptr;
platform::AudioBufferHandle g_soundBuffers[SOUND_COUNT];

namespace {

bool isEffect(int id) { return id >= 0 && id < EFFECT_SOUND_COUNT; }
bool isMusic(int id) { return id >= MUSIC_OPENING && id <= MUSIC_BATTLE; }

// The id is not range checked, so callers must pass one that lies within g_soundBuffers.
void stopAndRewind(int id) {
  if (!g_soundDevice || !g_soundBuffers[id]) return;
  g_soundDevice->stop(g_soundBuffers[id]);
  g_soundDevice->setPosition(g_soundBuffers[id], 0);
}

// Checks the WAVE file and, when there is a device, makes its buffer; the
// reason of a failure is kept for the start-up diagnostic.
int makeSoundBuffer(const uint8_t* bytes, uint32_t byteCount, platform::AudioBufferHandle* out,
                    const char** why) {
  *out = 0;
  platform::WavSound wav;
  if (platform::WavError e = platform::readWav(bytes, byteCount, wav);
      e != platform::WavError::None) {
    *why = platform::describeWavError(e);
    return 0;
  }
  // Without a device a well-formed file counts as success although the handle stays 0; that lets
  // initSound check every entry in silent mode.
  if (!g_soundDevice) return 1;
  *out = g_soundDevice->createBuffer(wav.format, wav.samples, wav.sampleBytes);
  *why = "the audio device cannot hold it";
  // The reason is set before the outcome is known, so it means something only when 0 is returned.
  return *out != 0;
}

}  // namespace

int createSoundBuffer(const uint8_t* bytes, uint32_t byteCount, platform::AudioBufferHandle* out) {
  const char* why = nullptr;
  // Without a device the result is 0 and the output handle is not written.
  return g_soundDevice && makeSoundBuffer(bytes, byteCount, out, &why) ? 1 : 0;
}

int initSound() {
  g_soundDevice = nullptr;
  for (platform::AudioBufferHandle& b : g_soundBuffers) b = 0;
  // Without a device the game runs silent; the sounds are still checked, so
  // a damaged entry is reported all the same.
  platform::AudioBackend* backend = platform::g_platform.audio;
  if (backend) g_soundDevice = backend->openDevice();
  if (!g_soundDevice) {
    const std::string why = backend ? backend->lastFailure() : std::string("no audio backend");
    const std::string detail = why.empty() ? std::string() : " (" + why + ")";
    std::fprintf(stderr, "no sound: no audio device could be opened%s; the game runs silent\n",
                 detail.c_str());
  }
  for (int id = 0; id < SOUND_COUNT; ++id) {
    uint32_t size = 0;
    const uint8_t* bytes = getDataArchiveEntry(ENTRY_FIRST_SOUND + id, &size);
    const char* why = nullptr;
    // A failure leaves the device open and the earlier buffers in the table, where releaseSound
    // can find them; the later handles are still 0.
    if (!makeSoundBuffer(bytes, size, &g_soundBuffers[id], &why)) {
      std::fprintf(stderr, "sound %d (data.dat entry %d): %s\n", id, ENTRY_FIRST_SOUND + id, why);
      return 0;
    }
  }
  return 1;
}

void releaseSound() {
  if (!g_soundDevice) return;
  // Buffers go before the device, since it is the device that releases them. The pointer is
  // cleared last, which makes a second call harmless.
  for (platform::AudioBufferHandle& b : g_soundBuffers) {
    if (b) g_soundDevice->releaseBuffer(b);
    b = 0;
  }
  if (platform::AudioBackend* backend = platform::g_platform.audio)
    backend->closeDevice(g_soundDevice);
  g_soundDevice = nullptr;
}

void requestSound(int id, uint32_t keep) {
  if (!isEffect(id)) return;
  // The effects switch is not consulted here but when the sound is played.
  g_soundRequests[id].requested = 1;
  g_soundRequests[id].keep = keep;
}

void clearSoundRequests() {
  for (SoundRequest& r : g_soundRequests) r = SoundRequest{0, 0};
}

void flushSoundRequests() {
  for (int id = 0; id < EFFECT_SOUND_COUNT; ++id)
    if (g_soundRequests[id].requested == 1) playSoundNow(id, g_soundRequests[id].keep);
}

void playSoundNow(int id, uint32_t keep) {
  if (!g_effectsOn || !g_soundDevice || !isEffect(id) || !g_soundBuffers[id]) return;
  platform::AudioBufferHandle buffer = g_soundBuffers[id];
  if (keep == 0) {
    g_soundDevice->stop(buffer);
    g_soundDevice->setPosition(buffer, 0);
  }
  if (g_soundDevice->play(buffer, false) == platform::PlayResult::Lost) {
    // A lost buffer is not made again: the effect stays silent from now on.
    g_soundDevice->releaseBuffer(buffer);
    // The zero handle keeps later calls from using the released buffer.
    g_soundBuffers[id] = 0;
  }
}

void stopAllEffects() {
  if (!g_effectsOn) return;
  clearSoundRequests();
  for (int id = 0; id < EFFECT_SOUND_COUNT; ++id) stopAndRewind(id);
}

void stopSound(int id) {
  if (!isEffect(id)) return;
  // Without this, a request made earlier in the frame would start the effect again at the flush.
  g_soundRequests[id].requested = 0;
  if (g_soundDevice && g_soundBuffers[id]) g_soundDevice->stop(g_soundBuffers[id]);
}

void playMusic(int id) {
  // Runs before any check, so an id that is not music, or music being switched off, still ends the
  // current piece.
  stopMusic();
  if (g_musicOn == 1 && g_soundDevice && isMusic(id) && g_soundBuffers[id])
    g_soundDevice->play(g_soundBuffers[id], true);
}

void stopMusic() {
  // Relies on the music ids being consecutive, as isMusic does.
  for (int id = MUSIC_OPENING; id <= MUSIC_BATTLE; ++id) stopAndRewind(id);
}

void registerSoundHooks(ShellHooks& hooks) {
  hooks.initSound = initSound;
  hooks.releaseSound = releaseSound;
  hooks.clearSoundRequests = clearSoundRequests;
  hooks.flushSoundRequests = flushSoundRequests;
}
