/* lumidaisy-render as a user runs it: the pictures and palettes it writes,
 * and its refusals.
 */
#include "scene/scene.h"
#include "scene/styles.h"
#include "settings/config.h"
#include "support/allegro_none.h"
#include "support/process.h"
#include "support/wait.h"

#include <algorithm>
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Unlike RenderLoop, it also initialises the library through init_allegro_none and sets the same
// variables in this process, so read_config in expected_scene sees the same empty settings as the
// tool in its child process.
class RenderTool : public ::testing::Test {
protected:
   std::string dir;
   std::vector<std::string> env;

   void SetUp() override
   {
      ASSERT_TRUE(init_allegro_none());
      dir = make_temp_dir();
      /* an empty per-user folder: the settings are the defaults */
      env = { "APPDATA=" + dir + "/appdata", "XDG_CONFIG_HOME=" + dir + "/xdg",
              "HOME=" + dir };
      setenv("APPDATA", (dir + "/appdata").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (dir + "/xdg").c_str(), 1);
      setenv("HOME", dir.c_str(), 1);
   }
   void TearDown() override
   {
      remove_tree(dir);
   }

   int render(std::vector<std::string> args, std::string *output = nullptr)
   {
      args.insert(args.begin(), LUMIDAISY_RENDER_BIN);
      return run_process(args, env, 120000, output);
   }

   // Sorted, so a listing can be compared with a fixed vector whatever order readdir gives.
   std::vector<std::string> sorted_files(void)
   {
      std::vector<std::string> names = files_in_dir();
      std::sort(names.begin(), names.end());
      return names;
   }

   /* names in the work folder, except the per-user folders */
   std::vector<std::string> files_in_dir(void)
   {
      // Leaves out "." and ".." and the per-user folders so a test sees only what the tool wrote;
      // a folder that cannot be opened gives an empty list.
      std::vector<std::string> names;
      DIR *d = opendir(dir.c_str());
      while (struct dirent *e = d ? readdir(d) : nullptr) {
         std::string n = e->d_name;
         if (n != "." && n != ".." && n != "appdata" && n != "xdg" && n != ".config")
            names.push_back(n);
      }
      if (d) closedir(d);
      return names;
   }
};

/* expected_scene:
 *  The picture and raw palette that the scene functions give in this
 *  process for the same settings, built the way the tool builds them.
 */
BITMAP *expected_scene(int w, int h, int fill, int style_value, int steps, int dir_value)
{
   // read_config runs before style and direction are assigned, so these assignments are what
   // ss_init sees when it draws into the global buffer; buffer is cleared after drawing and each
   // ss_rotate moves one step. The caller destroys the bitmap; the palette is left in the global
   // p.
   BITMAP *bmp = make_filled(w, h, fill);
   read_config();
   style = style_value;
   direction = dir_value;
   buffer = bmp;
   ss_init();
   buffer = NULL;
   for (int i = 0; i < steps; i++)
      ss_rotate();
   return bmp;
}

int differing_pixels(BITMAP *a, BITMAP *b)
{
   // Different sizes give -1, which never equals the 0 the tests expect.
   if (a->w != b->w || a->h != b->h)
      return -1;
   int n = 0;
   for (int y = 0; y < a->h; y++)
      for (int x = 0; x < a->w; x++)
         if (getpixel(a, x, y) != getpixel(b, x, y))
            n++;
   return n;
}

