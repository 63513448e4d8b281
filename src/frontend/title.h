// The title screen and what it starts: a new game, quitting, the return to
// the title from anywhere.
#pragma once

// The shell's and the field's title hooks.
void registerFrontendHooks();
