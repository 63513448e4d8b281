// The camp menus through the real OpenGL device with the built data set: a
// game played by the camp-menu key script on SDL's offscreen driver, with
// the back buffer read at the item menu, the magic menu, the status screen
// and the roster screen. Inside named images the pixels must be the
// interface sheet's own. With NV_SHOT_DIR set the pictures are also saved
// there as PNG files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/shell.h"
#include "gl_game.h"
#include "harness/harness.h"
#include "platform/gl_device.h"
#include "platform/image.h"
#include "platform/testing/key_script.h"
#include "platform/testing/scratch.h"
#include "render/device.h"
#include "render/resources.h"
#include "state/inventory.h"
#include "state/party.h"

namespace {

bool glRequired() {
  const char* v = std::getenv("NV_REQUIRE_GL");
  return v && std::strcmp(v, "1") == 0;
}

// The game stays up until the program ends: shutting it down would unload
// the GL driver, dropping per-context memory that the leak checker can then
// no longer tell from ours.
shot::GlGame* g_keptGame = nullptr;

// One image of the sheet as the screen should show it: where it stands and
// which texels it is cut from.
struct Shown {
  const char* name;
  int x, y;
  int left, top, right, bottom;
};

struct Shot {
  uint32_t frame;
  const char* name;
  std::vector<Shown> images;
};

class CampMenuScreenshots : public ::testing::Test {
 protected:
  // Every opaque texel of the image is the pixel the screen shows there.
  void expectImage(const std::vector<uint32_t>& screen, const Shown& s) {
    int compared = 0, wrong = 0;
    for (int v = s.top; v < s.bottom; ++v)
      for (int u = s.left; u < s.right; ++u) {
        const uint32_t texel = sheet_.pixels[size_t(v) * sheet_.width + size_t(u)];
        if ((texel >> 24) != 0xFF) continue;
        const int x = s.x + u - s.left, y = s.y + v - s.top;
        const uint32_t pixel = screen[size_t(y) * platform::BACK_BUFFER_WIDTH + size_t(x)];
        ++compared;
        if ((pixel & 0xFFFFFF) != (texel & 0xFFFFFF) && ++wrong <= 3)
          ADD_FAILURE() << s.name << ": pixel (" << x << ", " << y << ") is 0x" << std::hex
                        << pixel << ", the sheet has 0x" << texel;
      }
    EXPECT_GT(compared, 20) << s.name << " has almost no opaque texels";
    EXPECT_EQ(wrong, 0) << s.name;
  }
  platform::Image sheet_;
};

TEST_F(CampMenuScreenshots, TheCampScreensShowTheirImagesOnTheRealDevice) {
  platform::KeyScript script;
  std::string error;
  ASSERT_TRUE(platform::parseKeyScript(harness::readFile(std::string(NV_REPLAY_DIR) + "/camp_menus.keys"),
                                       &script, &error))
      << error;
  static platform::KeyScript keptScript;
  keptScript = script;
  // The kept game's own save folder would never be removed; this one goes
  // as the program ends.
  static const platform::ScratchDir saves("nv-menu-gl-saves");
  ASSERT_TRUE(saves.ok()) << saves.error();
  g_keptGame = new shot::GlGame(NV_DATA_DIR, &keptScript, saves.path().c_str());
  if (!g_keptGame->start()) {
    if (glRequired()) FAIL() << "the game did not come up on OpenGL";
    GTEST_SKIP() << "no OpenGL 3.3 context could be made; skipped (NV_REQUIRE_GL=1 makes this fail)";
  }
  uint32_t size = 0;
  const uint8_t* bytes = getDataArchiveEntry(ENTRY_UI_SHEET, &size);
  ASSERT_NE(bytes, nullptr);
  ASSERT_TRUE(platform::decodeImage(bytes, size, sheet_));
  platform::applyColorKey(sheet_, TEXTURE_COLOR_KEY);

  const char* dir = std::getenv("NV_SHOT_DIR");
  const Shot shots[] = {
      {147, "camp_item_menu",
       {{"item menu title", 4, 8, 292, 1496, 391, 1514},
        {"higher weapon sign", 550, 380, 1893, 115, 1969, 135},
        {"weapon power label", 328, 38, 708, 469, 748, 489}}},
      {202, "camp_magic_menu",
       {{"magic header", 0, 0, 167, 1004, 237, 1029},
        {"target label", 0, 297, 167, 1058, 351, 1083}}},
      {312, "camp_status_screen",
       {{"class image", 270, 160, 1517, 138, 1598, 158},
        {"weapon label", 270, 190, 1434, 138, 1473, 158}}},
      {357, "camp_roster_screen",
       {{"back row", 20, 124, 1391, 412, 1450, 431},
        {"heading", 0, 93, 1535, 507, 1825, 533},
        {"level label", 429, 393, 156, 1187, 177, 1204}}},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.name);
    while (g_running && g_frameCounter < s.frame) {
      pumpMessageLoop();
      if (g_frameCounter == 75) {
        // As in the replay test: a hurt member, a sword, a captured monster.
        g_partyTable[1].hp = 20;
        g_inventory[4] = {11, 1};
        g_monsterRoster[0].inUse = 1;
        copyCharacterRecord(g_monsterRoster[0].record, g_monsterTable[3]);
        g_rosterCount = 1;
      }
    }
    ASSERT_TRUE(g_running);
    std::vector<uint32_t> screen;
    ASSERT_TRUE(platform::readGlBackBuffer(*g_device, screen));
    ASSERT_EQ(screen.size(), size_t(platform::BACK_BUFFER_WIDTH) * platform::BACK_BUFFER_HEIGHT);
    for (const Shown& image : s.images) expectImage(screen, image);
    if (dir) {
      const std::string path = std::string(dir) + "/" + s.name + ".png";
      EXPECT_TRUE(shot::saveBackBuffer(path)) << path << ": cannot be written";
    }
  }
}

}  // namespace
