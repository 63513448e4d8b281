/*
 * Plays PCM buffers through SDL by mixing them in software. A buffer is converted once, at
 * creation, to 16-bit stereo at the device's rate and kept as a voice; SDL's audio thread then
 * calls back for output, and the playing voices are summed, clamped and copied out. Callers and
 * the callback share the voice list, so the public methods reach it under SDL's device lock.
 * Opening a device also takes a reference on SDL's audio subsystem, which closing the device gives
 * back.
 */
#include "platform/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/decode_ahead.h"

namespace platform {

namespace {

constexpr int OUTPUT_RATE = AUDIO_DEVICE_RATE;
// A request of 1024 frames is about 23 ms of sound at 44.1 kHz.
constexpr Uint16 OUTPUT_CHUNK_FRAMES = 1024;
// All buffers of one device together (about 25 minutes at 44.1 kHz).
constexpr uint64_t DEVICE_FRAMES_MAX = uint64_t{1} << 26;

struct Voice {
  std::vector<int16_t> samples;  // interleaved stereo at the device's rate
  uint32_t frames = 0;
  // Length and rate as the caller supplied them, kept so that positions can be translated between
  // source frames and device frames.
  uint32_t sourceFrames = 0;
  uint32_t sourceRate = 0;
  uint32_t position = 0;  // device frames
  bool playing = false;
  bool looping = false;
  // False once the buffer is released; the slot stays in the list so that the other handles keep
  // their meaning.
  bool live = false;
};

class SdlAudioDevice final : public AudioDevice {
 public:
  SdlAudioDevice() = default;
  ~SdlAudioDevice() override {
    // Closing stops the callback before the voices and the mix buffer it uses are destroyed.
    if (id_ != 0) SDL_CloseAudioDevice(id_);
  }
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  bool open() {
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = OUTPUT_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = OUTPUT_CHUNK_FRAMES;
    want.callback = &SdlAudioDevice::fill;
    want.userdata = this;
    SDL_AudioSpec have;
    // SDL converts to the hardware's sample format and channels; a different
    // rate is taken as it is and the buffers are converted to it at load.
    id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id_ == 0) return false;
    if (have.freq <= 0) {
      // The caller reports SDL's error text, so this failure has to set one itself.
      SDL_SetError("the audio device has no sample rate");
      return false;
    }
    rate_ = static_cast<uint32_t>(have.freq);
    mix_.resize(size_t{have.samples ? have.samples : OUTPUT_CHUNK_FRAMES} * 2);
    // SDL opens devices paused. Unpausing comes last because the callback needs the mix buffer
    // sized.
    SDL_PauseAudioDevice(id_, 0);
    return true;
  }

  AudioBufferHandle createBuffer(const PcmFormat& format, const uint8_t* samples,
                                 size_t byteCount) override {
    Voice v;
    // Conversion runs before the lock is taken, so a long sound does not hold up the audio thread.
    if (!convertToStereo16Ahead(format, samples, byteCount, rate_, v.samples)) return 0;
    v.frames = static_cast<uint32_t>(v.samples.size() / 2);
    v.sourceFrames = static_cast<uint32_t>(byteCount / pcmFrameBytes(format));
    v.sourceRate = format.sampleRate;
    v.live = true;
    if (totalFrames_ + v.frames > DEVICE_FRAMES_MAX) return 0;
    Lock lock(id_);
    totalFrames_ += v.frames;
    voices_.push_back(std::move(v));
    // A handle is the slot's index plus one, which leaves 0 free to mean failure. Slots are not
    // reused, so a released handle never comes to name a newer sound.
    return static_cast<AudioBufferHandle>(voices_.size());
  }

  void releaseBuffer(AudioBufferHandle buffer) override {
    Lock lock(id_);
    if (Voice* v = live(buffer)) {
      totalFrames_ -= v->frames;
      *v = Voice{};
    }
  }

  // Starts from the voice's current position, so play after stop resumes where it left off; on a
  // voice already playing only the looping flag can change.
  PlayResult play(AudioBufferHandle buffer, bool looping) override {
    Lock lock(id_);
    Voice* v = live(buffer);
    if (!v) return PlayResult::Invalid;
    v->playing = true;
    v->looping = looping;
    return PlayResult::Ok;
  }

  void stop(AudioBufferHandle buffer) override {
    Lock lock(id_);
    if (Voice* v = live(buffer)) v->playing = false;
  }

  void setPosition(AudioBufferHandle buffer, uint32_t frame) override {
    Lock lock(id_);
    Voice* v = live(buffer);
    if (!v) return;
    // With a 22050 Hz source on a 44100 Hz device, source frame 1000 becomes device frame 2000.
    // The product is taken in 64 bits because it can pass 32 bits, and a frame beyond the source
    // goes to the start.
    uint64_t to = frame < v->sourceFrames ? uint64_t{frame} * rate_ / v->sourceRate : 0;
    v->position = to < v->frames ? static_cast<uint32_t>(to) : 0;
  }

