/* make_resources:
 *  Writes the program's compiled-in pictures as C++ source on stdout: the
 *  ten 32x32 settings thumbnails (ids 107 to 116, each with a palette of its
 *  own) and the 32x32 X11 window icon in XPM form. With "--windows DIR" it
 *  writes the same pictures as files for a resource script instead:
 *  DIR/bitmap_NNN.bmp for each thumbnail and DIR/icon.ico. Every picture is
 *  computed from fixed formulas and a fixed noise seed, so the output never
 *  changes between runs or machines.
 */
#include "resources/resource.h"

#include <math.h>
#include <stdio.h>
#include <stdint.h>
#include <string.h>

#define SIZE 32

struct rgb { int r, g, b; };

typedef rgb (*picture_fn)(int x, int y);

static const double PI = 3.14159265358979323846;

/* mix:
 *  Linear mix of two colours, t from 0 (a) to 1 (b).
 */
static rgb mix(rgb a, rgb b, double t)
{
   if (t < 0) t = 0;
   if (t > 1) t = 1;
   rgb c = { (int)(a.r + (b.r - a.r) * t), (int)(a.g + (b.g - a.g) * t),
             (int)(a.b + (b.b - a.b) * t) };
   return c;
}

/* mix3:
 *  Three-stop gradient: a at 0, b at 0.5, c at 1.
 */
static rgb mix3(rgb a, rgb b, rgb c, double t)
{
   return (t < 0.5) ? mix(a, b, t * 2) : mix(b, c, (t - 0.5) * 2);
}

static rgb shade(rgb c, double f)
{
   rgb s = { (int)(c.r * f), (int)(c.g * f), (int)(c.b * f) };
   return s;
}

/* hue_colour:
 *  Fully saturated colour of hue h in degrees (any value, taken mod 360).
 */
static rgb hue_colour(double h)
{
   h = fmod(h, 360.0);
   if (h < 0) h += 360.0;
   double x = fmod(h / 60.0, 2.0) - 1.0;
   int v = (int)(255 * (1.0 - fabs(x)));
   switch ((int)(h / 60.0)) {
      case 0:  return rgb{ 255, v, 0 };
      case 1:  return rgb{ v, 255, 0 };
      case 2:  return rgb{ 0, 255, v };
      case 3:  return rgb{ 0, v, 255 };
      case 4:  return rgb{ v, 0, 255 };
      default: return rgb{ 255, 0, v };
   }
}

/* Pixel centre relative to the picture's centre, y growing downwards. */
static double cx(int x) { return x + 0.5 - SIZE / 2.0; }
static double cy(int y) { return y + 0.5 - SIZE / 2.0; }

/* clockwise_angle:
 *  Angle of (dx, dy) in degrees, 0 straight up, growing clockwise on screen.
 */
static double clockwise_angle(double dx, double dy)
{
   double a = atan2(dx, -dy) * 180.0 / PI;
   return (a < 0) ? a + 360.0 : a;
}

/* peace_cover:
 *  1 when the point (in picture pixels) lies on the peace symbol: a ring,
 *  the vertical bar and the two lower spokes, all about 3 pixels wide.
 */
static int peace_cover(double px, double py)
{
   double dx = px - SIZE / 2.0, dy = py - SIZE / 2.0;
   double r = sqrt(dx * dx + dy * dy);
   const double outer = 15.0, inner = 12.0, half = 1.5;

   if (r >= inner && r <= outer)
      return 1;
   if (r > inner)
      return 0;
   if (fabs(dx) <= half)
      return 1;
   if (dy > 0) {
      /* spokes towards 45 degrees below the horizontal on each side */
      double d = fabs(fabs(dx) - dy) / sqrt(2.0);
      if (d <= half)
         return 1;
   }
   return 0;
}

/* peace_coverage:
 *  Share of pixel (x, y) covered by the symbol, from 8x8 samples, 0..64.
 */
static int peace_coverage(int x, int y)
{
   int n = 0;
   for (int j = 0; j < 8; j++)
      for (int i = 0; i < 8; i++)
         n += peace_cover(x + (i + 0.5) / 8.0, y + (j + 0.5) / 8.0);
   return n;
}

static rgb pic_none(int, int)
{
   return rgb{ 0, 0, 0 };
}

static rgb pic_peace(int x, int y)
{
   /* eight grey levels between black and white for the edge pixels */
   int level = (peace_coverage(x, y) * 8 + 32) / 64;
   int v = level * 255 / 8;
   return rgb{ v, v, v };
}

