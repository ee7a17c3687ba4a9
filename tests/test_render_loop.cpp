/* lumidaisy-render --loop as a user runs it: the GIF's frames against the
 * tool's own BMP of the same scene, and its refusals.
 */
#include "support/bmp8.h"
#include "support/process.h"

#include <algorithm>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

namespace {

// Each test gets a fresh temporary folder, removed in TearDown, and an environment whose per-user
// settings locations all point inside it, so no settings file elsewhere on the machine reaches the
// tool.
class RenderLoop : public ::testing::Test {
protected:
   std::string dir;
   std::vector<std::string> env;

   void SetUp() override
   {
      dir = make_temp_dir();
      /* an empty per-user folder: the settings are the defaults */
      env = { "APPDATA=" + dir + "/appdata", "XDG_CONFIG_HOME=" + dir + "/xdg", "HOME=" + dir };
   }
   void TearDown() override
   {
      remove_tree(dir);
   }

   // Prepends the tool's path and runs it with the test environment and a 120000 timeout; returns
   // its exit code, with what it printed in *output when one is given.
   int render(std::vector<std::string> args, std::string *output = nullptr)
   {
      args.insert(args.begin(), LUMIDAISY_RENDER_BIN);
      return run_process(args, env, 120000, output);
   }
};

/* colour_of:
 *  Entry i of a GIF colour map as 0xRRGGBB, the way bmp8.h gives a BMP's.
 */
uint32_t colour_of(const ColorMapObject *map, int i)
{
   // Packs the entry's three 8-bit channels high to low, e.g. red 1, green 2, blue 3 gives
   // 0x010203, so it compares directly with a BMP palette entry from bmp8.h.
   const GifColorType &c = map->Colors[i];
   return (uint32_t)c.Red << 16 | (uint32_t)c.Green << 8 | c.Blue;
}

/* repeats_forever:
 *  Whether the blocks ahead of the first frame hold the loop extension
 *  with a repeat count of 0.
 */
bool repeats_forever(const SavedImage &first)
{
   // Looks at each adjacent pair of blocks, hence i + 1 < count: the application block naming the
   // loop extension must be followed by its sub-block, whose three bytes are the sub-block id 1
   // and a little-endian repeat count, here 0.
   for (int i = 0; i + 1 < first.ExtensionBlockCount; i++) {
      const ExtensionBlock &app = first.ExtensionBlocks[i], &sub = first.ExtensionBlocks[i + 1];
      if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
          memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && sub.Function == CONTINUE_EXT_FUNC_CODE &&
          sub.ByteCount == 3 && sub.Bytes[0] == 1 && sub.Bytes[1] == 0 && sub.Bytes[2] == 0)
         return true;
   }
   return false;
}