TEST_F(RenderTool, PicturesMatchTheSceneFunctions)
{
   // Styles 0 to 5, a 1x1 picture, nonzero fills and rotation in both directions, with and without
   // steps.
   struct { int style; int w, h; int fill; int steps; int direction; } cases[] = {
      { 0, 64, 48, 0, 0, 1 },
      { 1, 33, 17, 0, 3, 1 },
      { 2, 40, 40, 9, 5, 0 },     /* column 0 keeps the fill */
      { 3, 90, 70, 0, 0, 1 },
      { 4, 120, 50, 200, 300, 1 },
      { 5, 31, 77, 4, 1, -1 },
      { 5, 1, 1, 0, 0, 1 },
   };
   for (const auto &c : cases) {
      char size[32], sstyle[16], sfill[16], ssteps[16], sdir[16];
      snprintf(size, sizeof(size), "%dx%d", c.w, c.h);
      snprintf(sstyle, sizeof(sstyle), "%d", c.style);
      snprintf(sfill, sizeof(sfill), "%d", c.fill);
      snprintf(ssteps, sizeof(ssteps), "%d", c.steps);
      snprintf(sdir, sizeof(sdir), "%d", c.direction);
      std::string out = dir + "/scene.bmp", raw = dir + "/scene.pal";
      std::string output;
      ASSERT_EQ(render({ "--size", size, "--style", sstyle, "--fill", sfill, "--steps", ssteps,
                         "--direction", sdir, "--palette-out", raw, out }, &output), 0)
         << output;

      // The expected picture is built after the render, in this process, from the same settings
      // and options.
      BITMAP *want = expected_scene(c.w, c.h, c.fill, c.style, c.steps, c.direction);
      PALETTE got_pal;
      BITMAP *got = load_bmp(out.c_str(), got_pal);
      ASSERT_NE(got, nullptr) << "style " << c.style;
      EXPECT_EQ(bitmap_color_depth(got), 8);
      EXPECT_EQ(differing_pixels(got, want), 0) << "style " << c.style << " " << size;

      /* the raw palette as it stands, and the BMP's palette clamped */
      std::string bytes = read_file(raw);
      // The raw file is 256 entries of 4 bytes compared byte for byte with the scene's p, while
      // the BMP's palette must match p after clamp_palette.
      ASSERT_EQ(bytes.size(), 1024u);
      EXPECT_EQ(memcmp(bytes.data(), p, 1024), 0) << "style " << c.style;
      PALETTE clamped;
      clamp_palette(p, clamped);
      for (int i = 0; i < PAL_SIZE; i++) {
         EXPECT_EQ(got_pal[i].r, clamped[i].r) << "entry " << i;
         EXPECT_EQ(got_pal[i].g, clamped[i].g) << "entry " << i;
         EXPECT_EQ(got_pal[i].b, clamped[i].b) << "entry " << i;
      }
      destroy_bitmap(want);
      destroy_bitmap(got);
   }
}

TEST_F(RenderTool, OptionsOverrideAndAreRepairedAsOnLoading)
{
   // Each pair must give identical files, the first repaired into the second: colours keep their
   // low byte, so 256, 320 and -193 become 0, 64 and 63; steps wrap at 256, so 259 becomes 3 and
   // 2^63 - 1 becomes 255; total colours 1 and -7 become 3 and 40 becomes 32; direction 4 becomes
   // 0.
   struct { std::vector<std::string> a, b; } same[] = {
      { { "--style", "9" }, { "--style", "0" } },
      { { "--style", "-3" }, { "--style", "0" } },
      { { "--total-colors", "1" }, { "--total-colors", "3" } },
      { { "--total-colors", "-7" }, { "--total-colors", "3" } },
      { { "--total-colors", "40" }, { "--total-colors", "32" } },
      { { "--image", "5" }, { "--image", "0" } },
      { { "--color", "2:256,320,-193" }, { "--color", "2:0,64,63" } },
      { { "--style=1" }, { "--style", "1" } },
      { { "--steps", "256" }, { "--steps", "0" } },
      { { "--steps", "9223372036854775807" }, { "--steps", "255" } },
      { { "--steps", "259", "--direction", "4" }, { "--steps", "3", "--direction", "0" } },
   };
   for (const auto &c : same) {
      std::vector<std::string> a = c.a, b = c.b;
      // Both runs of a pair get the same size and differ only in the option under test.
      for (auto *args : { &a, &b })
         args->insert(args->end(), { "--size", "50x40" });
      a.insert(a.end(), { "--palette-out", dir + "/a.pal", dir + "/a.bmp" });
      b.insert(b.end(), { "--palette-out", dir + "/b.pal", dir + "/b.bmp" });
      ASSERT_EQ(render(a), 0) << c.a[0];
      ASSERT_EQ(render(b), 0) << c.b[0];
      EXPECT_EQ(read_file(dir + "/a.bmp"), read_file(dir + "/b.bmp")) << c.a[0] << " " << c.a.back();
      EXPECT_EQ(read_file(dir + "/a.pal"), read_file(dir + "/b.pal")) << c.a[0] << " " << c.a.back();
   }
}

