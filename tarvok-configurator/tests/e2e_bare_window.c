/* The floor of the start-up measurement (e2e_measure.sh): a bare SDL2 window
 * with an OpenGL 3 context, made as the program's window shell makes its
 * own (the same subsystems, hints, attributes, size and software renderer
 * setting), that clears once, swaps, and then waits for events until the
 * window is closed. The first-frame probe times its swap as it times the
 * program's. Not a test. */
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <stdio.h>

#define BARE_GL_COLOR_BUFFER_BIT 0x00004000u

typedef void (*clear_colour_fn)(float, float, float, float);
typedef void (*clear_fn)(unsigned int);

int main(void) {
    SDL_SetMainReady();
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", "tarvok-bare-window", 1);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    SDL_setenv("LP_NUM_THREADS", "2", 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        fprintf(stderr, "Error: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window = SDL_CreateWindow("TARvok Bare Window", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          420, 480,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext context = window != NULL ? SDL_GL_CreateContext(window) : NULL;
    if (context == NULL || SDL_GL_MakeCurrent(window, context) != 0) {
        fprintf(stderr, "Error: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GL_SetSwapInterval(1);
    clear_colour_fn clear_colour = (clear_colour_fn)SDL_GL_GetProcAddress("glClearColor");
    clear_fn clear = (clear_fn)SDL_GL_GetProcAddress("glClear");
    if (clear_colour == NULL || clear == NULL) {
        fprintf(stderr, "Error: no glClear\n");
        SDL_Quit();
        return 1;
    }
    clear_colour(0.1f, 0.1f, 0.1f, 1.0f);
    clear(BARE_GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);

    SDL_Event event;
    while (SDL_WaitEvent(&event) == 1) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            break;
        }
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