static rgb pic_circles(int x, int y)
{
   const rgb green = { 0, 230, 0 }, yellow = { 255, 240, 0 }, orange = { 255, 128, 0 };
   double r = sqrt(cx(x) * cx(x) + cy(y) * cy(y));
   int ring = (int)(r / 2.5);
   rgb c = mix3(green, yellow, orange, ring / 8.0);
   return (ring & 1) ? shade(c, 0.8) : c;
}

static rgb pic_rectangles(int x, int y)
{
   const rgb crimson = { 160, 0, 40 }, red = { 230, 0, 0 }, orange = { 255, 150, 0 };
   int edge = x;
   if (SIZE - 1 - x < edge) edge = SIZE - 1 - x;
   if (y < edge) edge = y;
   if (SIZE - 1 - y < edge) edge = SIZE - 1 - y;
   int band = edge / 2;
   rgb c = mix3(crimson, red, orange, band / 7.0);
   return (band & 1) ? shade(c, 0.85) : c;
}

static rgb pic_squares(int x, int y)
{
   const rgb red = { 220, 0, 0 }, yellow = { 255, 200, 0 };
   double d = fmax(fabs(cx(x)), fabs(cy(y)));
   int band = (int)(d / 3.0);
   if (fmod(d, 3.0) >= 2.0)
      return shade(mix(yellow, red, band / 5.0), 0.6);   /* the square's outline */
   return mix(yellow, red, band / 5.0);
}

static rgb pic_tubes(int x, int y)
{
   const rgb green = { 40, 255, 40 }, teal = { 0, 90, 90 };
   double r = sqrt(cx(x) * cx(x) + cy(y) * cy(y));
   return mix(teal, green, (r - 6.0) / 4.0);
}

static rgb pic_hallway(int x, int y)
{
   const rgb green = { 40, 255, 40 }, dark = { 0, 110, 0 };
   double d = fmax(fabs(cx(x)), fabs(cy(y)));
   return mix(dark, green, (d - 6.0) / 6.0);
}

static rgb pic_moire(int x, int y)
{
   double r = sqrt(cx(x) * cx(x) + cy(y) * cy(y));
   double a = clockwise_angle(cx(x), cy(y));
   /* twelve stripes bent by the distance from the centre */
   int stripe = (int)floor((a + r * 9.0) / 30.0);
   return hue_colour(stripe * 47.0);
}

static rgb pic_streaks(int x, int y)
{
   /* hue at the top, right, bottom and left: blue, red, yellow, green */
   static const double stops[5] = { 240, 360, 420, 480, 600 };
   double a = clockwise_angle(cx(x), cy(y));
   int sector = (int)(a / 360.0 * 48.0);
   double s = (sector + 0.5) / 12.0;
   int q = (int)s;
   double h = stops[q] + (stops[q + 1] - stops[q]) * (s - q);
   return hue_colour(h);
}

static uint32_t noise_state = 12345u;

static int noise_next(void)
{
   noise_state = noise_state * 1103515245u + 12345u;
   return (int)((noise_state >> 16) & 0x7fff);
}

static rgb pic_noise(int, int)
{
   const rgb dark = { 70, 100, 0 }, light = { 220, 255, 60 };
   return mix(dark, light, (noise_next() % 8) / 7.0);
}

struct picture {
   int id;
   int bits;
   picture_fn fn;
};

static const picture pictures[] = {
   { IDB_NONE, 4, pic_none },
   { IDB_PEACE, 8, pic_peace },
   { IDB_STYLE_FIRST + 0, 8, pic_circles },
   { IDB_STYLE_FIRST + 1, 8, pic_rectangles },
   { IDB_STYLE_FIRST + 2, 8, pic_squares },
   { IDB_STYLE_FIRST + 3, 8, pic_tubes },
   { IDB_STYLE_FIRST + 4, 8, pic_hallway },
   { IDB_STYLE_FIRST + 5, 8, pic_moire },
   { IDB_STYLE_FIRST + 6, 8, pic_streaks },
   { IDB_STYLE_FIRST + 7, 8, pic_noise },
};

#define PICTURES (int)(sizeof(pictures) / sizeof(pictures[0]))

/* index_of:
 *  Index of c in the palette, adding it when new. -1 when full.
 */
static int index_of(rgb *pal, int *count, int max, rgb c)
{
   for (int i = 0; i < *count; i++)
      if (pal[i].r == c.r && pal[i].g == c.g && pal[i].b == c.b)
         return i;
   if (*count >= max)
      return -1;
   pal[*count] = c;
   return (*count)++;
}