TEST_F(RenderTool, SettingsComeFromTheUsersFileThenTheOptions)
{
   std::string folder = dir + "/appdata/Quillomar Software";
   ASSERT_EQ(mkdir((dir + "/appdata").c_str(), 0755), 0);
   ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
   // The settings file sets style 1, four colours and colour 0 to 5, 6, 7; each case pairs a run
   // that reads it with one that gives the same values as options.
   write_file(folder + "/Lumidaisy.ini",
              "[settings]\nstyle = 1\ntotal_colors = 4\n[color0]\nr = 5\ng = 6\nb = 7\n");

   // Options override the file value by value: --style 2 replaces style 1 while total colours and
   // colour 0 still come from the file.
   struct { std::vector<std::string> with_file, without_file; } cases[] = {
      { {}, { "--style", "1", "--total-colors", "4", "--color", "0:5,6,7" } },
      { { "--style", "2" }, { "--style", "2", "--total-colors", "4", "--color", "0:5,6,7" } },
      { { "--color", "0:1,2,3" }, { "--style", "1", "--total-colors", "4", "--color", "0:1,2,3" } },
   };
   for (const auto &c : cases) {
      std::vector<std::string> a = c.with_file;
      a.insert(a.end(), { "--size", "40x30", "--palette-out", dir + "/a.pal", dir + "/a.bmp" });
      ASSERT_EQ(render(a), 0);

      std::vector<std::string> b = c.without_file;
      b.insert(b.end(), { "--size", "40x30", "--palette-out", dir + "/b.pal", dir + "/b.bmp" });
      b.insert(b.begin(), LUMIDAISY_RENDER_BIN);
      std::vector<std::string> empty_env = env;
      // env[0] is APPDATA by SetUp's order; pointing it at a folder that does not exist makes the
      // second run read no settings file.
      empty_env[0] = "APPDATA=" + dir + "/nowhere";
      ASSERT_EQ(run_process(b, empty_env, 120000), 0);

      EXPECT_EQ(read_file(dir + "/a.bmp"), read_file(dir + "/b.bmp")) << c.without_file[1];
      EXPECT_EQ(read_file(dir + "/a.pal"), read_file(dir + "/b.pal")) << c.without_file[1];
      // Outputs are removed after each case so a failing render in the next case cannot pass by
      // comparing the previous case's files.
      for (const char *name : { "/a.bmp", "/a.pal", "/b.bmp", "/b.pal" })
         unlink((dir + name).c_str());
   }
}

TEST_F(RenderTool, SeedsOnlyWhenAsked)
{
   /* Random Noise; an unseeded generator starts as srand(1) would */
   auto noise = [&](std::vector<std::string> extra, const char *name) {
      std::vector<std::string> args = { "--style", "7", "--size", "48x32" };
      args.insert(args.end(), extra.begin(), extra.end());
      args.push_back(dir + "/" + name);
      EXPECT_EQ(render(args), 0) << name;
      return read_file(dir + "/" + name);
   };
   std::string five = noise({ "--seed", "5" }, "five.bmp");
   EXPECT_EQ(noise({ "--seed", "5" }, "five-again.bmp"), five);
   EXPECT_NE(noise({ "--seed", "6" }, "six.bmp"), five);
   // No --seed must give exactly what --seed 1 gives, and differ from seed 5; the unseeded picture
   // is rendered twice over the same name.
   EXPECT_EQ(noise({}, "unseeded.bmp"), noise({ "--seed", "1" }, "one.bmp"));
   EXPECT_NE(noise({}, "unseeded.bmp"), five);
}

