// The graphics entries of the shell's hooks.
#pragma once

struct ShellHooks;

// Sets createGraphicsDevice, releaseGraphics, beginScene and endSceneAndPresent.
void registerRenderHooks(ShellHooks& hooks);
