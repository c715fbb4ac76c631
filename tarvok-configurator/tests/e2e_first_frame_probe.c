/* A preload library for the start-up measurement (e2e_measure.sh): it wraps
 * SDL_GL_SwapWindow and, when the first frame has been handed to the display,
 * writes the wall-clock time in nanoseconds to the file named by
 * TARVOK_FIRST_FRAME_FILE. The program itself is not changed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Window SDL_Window;
typedef void (*swap_fn)(SDL_Window*);

void SDL_GL_SwapWindow(SDL_Window* window) {
    static swap_fn real_swap = NULL;
    static int frames = 0;
    if (real_swap == NULL) {
        real_swap = (swap_fn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    }
    real_swap(window);
    if (frames++ == 0) {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        const char* path = getenv("TARVOK_FIRST_FRAME_FILE");
        FILE* file = path != NULL ? fopen(path, "w") : NULL;
        if (file != NULL) {
            fprintf(file, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
            fclose(file);
        }
    }
}