TEST_F(RenderTool, ColoursKeepTheirLowByteRawAndAreClampedInThePicture)
{
   /* slot 0 is entry 0 of the gradient: raw bytes in the palette file,
    * clamped to 0..63 in the BMP */
   std::string out = dir + "/c.bmp", raw = dir + "/c.pal";
   // Colour 0 given as 300, -1, 64 is stored by its low byte as 44, 255, 64 with a fourth byte 0;
   // the BMP clamps the given values, so -1 becomes 0, not 63, and 64 becomes 63.
   ASSERT_EQ(render({ "--size", "8x8", "--style", "1", "--color", "0:300,-1,64",
                      "--palette-out", raw, out }), 0);
   std::string bytes = read_file(raw);
   ASSERT_EQ(bytes.size(), 1024u);
   EXPECT_EQ((unsigned char)bytes[0], 44);
   EXPECT_EQ((unsigned char)bytes[1], 255);
   EXPECT_EQ((unsigned char)bytes[2], 64);
   EXPECT_EQ((unsigned char)bytes[3], 0);
   PALETTE pal;
   BITMAP *bmp = load_bmp(out.c_str(), pal);
   ASSERT_NE(bmp, nullptr);
   EXPECT_EQ(pal[0].r, 44);
   EXPECT_EQ(pal[0].g, 0);
   EXPECT_EQ(pal[0].b, 63);
   destroy_bitmap(bmp);
}

TEST_F(RenderTool, RefusesWithOneLineAndWritesNothing)
{
   std::string out = dir + "/x.bmp";
   // Unknown options, sizes that are malformed, zero, negative or too large, a style that is not a
   // whole int, a bad colour index or component count, negative steps, a fill over 255, a negative
   // seed, missing folders, two outputs or none, and an option missing its value.
   std::vector<std::vector<std::string>> cases = {
      { "--bogus", out },
      { "-x", out },
      { "--size", out },                       /* the value is not a size */
      { "--size", "0x10", out },
      { "--size", "10x0", out },
      { "--size", "-5x10", out },
      { "--size", "100000x100000", out },
      { "--size", "20000x20000", out },
      { "--size", "10x", out },
      { "--size", "10x10x", out },
      { "--size", " 10x10", out },
      { "--style", "abc", out },
      { "--style", "1.5", out },
      { "--style", "99999999999", out },
      { "--moire-steps", "", out },
      { "--color", "8:1,2,3", out },
      { "--color", "1:2,3", out },
      { "--color", "1:2,3,4,5", out },
      { "--steps", "-1", out },
      { "--fill", "256", out },
      { "--seed", "-1", out },
      { "--palette-out", dir + "/missing/p.pal", out },
      { dir + "/missing/x.bmp" },
      { out, dir + "/y.bmp" },                 /* two output files */
      { "--style", "1" },                      /* no output file */
      { out, "--steps" },                      /* option without its value */
   };
   for (const auto &args : cases) {
      std::string output;
      EXPECT_EQ(render(args, &output), 2) << args[0];
      EXPECT_EQ(output.compare(0, 18, "lumidaisy-render: "), 0) << output;
      EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
      // The streamed message is built only when the check fails, so files_in_dir()[0] is read only
      // when the list has an entry.
      EXPECT_TRUE(files_in_dir().empty()) << args[0] << ": " << files_in_dir()[0];
   }
}

TEST_F(RenderTool, UnwritableDestinationKeepsTheOldFile)
{
   /* the destination is a folder: nothing replaces it, no temporary is left */
   std::string out = dir + "/taken.bmp";
   ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
   std::string output;
   // The existing folder stays the only entry, so no picture replaces it and no temporary is left
   // beside it, and the message names the file.
   EXPECT_EQ(render({ "--size", "10x10", out }, &output), 2);
   EXPECT_NE(output.find("taken.bmp"), std::string::npos) << output;
   std::vector<std::string> names = files_in_dir();
   EXPECT_EQ(names.size(), 1u);
}