TEST_F(RenderLoop, FramesAreTheBmpWithThePaletteRotatedStepByStep)
{
   /* speed: the pace the delays follow, as the flags given (and the
    * settings file, when ini holds one) leave it */
   struct {
      std::vector<std::string> scene;
      // speed defaults to 100 so most cases leave it out; the later cases expect the given pace
      // held to 25..400, e.g. 9999 becomes 400, -5 becomes 25, and the settings file's 4294967295
      // becomes 400.
      int w, h, frames, direction, speed = 100;
      const char *ini = nullptr;
   } cases[] = {
      { { "--style", "1" }, 33, 17, 4, 1 },
      { { "--style", "3", "--steps", "5" }, 64, 48, 64, 0 },
      { { "--style", "5", "--image", "1", "--image-direction", "0" }, 40, 30, 256, 1 },
      { { "--style", "0" }, 1, 1, 1, 1 },
      { { "--style", "6", "--total-colors", "7" }, 90, 20, 16, -1 },
      { { "--style", "2", "--speed", "25", "--smooth" }, 20, 10, 64, 1, 25 },
      { { "--style", "2", "--speed", "50" }, 20, 10, 8, 1, 50 },
      { { "--style", "2", "--speed", "200" }, 20, 10, 256, 0, 200 },
      { { "--style", "2", "--speed", "400" }, 20, 10, 32, 1, 400 },
      { { "--style", "2", "--speed", "9999" }, 20, 10, 2, 1, 400 },
      { { "--style", "2", "--speed", "-5" }, 20, 10, 2, 1, 25 },
      { { "--style", "2" }, 20, 10, 4, 1, 400, "[settings]\nspeed = 4294967295\n" },
   };
   for (const auto &c : cases) {
      std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
      std::string what = c.scene[1] + " " + size + " frames " + std::to_string(c.frames) +
                         " speed " + std::to_string(c.speed);
      std::vector<std::string> args = c.scene;
      args.insert(args.end(), { "--size", size, "--direction", std::to_string(c.direction) });
      std::string folder = dir + "/appdata/Quillomar Software";
      // The settings file is written only for a case that has one and removed otherwise, so one
      // case's file never reaches a later case; mkdir results are ignored because the folders may
      // already exist.
      if (c.ini) {
         mkdir((dir + "/appdata").c_str(), 0755);
         mkdir(folder.c_str(), 0755);
         write_file(folder + "/Lumidaisy.ini", c.ini);
      }
      else {
         remove((folder + "/Lumidaisy.ini").c_str());
      }
      // The still and the loop get identical scene options, so the still is the reference every
      // frame is compared against.
      std::vector<std::string> bmp_args = args, gif_args = args;
      bmp_args.push_back(dir + "/still.bmp");
      gif_args.insert(gif_args.end(), { "--loop", "--frames", std::to_string(c.frames), dir + "/loop.gif" });
      std::string output;
      ASSERT_EQ(render(bmp_args, &output), 0) << what << ": " << output;
      ASSERT_EQ(render(gif_args, &output), 0) << what << ": " << output;

      picture still;
      ASSERT_TRUE(read_bmp8(dir + "/still.bmp", &still)) << what;
      int error = 0;
      GifFileType *gif = DGifOpenFileName((dir + "/loop.gif").c_str(), &error);
      ASSERT_NE(gif, nullptr) << what << ": " << GifErrorString(error);
      ASSERT_EQ(DGifSlurp(gif), GIF_OK) << what << ": " << GifErrorString(gif->Error);
      EXPECT_EQ(gif->SWidth, c.w) << what;
      EXPECT_EQ(gif->SHeight, c.h) << what;
      // The count is asserted before SavedImages is indexed by frame below.
      ASSERT_EQ(gif->ImageCount, c.frames) << what;
      EXPECT_TRUE(repeats_forever(gif->SavedImages[0])) << what;

      // Every accepted frame count here divides 256, so steps_per_frame is exact: 4 frames give 64
      // steps each, and frame k shows the palette after k * 64 steps.
      int steps_per_frame = 256 / c.frames, total_cs = 0;
      for (int k = 0; k < c.frames; k++) {
         const SavedImage &frame = gif->SavedImages[k];
         const GifImageDesc &d = frame.ImageDesc;
         ASSERT_TRUE(d.Left == 0 && d.Top == 0 && d.Width == c.w && d.Height == c.h && !d.Interlace)
            << what << " frame " << k;
         // A frame's own colour map, when present, takes over from the global one.
         const ColorMapObject *map = d.ColorMap ? d.ColorMap : gif->SColorMap;
         ASSERT_TRUE(map && map->ColorCount == 256) << what << " frame " << k;
         // The pixel indices are the still's on every frame; only the palette moves between
         // frames.
         EXPECT_TRUE(std::equal(still.index.begin(), still.index.end(), frame.RasterBits))
            << what << " frame " << k;

         /* one step moves every colour one entry down (direction 1) or up */
         int steps = k * steps_per_frame, wrong = 0, first_wrong = -1;
         for (int i = 0; i < 256; i++) {
            // With direction 1, entry i holds the still's entry i + steps: for frame 1 of 4, entry
            // 0 shows still entry 64. Any other direction, -1 included, goes the other way, so
            // entry 0 shows still entry 192. wrong++ == 0 records only the first mismatch.
            int from = c.direction == 1 ? (i + steps) % 256 : (i - steps + 256) % 256;
            if (colour_of(map, i) != still.palette[from] && wrong++ == 0)
               first_wrong = i;
         }
         EXPECT_EQ(wrong, 0) << what << " frame " << k << ", first at entry " << first_wrong;

         GraphicsControlBlock gcb;
         ASSERT_EQ(DGifSavedExtensionToGCB(gif, k, &gcb), GIF_OK) << what << " frame " << k;
         /* within a centisecond of 256/frames steps at 23 * speed / 100
          * steps per second */
         int rate = 23 * c.speed * c.frames;
         // rate is frames times 100 times the steps per second, so the check is |delay - 2560000 /
         // rate| <= 1 cs; at speed 100 with 4 frames, 2560000 / 9200 is 278.26, allowing 278 or
         // 279 cs.
         EXPECT_LE(abs(gcb.DelayTime * rate - 2560000), rate)
            << what << " frame " << k << ": " << gcb.DelayTime << " cs";
         total_cs += gcb.DelayTime;
      }
      /* the whole turn of 256 steps rounded once: 11.13 s at speed 100 */
      EXPECT_EQ(total_cs, (5120000 + 23 * c.speed) / (46 * c.speed)) << what;
      if (c.speed == 100) {
         EXPECT_EQ(total_cs, 1113) << what;
      }
      DGifCloseFile(gif, &error);
   }
}

