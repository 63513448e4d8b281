/* Preloaded into the game by bench_startup: the first presented frame
   writes the monotonic time (nanoseconds) to $NV_FIRST_FRAME_FILE and ends
   the process at once. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;

void SDL_GL_SwapWindow(SDL_Window* window) {
  void (*real)(SDL_Window*) = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  if (real) real(window);
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const char* path = getenv("NV_FIRST_FRAME_FILE");
  FILE* f = path ? fopen(path, "w") : NULL;
  if (f) {
    fprintf(f, "%lld\n", (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
    fclose(f);
  }
  _exit(f ? 0 : 3);
}
