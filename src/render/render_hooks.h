// The graphics entries of the shell's hooks.
#pragma once

struct ShellHooks;

// Sets createGraphicsDevice, releaseGraphics, beginScene and endSceneAndPresent, and the
// work ahead of start-up: the images and sounds of data.dat decoded on worker threads.
void registerRenderHooks(ShellHooks& hooks);