TEST_F(RenderTool, HelpPrintsTheUsage)
{
   std::string output;
   // --help exits 0, names every option with its argument, and writes no file.
   EXPECT_EQ(render({ "--help" }, &output), 0);
   for (const char *opt : { "--size WxH", "--style N", "--image N", "--direction D",
                            "--image-direction D", "--emboss-distance E", "--moire-steps M",
                            "--total-colors N", "--color I:R,G,B", "--steps K", "--fill I",
                            "--seed S", "--palette-out FILE", "OUT.bmp" })
      EXPECT_NE(output.find(opt), std::string::npos) << opt;
   EXPECT_TRUE(files_in_dir().empty());
}

/* One refusal: exit 2 with one "lumidaisy-render: " line. */
void expect_refused(int code, const std::string &output, const std::string &what)
{
   // Shared by the later refusal tests: exit 2 and exactly one line starting with the tool's name.
   EXPECT_EQ(code, 2) << what << ": " << output;
   EXPECT_EQ(output.compare(0, 18, "lumidaisy-render: "), 0) << what << ": " << output;
   EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << what << ": " << output;
}

TEST_F(RenderTool, RefusesAnOutputThatIsNotARegularFile)
{
   /* Run as root the tool could replace any of these; it must not. As
    * root the null device is a node of its own with /dev/null's numbers,
    * so that a fault cannot take the machine's /dev/null away. */
   std::string folder = dir + "/folder", fifo = dir + "/fifo", link = dir + "/link";
   std::string null_dev = "/dev/null";
   ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
   ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
   ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
   struct stat null_before;
   ASSERT_EQ(stat("/dev/null", &null_before), 0);
   // After each refusal the listing must be exactly these, plus the null node when root, so even
   // the ordinary ok.bmp or ok.pal is never created.
   std::vector<std::string> expected = { "fifo", "folder", "link" };
   if (geteuid() == 0) {
      null_dev = dir + "/null";
      // The node gets the same device numbers as /dev/null, so the checks run on the test's own
      // node, not the machine's.
      ASSERT_EQ(mknod(null_dev.c_str(), S_IFCHR | 0666, null_before.st_rdev), 0);
      expected.push_back("null");
   }

   for (const std::string &target : { folder, fifo, link, null_dev }) {
      // Each target is tried once as the picture and once as the palette file, with an ordinary
      // path for the other.
      for (int as_palette = 0; as_palette <= 1; as_palette++) {
         std::vector<std::string> args = { "--size", "10x10" };
         if (as_palette)
            args.insert(args.end(), { "--palette-out", target, dir + "/ok.bmp" });
         else
            args.insert(args.end(), { "--palette-out", dir + "/ok.pal", target });
         std::string output;
         expect_refused(render(args, &output), output, target);
         std::vector<std::string> names = files_in_dir();
         std::sort(names.begin(), names.end());
         EXPECT_EQ(names, expected) << target;
      }
   }
   struct stat st;
   // lstat checks the fifo itself, not through the link; the null node must still be a character
   // device with its numbers, not replaced by a regular file.
   ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
   EXPECT_TRUE(S_ISFIFO(st.st_mode));
   ASSERT_EQ(stat(null_dev.c_str(), &st), 0);
   EXPECT_TRUE(S_ISCHR(st.st_mode));
   EXPECT_EQ(st.st_rdev, null_before.st_rdev);
}

TEST_F(RenderTool, RefusesAPaletteFileThatIsThePicture)
{
   std::string old_pic = dir + "/old.bmp";
   write_file(old_pic, "keep me");
   ASSERT_EQ(link(old_pic.c_str(), (dir + "/hard.bmp").c_str()), 0);
   ASSERT_EQ(symlink("old.bmp", (dir + "/soft.bmp").c_str()), 0);
   ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);

   // One file reached by the same path, through "." and "..", through a hard link and through a
   // symbolic link; each pair is refused before anything is written.
   struct { std::string picture, palette; } cases[] = {
      { dir + "/new.bmp", dir + "/new.bmp" },
      { dir + "/new.bmp", dir + "/./new.bmp" },
      { dir + "/new.bmp", dir + "/sub/../new.bmp" },
      { old_pic, dir + "/hard.bmp" },
      { old_pic, dir + "/soft.bmp" },
   };
   for (const auto &c : cases) {
      std::string output;
      expect_refused(render({ "--size", "10x10", "--palette-out", c.palette, c.picture }, &output),
                     output, c.palette);
      EXPECT_FALSE(path_exists(dir + "/new.bmp")) << c.palette;
      EXPECT_EQ(read_file(old_pic), "keep me") << c.palette;
   }
}

