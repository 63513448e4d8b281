/*
 * Imitates playback by bookkeeping: createBuffer appends a record, play and stop change its state,
 * and advance stands in for passing time. No method erases a record, so a handle keeps meaning the
 * same buffer and a test can still inspect it after release. The methods that change one buffer by
 * its handle go through live(), which turns away released handles, while buffer() still finds
 * them.
 */
#include "platform/testing/null_audio.h"

namespace platform {

AudioBufferHandle NullAudioDevice::createBuffer(const PcmFormat& format, const uint8_t* samples,
                                                size_t byteCount) {
  uint32_t frameBytes = pcmFrameBytes(format);
  // Only whole frames count: 10 bytes at 4 bytes a frame make 2, and less than one frame is
  // refused. A refusal leaves no entry in calls.
  if (frameBytes == 0 || !samples || byteCount / frameBytes == 0) return 0;
  buffers.push_back({format, static_cast<uint32_t>(byteCount / frameBytes), 0, false, false,
                     false, false});
  // Taken after the push, so the first handle is 1 and 0 stays free to mean failure.
  auto handle = static_cast<AudioBufferHandle>(buffers.size());
  calls.push_back({AudioCallKind::Create, handle, false, 0});
  return handle;
}

NullAudioBuffer* NullAudioDevice::live(AudioBufferHandle handle) {
  if (handle == 0 || handle > buffers.size() || buffers[handle - 1].released) return nullptr;
  return &buffers[handle - 1];
}

const NullAudioBuffer* NullAudioDevice::buffer(AudioBufferHandle handle) const {
  if (handle == 0 || handle > buffers.size()) return nullptr;
  return &buffers[handle - 1];
}

void NullAudioDevice::releaseBuffer(AudioBufferHandle handle) {
  calls.push_back({AudioCallKind::Release, handle, false, 0});
  if (NullAudioBuffer* b = live(handle)) {
    b->playing = false;
    b->released = true;
  }
}

PlayResult NullAudioDevice::play(AudioBufferHandle handle, bool looping) {
  // Logged before the handle is checked, so plays of released or unknown handles are counted too.
  calls.push_back({AudioCallKind::Play, handle, looping, 0});
  NullAudioBuffer* b = live(handle);
  if (!b) return PlayResult::Invalid;
  if (b->lost) return PlayResult::Lost;
  b->playing = true;
  b->looping = looping;
  return PlayResult::Ok;
}

void NullAudioDevice::stop(AudioBufferHandle handle) {
  calls.push_back({AudioCallKind::Stop, handle, false, 0});
  if (NullAudioBuffer* b = live(handle)) b->playing = false;
}

void NullAudioDevice::setPosition(AudioBufferHandle handle, uint32_t frame) {
  calls.push_back({AudioCallKind::SetPosition, handle, false, frame});
  if (NullAudioBuffer* b = live(handle)) b->position = frame < b->frames ? frame : 0;
}

uint32_t NullAudioDevice::position(AudioBufferHandle handle) const {
  const NullAudioBuffer* b = buffer(handle);
  return b && !b->released ? b->position : 0;
}

bool NullAudioDevice::isPlaying(AudioBufferHandle handle) const {
  const NullAudioBuffer* b = buffer(handle);
  return b && !b->released && b->playing;
}

void NullAudioDevice::advance(uint32_t frames) {
  for (NullAudioBuffer& b : buffers) {
    if (!b.playing || b.released) continue;
    // Added in 64 bits so the sum cannot wrap. At position 90 of 100, 30 more frames give 120: a
    // looping buffer goes on at 20, any other stops and rewinds to 0.
    uint64_t to = uint64_t{b.position} + frames;
    if (to < b.frames) {
      b.position = static_cast<uint32_t>(to);
    } else if (b.looping) {
      b.position = static_cast<uint32_t>(to % b.frames);
    } else {
      b.position = 0;
      b.playing = false;
    }
  }
}

void NullAudioDevice::loseBuffer(AudioBufferHandle handle) {
  if (NullAudioBuffer* b = live(handle)) {
    b->lost = true;
    b->playing = false;
  }
}

int NullAudioDevice::countCalls(AudioCallKind kind, AudioBufferHandle handle) const {
  int n = 0;
  for (const AudioCall& c : calls) n += c.kind == kind && c.buffer == handle;
  return n;
}

AudioDevice* NullAudio::openDevice() {
  ++openCount;
  if (failOpen) return nullptr;
  // Destroys the device of an earlier open, so pointers to that one end here.
  device_ = std::make_unique<NullAudioDevice>();
  return device_.get();
}

void NullAudio::closeDevice(AudioDevice* device) {
  ++closeCount;
  if (device_ && device == device_.get()) device_->closed = true;
}

}  // namespace platform