/* index_picture:
 *  Computes pic as palette indices into pix with its palette in pal.
 *  Returns the number of colours, -1 (with a message) when they exceed
 *  the picture's bits.
 */
static int index_picture(const picture *pic, rgb *pal, unsigned char *pix)
{
   int count = 0, max = 1 << pic->bits;

   noise_state = 12345u;
   for (int y = 0; y < SIZE; y++)
      for (int x = 0; x < SIZE; x++) {
         int i = index_of(pal, &count, max, pic->fn(x, y));
         if (i < 0) {
            fprintf(stderr, "make_resources: picture %d has more than %d colours\n",
                    pic->id, max);
            return -1;
         }
         pix[y * SIZE + x] = (unsigned char)i;
      }
   return count;
}

static int emit_picture(const picture *pic)
{
   rgb pal[256];
   unsigned char pix[SIZE * SIZE];
   int count = index_picture(pic, pal, pix);

   if (count < 0)
      return -1;

   printf("static const unsigned char palette_%d[%d][3] = {\n", pic->id, count);
   for (int i = 0; i < count; i++)
      printf("   { %d, %d, %d },\n", pal[i].r, pal[i].g, pal[i].b);
   printf("};\n\nstatic const unsigned char pixels_%d[%d] = {\n", pic->id, SIZE * SIZE);
   for (int y = 0; y < SIZE; y++) {
      printf("  ");
      for (int x = 0; x < SIZE; x++)
         printf(" %d,", pix[y * SIZE + x]);
      printf("\n");
   }
   printf("};\n\n");
   return count;
}

/* icon_pixel:
 *  The window icon: the colour wheel with the peace symbol in white on it.
 */
static rgb icon_pixel(int x, int y)
{
   return (peace_coverage(x, y) >= 32) ? rgb{ 255, 255, 255 } : pic_streaks(x, y);
}

/* emit_icon:
 *  The window icon as XPM data with two characters per pixel.
 */