TEST_F(RenderTool, APictureThatFailsLeavesNoPaletteBehind)
{
   std::string taken = dir + "/taken.bmp";
   ASSERT_EQ(mkdir(taken.c_str(), 0755), 0);
   std::string output;
   // The picture's destination is a folder, so the run fails, and the listing shows the palette
   // file is not left behind either.
   EXPECT_EQ(render({ "--size", "10x10", "--palette-out", dir + "/pal.bin", taken }, &output), 2);
   EXPECT_EQ(files_in_dir(), std::vector<std::string>{ "taken.bmp" }) << output;
}

TEST_F(RenderTool, FullDiskKeepsTheOldFilesAndLeavesNoTemporaries)
{
   if (geteuid() != 0)
      GTEST_SKIP() << "needs root to mount a small file system";
   std::string small = dir + "/small";
   ASSERT_EQ(mkdir(small.c_str(), 0755), 0);
   if (run_process({ "mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", small }, {}, 30000) != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here";

   write_file(small + "/pic.bmp", "old picture");
   write_file(small + "/pic.pal", "old palette");
   /* 16 pages of 4 KB, two taken by the old files */
   struct { std::string size; int filler_pages; const char *full; } cases[] = {
      { "400x400", 0, "pic.bmp" },   /* 40 pages: the picture does not fit */
      { "200x200", 3, "pic.pal" },   /* 11 pages fit, one more for the palette does not */
   };
   for (const auto &c : cases) {
      std::string filler = small + "/filler";
      // The first case leaves 14 pages free, too few for the 160000-pixel picture; the second
      // leaves 11, which the 40000-pixel picture takes, leaving no page for the palette.
      write_file(filler, std::string(c.filler_pages * 4096, 'f'));
      std::string output;
      expect_refused(render({ "--size", c.size, "--palette-out", small + "/pic.pal",
                              small + "/pic.bmp" }, &output), output, c.full);
      // The refusal names the file that did not fit, both old files keep their contents, and no
      // name containing ".tmp" remains.
      EXPECT_NE(output.find(c.full), std::string::npos) << output;
      EXPECT_EQ(read_file(small + "/pic.bmp"), "old picture") << c.full;
      EXPECT_EQ(read_file(small + "/pic.pal"), "old palette") << c.full;
      DIR *d = opendir(small.c_str());
      while (struct dirent *e = d ? readdir(d) : nullptr)
         EXPECT_EQ(strstr(e->d_name, ".tmp"), nullptr) << c.full << ": " << e->d_name;
      if (d) closedir(d);
      // The filler is removed so each case starts from the two old files alone.
      unlink(filler.c_str());
   }
   run_process({ "umount", small }, {}, 30000);
}

TEST_F(RenderTool, ReplacingAnOutputKeepsItsMode)
{
   std::string pic = dir + "/pic.bmp", pal = dir + "/pic.pal";
   write_file(pic, "old");
   write_file(pal, "old");
   ASSERT_EQ(chmod(pic.c_str(), 0640), 0);
   ASSERT_EQ(chmod(pal.c_str(), 0604), 0);
   // Replacing keeps the old permission bits 0640 and 0604 while the contents are new: a picture
   // over 100 bytes and a 1024-byte palette.
   ASSERT_EQ(render({ "--size", "10x10", "--palette-out", pal, pic }), 0);
   struct stat st;
   ASSERT_EQ(stat(pic.c_str(), &st), 0);
   EXPECT_EQ(st.st_mode & 07777, 0640u);
   EXPECT_GT(st.st_size, 100);
   ASSERT_EQ(stat(pal.c_str(), &st), 0);
   EXPECT_EQ(st.st_mode & 07777, 0604u);
   EXPECT_EQ(st.st_size, 1024);
}

/* writing_temporary:
 *  The size of the file, other than the outputs themselves, that process
 *  pid holds open in folder dir (its temporary); -1 while it has none.
 *  *nameless says whether that file has no name.
 */
long long writing_temporary(pid_t pid, const std::string &dir, const std::vector<std::string> &outputs,
                            bool *nameless)
{
   // Reads each descriptor link under /proc/pid/fd; "." and ".." fail readlink and are skipped.
   // Only targets under dir + "/" that are not outputs count, and stat on the link follows the
   // open descriptor, so it gives the size even of a file with no name. If several match, the last
   // read wins.
   std::string fds = "/proc/" + std::to_string(pid) + "/fd";
   long long size = -1;
   DIR *d = opendir(fds.c_str());
   while (struct dirent *e = d ? readdir(d) : nullptr) {
      char target[4096];
      std::string link = fds + "/" + e->d_name;
      // readlink does not end the string, so exactly n bytes are taken.
      ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
      if (n <= 0)
         continue;
      std::string name(target, (size_t)n);
      if (name.compare(0, dir.size() + 1, dir + "/") != 0)
         continue;
      bool output = false;
      for (const std::string &o : outputs)
         output = output || name == dir + "/" + o;
      struct stat st;
      if (output || stat(link.c_str(), &st) != 0)
         continue;
      size = st.st_size;
      *nameless = name.size() > 10 && name.compare(name.size() - 10, 10, " (deleted)") == 0;
   }
   if (d)
      closedir(d);
   return size;
}

TEST_F(RenderTool, SignalsAndAKillDuringALongWriteLeaveNothingAndKeepTheOldFiles)
{
   /* A quit signal ends the tool by that signal, as a shell's loop or make
    * expect of an interrupted program (a shell reports 128 + its number),
    * without a line. Where the file system offers files without a name,
    * the picture has none until it is complete, so even a kill leaves
    * nothing; without /proc, through which such a file gets its name, the
    * tool writes to a named temporary instead, which a signal removes. */
   struct signal_case {
      const char *name;
      int sig;
      bool with_proc;
   } cases[] = {
      { "TERM", SIGTERM, true }, { "INT", SIGINT, true }, { "HUP", SIGHUP, true },
      { "QUIT", SIGQUIT, true }, { "KILL", SIGKILL, true },
      { "TERM without /proc", SIGTERM, false },
   };
   const std::vector<std::string> outputs = { "big.bmp", "big.pal" };
   // The log lives in a folder of its own so it never shows in the work folder's listing.
   std::string logs = make_temp_dir(), log = logs + "/out.txt";
   for (const auto &c : cases) {
      SCOPED_TRACE(c.name);
      if (!c.with_proc && geteuid() != 0) {
         printf("%s: needs root for a mount namespace without /proc\n", c.name);
         continue;
      }
      write_file(dir + "/big.bmp", "old picture");
      write_file(dir + "/big.pal", "old palette");
      unlink(log.c_str());
      // 16384 x 8192 is 134217728 pixels, large enough that the picture's write can be caught
      // under way.
      std::vector<std::string> argv = { LUMIDAISY_RENDER_BIN, "--size", "16384x8192", "--style", "4",
                                        "--palette-out", dir + "/big.pal", dir + "/big.bmp" };
      if (!c.with_proc)
         argv.insert(argv.begin(), { "unshare", "--mount", "--propagation", "private", "sh", "-c",
                                     "umount -l /proc && exec \"$@\"", "sh" });
      pid_t pid = spawn_process(argv, env, log.c_str());
      /* the picture's write is under way once its temporary has grown; it
       * lasts only a moment, so it is looked for every millisecond */
      bool nameless = false;
      long long size = -1;
      int code = -1;
      std::string note;
      // Stops once the temporary has grown or the tool has ended; note says which state it was in
      // if the wait times out.
      wait_for([&](std::string *what) {
                  size = writing_temporary(pid, dir, outputs, &nameless);
                  if (size > 0)
                     return true;
                  bool running = process_running(pid, &code);
                  *what = running ? "no temporary written to yet"
                                  : "the tool ended with exit code " + std::to_string(code);
                  return !running;
               }, 120000, &note, 1);
      // The tool is killed before the assertion fails so it does not outlive the test.
      if (size <= 0)
         kill_process(pid);
      ASSERT_GT(size, 0) << "no temporary while the tool ran: " << note << "\n" << read_file(log);
      // The temporary has no name exactly when /proc is available.
      EXPECT_EQ(nameless, c.with_proc) << "the temporary is " << (nameless ? "nameless" : "named");
      if (c.with_proc) {
         // While the picture is written, the folder shows only the two old outputs.
         EXPECT_EQ(sorted_files(), outputs) << "a name while the picture is written";
      }
      kill(pid, c.sig);
      ASSERT_TRUE(wait_process(pid, 60000, &code));
      // An ending by signal reports 128 plus its number, e.g. 143 for SIGTERM (15).
      EXPECT_EQ(code, 128 + c.sig) << read_file(log);
      /* (without /proc the library's start has its own say about it) */
      EXPECT_EQ(read_file(log).find("lumidaisy-render"), std::string::npos) << read_file(log);
      if (c.with_proc) {
         EXPECT_EQ(read_file(log), "") << "a signal ends it without a line";
      }
      // Even SIGKILL, which no program can catch, must leave only the old files, since the
      // nameless temporary goes with the process.
      EXPECT_EQ(read_file(dir + "/big.bmp"), "old picture");
      EXPECT_EQ(read_file(dir + "/big.pal"), "old palette");
      EXPECT_EQ(sorted_files(), outputs) << "something was left behind";
   }
   remove_tree(logs);
}

TEST_F(RenderTool, TallNarrowPeaceNeedsNoSquareAsWideAsItIsHigh)
{
#if defined(__SANITIZE_ADDRESS__)
   GTEST_SKIP() << "an address-space limit does not suit the sanitizer";
#endif
   /* 1 x 32768: a square as wide as high would take 1 GiB; 192 MiB of
    * address space must do. The column crosses the ring and the stem, so
    * the symbol changes it from row H/12 + 1 to H - H/12 - 2. */
   const int H = 32768;
   // ulimit -v counts KiB: 196608 KiB is 192 MiB, while a 32768-square 8-bit picture alone would
   // be 1 GiB.
   std::string shell = "ulimit -v 196608 && exec \"$0\" \"$@\"";
   std::vector<std::string> with = { "sh", "-c", shell, LUMIDAISY_RENDER_BIN, "--size", "1x32768",
                                     "--image", "1", "--image-direction", "1", dir + "/with.bmp" };
   std::vector<std::string> without = with;
   // without[7] is the value after --image, so the second run differs only by image 0.
   without[7] = "0";
   without.back() = dir + "/without.bmp";
   std::string output;
   ASSERT_EQ(run_process(with, env, 120000, &output), 0) << output;
   ASSERT_EQ(run_process(without, env, 120000, &output), 0) << output;

   PALETTE pal;
   BITMAP *a = load_bmp((dir + "/with.bmp").c_str(), pal);
   BITMAP *b = load_bmp((dir + "/without.bmp").c_str(), pal);
   ASSERT_TRUE(a && b);
   int unchanged_inside = 0, changed_outside = 0;
   // Each row of the one-pixel-wide pictures is compared; rows in the window must differ and rows
   // outside it must not.
   for (int y = 0; y < H; y++) {
      bool inside = y >= H / 12 && y <= H - H / 12;
      bool changed = a->line[y][0] != b->line[y][0];
      unchanged_inside += inside && !changed;
      changed_outside += !inside && changed;
   }
   EXPECT_EQ(unchanged_inside, 0);
   EXPECT_EQ(changed_outside, 0);
   destroy_bitmap(a);
   destroy_bitmap(b);
}

}  // namespace
