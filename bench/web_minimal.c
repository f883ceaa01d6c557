/* The smallest emscripten page: C that draws one canvas frame, with a little Chinese text, on its
 * first animation frame. bench/web_first_load.js times the game's first frame against it. */
#include <emscripten.h>
#include <emscripten/html5.h>

EM_JS(void, draw_frame, (), {
  const c = document.getElementById("c");
  const g = c.getContext("2d", {alpha : false});
  g.fillStyle = "#FFF4E0";
  g.fillRect(0, 0, c.width, c.height);
  g.fillStyle = "#000";
  g.font = "32px sans-serif";
  g.fillText("大朗的日子", 40, 80);
  window.frameMs = performance.now();
});

static EM_BOOL frame(double now, void* user) {
  (void)now;
  (void)user;
  draw_frame();
  return EM_FALSE;
}

int main(void) {
  emscripten_request_animation_frame(frame, 0);
  return 0;
}