  uint32_t position(AudioBufferHandle buffer) const override {
    Lock lock(id_);
    const Voice* v = live(buffer);
    if (!v) return 0;
    // The reverse of the conversion in setPosition, rounding down: device frame 2001 is source
    // frame 1000 in that same case.
    uint64_t at = uint64_t{v->position} * v->sourceRate / rate_;
    return at < v->sourceFrames ? static_cast<uint32_t>(at) : 0;
  }

  bool isPlaying(AudioBufferHandle buffer) const override {
    Lock lock(id_);
    const Voice* v = live(buffer);
    return v && v->playing;
  }

 private:
  // Holds the device's lock, which SDL also holds around the callback.
  class Lock {
   public:
    explicit Lock(SDL_AudioDeviceID id) : id_(id) {
      if (id_ != 0) SDL_LockAudioDevice(id_);
    }
    ~Lock() {
      if (id_ != 0) SDL_UnlockAudioDevice(id_);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    SDL_AudioDeviceID id_;
  };

  // Call with the lock held and drop the pointer before unlocking: adding a voice can move the
  // whole list.
  Voice* live(AudioBufferHandle buffer) {
    if (buffer == 0 || buffer > voices_.size() || !voices_[buffer - 1].live) return nullptr;
    return &voices_[buffer - 1];
  }
  const Voice* live(AudioBufferHandle buffer) const {
    return const_cast<SdlAudioDevice*>(this)->live(buffer);
  }

  static void SDLCALL fill(void* self, Uint8* stream, int len) {
    static_cast<SdlAudioDevice*>(self)->mixInto(stream, len > 0 ? static_cast<size_t>(len) : 0);
  }

  // Runs on SDL's audio thread with the device locked.
  void mixInto(Uint8* stream, size_t len) {
    // SDL does not clear the buffer, and zero is silence in this signed format.
    std::memset(stream, 0, len);
    size_t frames = len / 4;
    const size_t chunk = mix_.size() / 2;
    // A request longer than the mix buffer is served in several pieces.
    for (size_t done = 0; done < frames && chunk > 0;) {
      size_t n = std::min(chunk, frames - done);
      mixChunk(n);
      for (size_t i = 0; i < 2 * n; ++i) {
        // Voices are summed in 32 bits and limited only here: 30000 + 10000 gives 32767 instead of
        // wrapping to a negative sample.
        auto s = static_cast<int16_t>(std::clamp<int32_t>(mix_[i], INT16_MIN, INT16_MAX));
        std::memcpy(stream + 2 * (2 * done + i), &s, 2);
      }
      done += n;
    }
  }

  void mixChunk(size_t frames) {
    std::fill(mix_.begin(), mix_.begin() + static_cast<std::ptrdiff_t>(2 * frames), 0);
    for (Voice& v : voices_) {
      size_t done = 0;
      while (v.live && v.playing && done < frames) {
        // Takes what is left of the voice or of the request, whichever is shorter. A looping voice
        // of 300 frames fills 1024 as 300, 300, 300 and 124, and stops at position 124.
        size_t n = std::min<size_t>(frames - done, v.frames - v.position);
        const int16_t* src = v.samples.data() + 2 * size_t{v.position};
        int32_t* dst = mix_.data() + 2 * done;
        for (size_t i = 0; i < 2 * n; ++i) dst[i] += src[i];
        done += n;
        v.position += static_cast<uint32_t>(n);
        if (v.position >= v.frames) {
          // Rewinding also when the voice does not loop lets the next play start from the
          // beginning.
          v.position = 0;
          if (!v.looping) v.playing = false;
        }
      }
    }
  }

  SDL_AudioDeviceID id_ = 0;
  uint32_t rate_ = OUTPUT_RATE;
  uint64_t totalFrames_ = 0;
  std::vector<Voice> voices_;
  std::vector<int32_t> mix_;
};

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library writes a screenful of its own lines to stderr when there is
// no sound card; SDL loads it at run time, so its message handler is set
// through the same library before SDL gets to it. The library stays loaded.
void quietenAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
  // Only where SDL may pick ALSA.
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  // An unset or empty variable leaves the choice to SDL, so ALSA is still possible then.
  if (driver && *driver && !std::strstr(driver, "alsa")) return;
  void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler")))
    set(ignoreAlsaMessage);
}

}  // namespace

// Returns null on failure with the reason in lastFailure_. A device obtained here must go back
// through closeDevice, which also releases the subsystem reference taken below.
AudioDevice* SdlAudio::openDevice() {
  lastFailure_.clear();
  quietenAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    lastFailure_ = SDL_GetError();
    return nullptr;
  }
  auto* device = new SdlAudioDevice;
  if (!device->open()) {
    // Copied before the cleanup, whose own SDL calls could replace the message.
    lastFailure_ = SDL_GetError();
    delete device;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return device;
}

void SdlAudio::closeDevice(AudioDevice* device) {
  if (!device) return;
  // The device must be closed while the audio subsystem is still up, so the delete comes first.
  delete device;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform
