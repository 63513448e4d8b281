#include "render/render_hooks.h"

#include "core/shell.h"
#include "render/device.h"
#include "render/game_message_box.h"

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

}  // namespace

void registerRenderHooks(ShellHooks& hooks) {
  hooks.createGraphicsDevice = createGraphicsDevice;
  hooks.releaseGraphics = releaseGraphics;
  hooks.beginScene = beginScene;
  hooks.endSceneAndPresent = endSceneAndPresent;
  registerMessageBoxHooks(hooks);
}
