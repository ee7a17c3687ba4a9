/* The scene as the render tool builds it, and finding it on the screen. */
#ifndef LUMIDAISY_TEST_SCENE_MATCH_H
#define LUMIDAISY_TEST_SCENE_MATCH_H

#include <stdint.h>
#include <string>
#include <vector>

struct rendered_scene {
   int w = 0, h = 0;
   std::vector<uint8_t> index;   /* palette indices, top-down */
   std::string raw_palette;      /* 256 x 4 bytes as built, before any step */
};

/* Renders the default-style scene at w x h with lumidaisy-render (extra
 * settings flags in args) in environment env. False with a reason in *why.
 */
bool render_scene(const std::string &render_bin, int w, int h, const std::string &tmp,
                  const std::vector<std::string> &env, rendered_scene *s, std::string *why,
                  const std::vector<std::string> &args = {});

/* The w x h block at (x, y) of s, as a scene of its own. */
rendered_scene scene_part(const rendered_scene &s, int x, int y, int w, int h);

/* The cycling step k (0..255, direction 1) for which every pixel of the
 * w x h block at (x, y) of pixels (0xRRGGBB rows of stride) is the scene's
 * colour at index + k; -1 when there is none.
 */
int scene_step(const rendered_scene &s, const std::vector<uint32_t> &pixels, int stride,
               int x, int y);

#endif