TEST_F(RenderLoop, RefusesWithOneLineAndKeepsTheOldFile)
{
   std::string old = dir + "/old.gif", folder = dir + "/folder.gif";
   write_file(old, "keep me");
   ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
   /* the file size limit, in blocks of 512 bytes, makes the write fail part way */
   std::string limited = "ulimit -f 8; trap '' XFSZ; exec \"$0\" \"$@\"";

   // Refused: frame counts of 0, 7, 512, 1000, negative or not a whole number, --frames without
   // --loop, a folder or a missing folder as the output, and a write that fails part way.
   struct { std::vector<std::string> args; bool size_limited; } cases[] = {
      { { "--loop", "--frames", "0", old }, false },
      { { "--loop", "--frames", "7", old }, false },
      { { "--loop", "--frames", "1000", old }, false },
      { { "--loop", "--frames", "512", old }, false },
      { { "--loop", "--frames", "-4", old }, false },
      { { "--loop", "--frames", "abc", old }, false },
      { { "--loop", "--frames", "", old }, false },
      { { "--loop", "--frames", "16x", old }, false },
      { { "--frames", "16", old }, false },                 /* --frames without --loop */
      { { "--loop", folder }, false },
      { { "--loop", dir + "/missing/x.gif" }, false },
      { { "--size", "200x200", "--loop", old }, true },     /* the disk full part way */
   };
   for (const auto &c : cases) {
      std::vector<std::string> args = c.args;
      args.insert(args.begin(), LUMIDAISY_RENDER_BIN);
      if (c.size_limited)
         args.insert(args.begin(), { "sh", "-c", limited });
      // Names the case by its first argument and its next-to-last, which for most cases is the
      // frame count.
      std::string what = c.args[0] + " " + c.args[c.args.size() - 2], output;
      EXPECT_EQ(run_process(args, env, 120000, &output), 2) << what << ": " << output;
      EXPECT_EQ(output.compare(0, 18, "lumidaisy-render: "), 0) << what << ": " << output;
      EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << what << ": " << output;
      // After every refusal the work folder holds only its two starting entries, the folder stays
      // empty and old.gif keeps its contents, so nothing partial and no temporary is left.
      EXPECT_EQ(list_folder(dir), (std::vector<std::string>{ "folder.gif", "old.gif" })) << what;
      EXPECT_EQ(list_folder(folder), std::vector<std::string>{}) << what;
      EXPECT_EQ(read_file(old), "keep me") << what;
   }
}

}  // namespace
