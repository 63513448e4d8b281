// Start-up against a plain decode, both as separate programs on the data set:
//  - the real game, from its start to its first presented frame (a preloaded
//    shim notes the time of the first buffer swap and ends it there);
//  - a plain single-threaded program (this one, run with --plain) that reads
//    data.dat, mappack.dat and epack.dat and decodes every PNG in data.dat
//    with libpng into RGBA.
// Each is run several times; the medians and their ratio are printed.
// Under a virtual display (DISPLAY set) the game opens a real X11 window,
// otherwise it uses SDL's offscreen driver. Audio is SDL's dummy driver.
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data_set.h"
#include "platform/testing/scratch.h"

extern char** environ;

namespace {

constexpr int RUNS = 7;

uint64_t nowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

uint32_t u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

struct Source {
  const uint8_t* data;
  size_t size, pos;
};

void readSource(png_structp png, png_bytep out, size_t n) {
  auto* s = static_cast<Source*>(png_get_io_ptr(png));
  if (n > s->size - s->pos) png_error(png, "truncated");
  std::memcpy(out, s->data + s->pos, n);
  s->pos += n;
}

// One PNG to 8-bit RGBA; returns a checksum of the pixels, or 0 on failure.
uint64_t decodePlain(const uint8_t* data, size_t size) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Source src{data, size, 0};
  static std::vector<uint8_t> pixels;  // outside the longjmp's reach
  static std::vector<png_bytep> rows;
  uint64_t sum = 0;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &src, readSource);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    pixels.resize(size_t(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = &pixels[size_t(y) * w * 4];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    for (size_t i = 0; i < pixels.size(); i += 4093) sum += pixels[i];
    sum += 1;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return sum;
}

int runPlain(const std::string& dir) {
  std::vector<uint8_t> archive, other;
  std::string error;
  if (!platform::readFileBytes(dir + "/data.dat", &archive, &error) || archive.size() < 652) {
    std::fprintf(stderr, "%s\n", error.empty() ? "data.dat is too short" : error.c_str());
    return 1;
  }
  uint64_t sum = 0;
  for (const char* name : {"mappack.dat", "epack.dat"}) {
    if (!platform::readFileBytes(dir + "/" + name, &other, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    sum += other.size();
  }
  int images = 0;
  for (int i = 0; i < 163; ++i) {
    uint64_t record = 652 + uint64_t(u32(&archive[size_t(4 * i)]));
    if (record + 4 > archive.size()) return 1;
    uint64_t count = u32(&archive[record]);
    if (record + 4 + count > archive.size()) return 1;
    const uint8_t* bytes = &archive[record + 4];
    if (count >= 8 && png_sig_cmp(bytes, 0, 8) == 0) {
      sum += decodePlain(bytes, count);
      ++images;
    }
  }
  std::printf("%d images, checksum %llu\n", images, static_cast<unsigned long long>(sum));
  return 0;
}

// Runs argv in dir with the extra environment; the exit status, or -1.
int spawnIn(const std::string& dir, const std::vector<std::string>& args,
            const std::vector<std::string>& extraEnv, bool quiet) {
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
  for (const std::string& e : extraEnv) envStore.push_back(e);
  std::vector<char*> envp, argv;
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStore = args;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--plain") == 0) return runPlain(argv[2]);

  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const platform::ScratchDir scratch("nv-startup-bench");
  if (!bench::copyDataSet(scratch)) return 1;
  const std::string& dir = scratch.path();
  const std::string stamp = dir + "/first_frame.txt";
  const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
  std::vector<std::string> gameEnv = {"NV_FIRST_FRAME_FILE=" + stamp, "LD_PRELOAD=" NV_SHIM,
                                      "SDL_AUDIODRIVER=dummy"};
  gameEnv.push_back(display ? "SDL_VIDEODRIVER=x11" : "SDL_VIDEODRIVER=offscreen");

  // Warm the page cache and the dynamic loader for both programs first.
  spawnIn(dir, {self, "--plain", dir}, {}, true);
  spawnIn(dir, {NV_GAME_BINARY}, gameEnv, true);

  std::vector<double> game, plain;
  for (int run = 0; run < RUNS; ++run) {
    std::filesystem::remove(stamp);
    uint64_t t0 = nowNs();
    int rc = spawnIn(dir, {NV_GAME_BINARY}, gameEnv, true);
    std::ifstream in(stamp);
    unsigned long long t1 = 0;
    if (rc != 0 || !(in >> t1) || t1 < t0) {
      std::fprintf(stderr, "the game did not present a frame (exit status %d, %s %s)\n", rc,
                   stamp.c_str(), in.is_open() ? "holds no later time" : "cannot be read");
      return 1;
    }
    game.push_back(double(t1 - t0) * 1e-6);

    t0 = nowNs();
    rc = spawnIn(dir, {self, "--plain", dir}, {}, true);
    uint64_t t2 = nowNs();
    if (rc != 0) {
      std::fprintf(stderr, "the plain decode failed\n");
      return 1;
    }
    plain.push_back(double(t2 - t0) * 1e-6);
  }

  std::printf("video: %s, %d runs each, medians\n", display ? "x11 (DISPLAY)" : "offscreen", RUNS);
  std::printf("game, start to first presented frame:        %8.1f ms\n", median(game));
  std::printf("plain single-threaded read and PNG decode:   %8.1f ms\n", median(plain));
  std::printf("ratio (game / plain):                        %8.2f\n", median(game) / median(plain));
  return 0;
}
