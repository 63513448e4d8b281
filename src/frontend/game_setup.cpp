#include "frontend/game_setup.h"

#include "core/shell.h"

void installGameHooks() { g_shellHooks = defaultShellHooks(); }
