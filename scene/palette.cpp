/* The closed colour gradient and the palette-cycling step. */
#include "scene/scene.h"

void build_palette(void)
{
   /* W is held in single precision. Where two segments meet at a fractional
    * position the later one's slightly extrapolated value wins; it may fall
    * outside 0..63 and is kept raw, to be clamped only on upload. */
   int n = total_colors;
   double W = (double)(256.0f / (float)n);

   for (int i = 0; i < n; i++) {
      const RGB *c0 = &color[i];
      const RGB *c1 = &color[(i == n - 1) ? 0 : i + 1];
      double seg_start = i * W;
      double seg_end = (i + 1) * W;

      for (int j = (int)seg_start; j < seg_end && j <= 255; j++) {
         double t = j - seg_start;
         p[j].r = (unsigned char)(int)(c0->r + ((int)c1->r - (int)c0->r) * t / W);
         p[j].g = (unsigned char)(int)(c0->g + ((int)c1->g - (int)c0->g) * t / W);
         p[j].b = (unsigned char)(int)(c0->b + ((int)c1->b - (int)c0->b) * t / W);
      }
   }
}

void ss_rotate(void)
{
   RGB saved;

   if (direction == 1) {
      saved = p[0];
      for (int i = 0; i < 255; i++)
         p[i] = p[i + 1];
      p[255] = saved;
   }
   else {
      saved = p[255];
      for (int i = 255; i > 0; i--)
         p[i] = p[i - 1];
      p[0] = saved;
   }
}

void next_step(const RGB *pal, RGB *out)
{
   int shift = (direction == 1) ? 1 : PAL_SIZE - 1;

   for (int i = 0; i < PAL_SIZE; i++)
      out[i] = pal[(i + shift) % PAL_SIZE];
}

static int clamp_component(unsigned char byte)
{
   int v = (signed char)byte;
   if (v < 0)
      return 0;
   if (v > 63)
      return 63;
   return v;
}

/* blend_component:
 *  a and b (0..63) blended frac / BLEND_ONE of the way, rounded half up.
 */
static unsigned char blend_component(int a, int b, int frac)
{
   return (unsigned char)((a * (BLEND_ONE - frac) + b * frac + BLEND_ONE / 2) / BLEND_ONE);
}

void blend_step(const RGB *pal, int frac, RGB *out)
{
   int shift = (direction == 1) ? 1 : PAL_SIZE - 1;

   for (int i = 0; i < PAL_SIZE; i++) {
      const RGB *a = &pal[i];
      const RGB *b = &pal[(i + shift) % PAL_SIZE];
      out[i].r = blend_component(clamp_component(a->r), clamp_component(b->r), frac);
      out[i].g = blend_component(clamp_component(a->g), clamp_component(b->g), frac);
      out[i].b = blend_component(clamp_component(a->b), clamp_component(b->b), frac);
      out[i].filler = 0;
   }
}

void clamp_palette(const RGB *src, RGB *dst)
{
   for (int i = 0; i < PAL_SIZE; i++) {
      dst[i].r = clamp_component(src[i].r);
      dst[i].g = clamp_component(src[i].g);
      dst[i].b = clamp_component(src[i].b);
      dst[i].filler = 0;
   }
}

void upload_palette(const RGB *pal)
{
   PALETTE clamped;
   clamp_palette(pal, clamped);
   set_palette(clamped);
}

void ss_draw(void)
{
   upload_palette(p);
}

void ss_update(int upload)
{
   ss_rotate();
   if (upload)
      upload_palette(p);
}
