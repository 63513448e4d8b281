#include "frontend/game_setup.h"

#include "core/shell.h"
#include "render/render_hooks.h"

void installGameHooks() {
  g_shellHooks = defaultShellHooks();
  registerRenderHooks(g_shellHooks);
}
