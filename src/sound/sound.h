// The game's 29 sounds: 26 one-shot effects that tasks request during a
// frame's update and that play once at its end, and three looping music
// pieces started and stopped directly. The effects and music switches of the
// settings gate them.
#pragma once

#include <cstdint>

#include "platform/audio.h"

struct ShellHooks;

// Sound id n is data.dat entry ENTRY_FIRST_SOUND + n.
enum SoundId : int {
  SOUND_PUYO = 0,  // cursor moves and confirmations, a message page turned
  SOUND_PAUSE = 1,
  SOUND_TUM = 2,
  SOUND_WALK = 3,
  SOUND_SWING = 4,
  SOUND_HIT = 5,
  SOUND_HIMEI = 6,
  SOUND_HIMEI2 = 7,
  SOUND_BOM = 8,
  SOUND_MAHOU = 9,
  SOUND_MAHOU2 = 10,
  SOUND_FAIL = 11,  // any refusal
  SOUND_KACHI = 12,
  SOUND_END = 13,
  SOUND_ERROR = 14,
  SOUND_SAVE = 15,
  SOUND_ESCAPE = 16,
  SOUND_HAWLING = 17,
  SOUND_ALARM = 18,
  SOUND_AMULET = 19,
  SOUND_COIN = 20,
  SOUND_WARP = 21,
  SOUND_KURE = 22,
  SOUND_M_CALL = 23,
  SOUND_MIZU08 = 24,
  SOUND_BELL = 25,
  MUSIC_OPENING = 26,
  MUSIC_FIELD = 27,
  MUSIC_BATTLE = 28,
};

inline constexpr int SOUND_COUNT = 29;
inline constexpr int EFFECT_SOUND_COUNT = 26;

struct SoundRequest {
  uint32_t requested;  // 1 when requested this frame
  uint32_t keep;       // 1: a sound still playing is not restarted
};

extern SoundRequest g_soundRequests[EFFECT_SOUND_COUNT];
// The output device, null when there is none.
extern platform::AudioDevice* g_soundDevice;
// One buffer per sound id; 0 when absent.
extern platform::AudioBufferHandle g_soundBuffers[SOUND_COUNT];

// Opens the device and makes all 29 buffers from data.dat; 0 when a sound
// entry is damaged or the device cannot hold it. Without a device (none can
// be opened) the entries are still checked and the game runs silent.
int initSound();
// Releases the buffers and the device.
void releaseSound();
// A buffer from the bytes of a RIFF WAVE file; 0 when the file is malformed
// or the device cannot hold it.
int createSoundBuffer(const uint8_t* bytes, uint32_t byteCount, platform::AudioBufferHandle* out);

// Flags an effect (0..25) to play at the end of this frame's update; a later
// request in the same frame overwrites the keep flag. Other ids are ignored.
void requestSound(int id, uint32_t keep);
void clearSoundRequests();
void flushSoundRequests();
// Plays one effect at once: keep 0 restarts it from the beginning, keep 1
// leaves a playing one alone.
void playSoundNow(int id, uint32_t keep);
// Clears the requests and stops and rewinds every effect; music plays on.
void stopAllEffects();
// Withdraws the effect's request and stops it where it is.
void stopSound(int id);
// Stops all music, then plays the piece (26..28) looping when music is on.
void playMusic(int id);
// Stops and rewinds the three music pieces.
void stopMusic();

// Puts initSound, releaseSound, clearSoundRequests and flushSoundRequests
// into the shell's hooks.
void registerSoundHooks(ShellHooks& hooks);
