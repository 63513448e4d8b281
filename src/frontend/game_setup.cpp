#include "frontend/game_setup.h"

#include "core/shell.h"
#include "sound/sound.h"

void installGameHooks() {
  g_shellHooks = defaultShellHooks();
  registerSoundHooks(g_shellHooks);
}
