/*
 * Renders the reference scene with the render tool into a temporary folder, keeping its 8-bit
 * indices and raw palette, then finds it in captured 0xRRGGBB screen pixels by trying every
 * rotation of that palette. render_scene fills a rendered_scene, scene_part cuts a block of one
 * out as a scene of its own, and scene_step matches a block of captured pixels against either.
 */
#include "tests/support/scene_match.h"
#include "tests/support/bmp8.h"
#include "tests/support/process.h"
#include "tests/support/xvfb.h"

#include <string.h>

/* read_bmp8_indices:
 *  The size and indices of the 8-bit BMP at path into s.
 */
static bool read_bmp8_indices(const std::string &path, rendered_scene *s)
{
   picture pic;

   if (!read_bmp8(path, &pic))
      return false;
   s->w = pic.w;
   s->h = pic.h;
   s->index = std::move(pic.index);
   return true;
}

bool render_scene(const std::string &render_bin, int w, int h, const std::string &tmp,
                  const std::vector<std::string> &env, rendered_scene *s, std::string *why,
                  const std::vector<std::string> &args)
{
   std::string out;
   std::string bmp = tmp + "/scene.bmp", pal = tmp + "/scene.pal";
   std::vector<std::string> argv = { render_bin, "--size", std::to_string(w) + "x" + std::to_string(h),
                                     "--palette-out", pal };
   argv.insert(argv.end(), args.begin(), args.end());
   argv.push_back(bmp);
   // The render tool gets ten minutes, and whatever it printed becomes the failure reason.
   int code = run_process(argv, env, 600000, &out);
   if (code != 0) {
      *why = "the render tool: " + out;
      return false;
   }
   if (!read_bmp8_indices(bmp, s)) {
      *why = "unreadable picture " + bmp;
      return false;
   }
   s->raw_palette = read_file(pal);
   // The palette file must hold exactly 256 entries of 4 bytes; any other size fails.
   if (s->raw_palette.size() != 1024) {
      *why = "bad palette " + pal;
      return false;
   }
   return true;
}

int scene_step(const rendered_scene &s, const std::vector<uint32_t> &pixels, int stride,
               int x, int y)
{
   const unsigned char *raw = (const unsigned char *)s.raw_palette.data();
   uint32_t shown[256];

   // Rejects a block whose last pixel, at index (y + h - 1) * stride + x + w - 1, would lie past
   // the end of pixels.
   if ((size_t)stride * (size_t)(y + s.h) > pixels.size() + (size_t)(stride - x - s.w))
      return -1;
   // Steps are tried from 0 upward, so the lowest step that matches is the one returned.
   for (int k = 0; k < 256; k++) {
      // At step k, index i shows palette entry (i + k) mod 256, passed through x_shown_colour:
      // with k = 3, index 254 shows entry 1.
      for (int i = 0; i < 256; i++)
         shown[i] = x_shown_colour(raw + 4 * ((i + k) & 255));
      bool all = true;
      for (int row = 0; all && row < s.h; row++) {
         const uint32_t *line = &pixels[(size_t)(y + row) * stride + x];
         const uint8_t *idx = &s.index[(size_t)row * s.w];
         for (int col = 0; all && col < s.w; col++)
            all = line[col] == shown[idx[col]];
      }
      if (all)
         return k;
   }
   return -1;
}

rendered_scene scene_part(const rendered_scene &s, int x, int y, int w, int h)
{
   // Starts from a copy so the raw palette carries over unchanged; only the size and the indices
   // are replaced.
   rendered_scene p = s;
   p.w = w;
   p.h = h;
   p.index.resize((size_t)w * h);
   for (int r = 0; r < h; r++)
      for (int c = 0; c < w; c++)
         p.index[(size_t)r * w + c] = s.index[(size_t)(y + r) * s.w + x + c];
   return p;
}
