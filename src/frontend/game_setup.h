// Puts the game together: every subsystem registers its entry points with
// the shell before the shell starts.
#pragma once

void installGameHooks();