static int emit_icon(void)
{
   rgb pal[256];
   int count = 0;
   int idx[SIZE * SIZE];
   static const char code[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
   const int ncode = (int)strlen(code);

   for (int y = 0; y < SIZE; y++)
      for (int x = 0; x < SIZE; x++)
         idx[y * SIZE + x] = index_of(pal, &count, 256, icon_pixel(x, y));

   printf("const char *program_icon_xpm[] = {\n");
   printf("   \"%d %d %d 2\",\n", SIZE, SIZE, count);
   for (int i = 0; i < count; i++)
      printf("   \"%c%c c #%02X%02X%02X\",\n", code[i / ncode], code[i % ncode],
             pal[i].r, pal[i].g, pal[i].b);
   for (int y = 0; y < SIZE; y++) {
      printf("   \"");
      for (int x = 0; x < SIZE; x++) {
         int i = idx[y * SIZE + x];
         printf("%c%c", code[i / ncode], code[i % ncode]);
      }
      printf("\",\n");
   }
   printf("   0\n};\n");
   return 0;
}

/* put_le:
 *  Stores v as n little-endian bytes at out.
 */
static void put_le(unsigned char *out, uint32_t v, int n)
{
   for (int i = 0; i < n; i++)
      out[i] = (unsigned char)(v >> (8 * i));
}

/* write_file:
 *  Writes size bytes to path; 0 on success, -1 with a message.
 */
static int write_file(const char *path, const unsigned char *data, size_t size)
{
   FILE *f = fopen(path, "wb");
   int ok = f && fwrite(data, 1, size, f) == size;

   if (f && fclose(f) != 0)
      ok = 0;
   if (!ok) {
      fprintf(stderr, "make_resources: cannot write %s\n", path);
      return -1;
   }
   return 0;
}

/* write_bmp:
 *  pic as an uncompressed bottom-up BMP with its own palette, at its bits
 *  per pixel (4 or 8), for the resource script.
 */
static int write_bmp(const char *dir, const picture *pic)
{
   static unsigned char file[14 + 40 + 256 * 4 + SIZE * SIZE];
   rgb pal[256];
   unsigned char pix[SIZE * SIZE];
   char path[1024];
   int count = index_picture(pic, pal, pix);
   int colors = 1 << pic->bits;
   int stride = (SIZE * pic->bits / 8 + 3) & ~3;
   int offset = 14 + 40 + colors * 4;
   int size = offset + stride * SIZE;

   if (count < 0)
      return -1;
   memset(file, 0, sizeof(file));
   file[0] = 'B';
   file[1] = 'M';
   put_le(file + 2, (uint32_t)size, 4);
   put_le(file + 10, (uint32_t)offset, 4);
   put_le(file + 14, 40, 4);
   put_le(file + 18, SIZE, 4);
   put_le(file + 22, SIZE, 4);
   put_le(file + 26, 1, 2);
   put_le(file + 28, (uint32_t)pic->bits, 2);
   put_le(file + 34, (uint32_t)(stride * SIZE), 4);
   put_le(file + 46, (uint32_t)colors, 4);
   for (int i = 0; i < count; i++) {
      file[54 + 4 * i] = (unsigned char)pal[i].b;
      file[54 + 4 * i + 1] = (unsigned char)pal[i].g;
      file[54 + 4 * i + 2] = (unsigned char)pal[i].r;
   }
   for (int y = 0; y < SIZE; y++) {
      unsigned char *row = file + offset + (SIZE - 1 - y) * stride;
      for (int x = 0; x < SIZE; x++) {
         int v = pix[y * SIZE + x];
         if (pic->bits == 8)
            row[x] = (unsigned char)v;
         else
            row[x / 2] |= (unsigned char)((x & 1) ? v : v << 4);
      }
   }
   snprintf(path, sizeof(path), "%s/bitmap_%d.bmp", dir, pic->id);
   return write_file(path, file, (size_t)size);
}

/* write_icon:
 *  The window icon as a one-image .ico: 32x32, 32 bits per pixel, opaque.
 */
static int write_icon(const char *dir)
{
   enum { HEAD = 6 + 16, INFO = 40, XOR = SIZE * SIZE * 4, AND = SIZE * 4 };
   static unsigned char file[HEAD + INFO + XOR + AND];
   char path[1024];

   memset(file, 0, sizeof(file));
   put_le(file + 2, 1, 2);                       /* type: icon */
   put_le(file + 4, 1, 2);                       /* one image */
   file[6] = SIZE;
   file[7] = SIZE;
   put_le(file + 10, 1, 2);                      /* planes */
   put_le(file + 12, 32, 2);                     /* bits */
   put_le(file + 14, INFO + XOR + AND, 4);
   put_le(file + 18, HEAD, 4);
   put_le(file + HEAD, INFO, 4);
   put_le(file + HEAD + 4, SIZE, 4);
   put_le(file + HEAD + 8, SIZE * 2, 4);         /* colour and mask rows */
   put_le(file + HEAD + 12, 1, 2);
   put_le(file + HEAD + 14, 32, 2);
   put_le(file + HEAD + 20, XOR + AND, 4);
   for (int y = 0; y < SIZE; y++)
      for (int x = 0; x < SIZE; x++) {
         rgb c = icon_pixel(x, y);
         unsigned char *px = file + HEAD + INFO + ((SIZE - 1 - y) * SIZE + x) * 4;
         px[0] = (unsigned char)c.b;
         px[1] = (unsigned char)c.g;
         px[2] = (unsigned char)c.r;
         px[3] = 255;
      }
   snprintf(path, sizeof(path), "%s/icon.ico", dir);
   return write_file(path, file, sizeof(file));
}

/* write_windows_files:
 *  The thumbnails and the icon as files in dir, for the resource script.
 */
static int write_windows_files(const char *dir)
{
   for (int i = 0; i < PICTURES; i++)
      if (write_bmp(dir, &pictures[i]) != 0)
         return 1;
   return write_icon(dir) != 0;
}

int main(int argc, char **argv)
{
   int counts[PICTURES];

   if (argc == 3 && strcmp(argv[1], "--windows") == 0)
      return write_windows_files(argv[2]);
   if (argc != 1) {
      fprintf(stderr, "usage: make_resources [--windows DIR]\n");
      return 2;
   }

   printf("/* Generated by make_resources: the settings thumbnails and the window icon. */\n");
   printf("#include \"platform/winapi.h\"\n\n");

   for (int i = 0; i < PICTURES; i++) {
      counts[i] = emit_picture(&pictures[i]);
      if (counts[i] < 0)
         return 1;
   }

   printf("const bitmap_resource bitmap_resources[] = {\n");
   for (int i = 0; i < PICTURES; i++)
      printf("   { %d, %d, %d, %d, %d, palette_%d, pixels_%d },\n", pictures[i].id, SIZE,
             SIZE, pictures[i].bits, counts[i], pictures[i].id, pictures[i].id);
   printf("};\n\nconst int bitmap_resource_count = %d;\n\n", PICTURES);

   return emit_icon();
}
