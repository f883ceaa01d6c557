/* The floor start-up is measured against: a bare SDL2 program that opens a window and presents one frame. */
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/time.h>

int main(int argc, char** argv) {
  int w = argc > 1 ? atoi(argv[1]) : 450, h = argc > 2 ? atoi(argv[2]) : 800;
  /* The same software path the game takes, so that only the game's own work differs. */
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
  SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, 0) : NULL;
  if (!r) {
    fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawColor(r, 43, 33, 26, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  struct timeval tv;
  gettimeofday(&tv, NULL);
  fprintf(stderr, "first frame shown at %lld (unix ms)\n", (long long)tv.tv_sec * 1000 + tv.tv_usec / 1000);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
