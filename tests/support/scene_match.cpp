#include "tests/support/scene_match.h"
#include "tests/support/process.h"
#include "tests/support/xvfb.h"

#include <string.h>

static bool read_bmp8_indices(const std::string &path, rendered_scene *s)
{
   std::string data = read_file(path);
   const unsigned char *d = (const unsigned char *)data.data();
   auto u32 = [&](size_t at) { return (uint32_t)(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | (uint32_t)d[at + 3] << 24); };
   auto u16 = [&](size_t at) { return (uint32_t)(d[at] | d[at + 1] << 8); };

   if (data.size() < 54 + 1024 || d[0] != 'B' || d[1] != 'M' || u16(28) != 8 || u32(30) != 0)
      return false;
   uint32_t offset = u32(10);
   s->w = (int)u32(18);
   s->h = (int)u32(22);
   size_t stride = ((size_t)s->w + 3) & ~(size_t)3;
   if (offset + stride * s->h > data.size())
      return false;
   s->index.resize((size_t)s->w * s->h);
   for (int y = 0; y < s->h; y++)
      memcpy(&s->index[(size_t)y * s->w], d + offset + stride * (s->h - 1 - y), s->w);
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

   if ((size_t)stride * (size_t)(y + s.h) > pixels.size() + (size_t)(stride - x - s.w))
      return -1;
   for (int k = 0; k < 256; k++) {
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
