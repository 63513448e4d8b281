#include "render/render_hooks.h"

#include "core/archive.h"
#include "core/shell.h"
#include "platform/decode_ahead.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/wav.h"
#include "render/device.h"
#include "render/game_message_box.h"
#include "render/resources.h"

namespace {

int beginScene() {
  if (!g_device) return 0;
  g_device->clear(0xFF000000, 1.0f);
  g_device->beginScene();
  return 1;
}

int endSceneAndPresent() {
  if (!g_device) return 0;
  g_device->setTexture(0);
  g_device->endScene();
  return g_device->present() ? 0 : 1;
}

// data.dat read on a worker while the window comes up (the archive is then
// handed these bytes), and every image, model and sound in it queued to be
// decoded as the textures, the meshes and the sound buffers will want them.
void planDataArchive(platform::AheadPlan& plan) {
  platform::Files* files = platform::g_platform.files;
  std::vector<uint8_t> read;
  if (!files || !files->readWholeFile(DATA_ARCHIVE_FILE, read) ||
      !isValidDataArchive(read.data(), read.size()))
    return;
  const uint8_t* archive = plan.keepFile(DATA_ARCHIVE_FILE, std::move(read)).data();
  for (int i = ENTRY_UI_SHEET; i <= ENTRY_LAST_MODEL_TEXTURE; ++i) {
    uint32_t size = 0;
    const uint8_t* at = archiveEntry(archive, i, &size);
    if (size > 0) plan.addTexture(at, size, TEXTURE_COLOR_KEY);
  }
  for (int i = ENTRY_FIRST_MODEL; i < ENTRY_FIRST_SOUND; ++i) {
    uint32_t size = 0;
    const uint8_t* at = archiveEntry(archive, i, &size);
    plan.addModel(at, size);
  }
  for (int i = ENTRY_FIRST_SOUND; i < DATA_ENTRY_COUNT; ++i) {
    uint32_t size = 0;
    const uint8_t* at = archiveEntry(archive, i, &size);
    platform::WavSound wav;
    if (platform::readWav(at, size, wav) == platform::WavError::None)
      plan.addSound(wav.format, wav.samples, wav.sampleBytes, platform::AUDIO_DEVICE_RATE);
  }
}

void startDecodingAhead() { platform::startDecodingAhead(planDataArchive); }

}  // namespace

void registerRenderHooks(ShellHooks& hooks) {
  hooks.startWorkAhead = startDecodingAhead;
  hooks.stopWorkAhead = platform::stopDecodingAhead;
  hooks.createGraphicsDevice = createGraphicsDevice;
  hooks.releaseGraphics = releaseGraphics;
  hooks.beginScene = beginScene;
  hooks.endSceneAndPresent = endSceneAndPresent;
  registerMessageBoxHooks(hooks);
}
