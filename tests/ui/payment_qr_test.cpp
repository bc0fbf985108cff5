/*
 * Follows a payment code from its text to the screen: encoded into a QR symbol, drawn as an RGBA
 * image, loaded as a texture and painted into a panel. The image is checked pixel by pixel and
 * also read back by an external decoder, so a mistake shared by encoder and expectations would
 * still show. A fake texture host hands out numbered ids and records loads and releases, which
 * makes the cache's ownership visible. The painting tests inspect the vertices ImGui collected,
 * which need a rendered frame but no graphics device.
 */
#include "ui/payment_qr.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/bare_toolkit.hpp"

// POSIX leaves this declaration to the program. It has to stand outside the namespaces, where it
// would otherwise name a different variable.
extern char** environ;

namespace kavra::ui {
namespace {

std::span<const std::uint8_t> bytes(std::string_view text) {
  // Only a view: the caller's text must live until the call using it ends, which a temporary
  // string in the same expression does. The length is passed along, so embedded NUL bytes count.
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A payment code shaped like the ones the store receives (letters of both
// cases, digits, dots and the like, so the encoder mixes segment modes).
const std::string kPixCode =
    "00020126580014br.gov.bcb.pix0136123e4567-e12d-4a56-b789-426614174000"
    "52040000530398654051.005802BR5913Fulano de Tal6008BRASILIA62070503***6304A1B2";

// ---------------------------------------------------------------------------
// Symbols and images
// ---------------------------------------------------------------------------

struct Rgba {
  std::uint8_t r, g, b, a;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

Rgba pixel(const RgbaImage& image, int x, int y) {
  // Rows follow one another without gaps, four bytes to a pixel. In an image 116 wide, pixel (16,
  // 16) starts at (16 * 116 + 16) * 4 = 7488. Nothing here checks the bounds.
  const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

constexpr Rgba kQrWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

TEST(PixQrImage, the_smallest_symbol_gives_116_pixels_with_4_pixel_modules_and_a_16_pixel_border) {
  const std::optional<QrSymbol> symbol = make_qr_code(bytes("PIX 123"), QrErrorCorrection::M);
  ASSERT_TRUE(symbol);
  // 21 modules of 4 pixels are 84, and two borders of 16 make 116.
  ASSERT_EQ(symbol->side, 21);
  const RgbaImage image = pix_qr_image(*symbol);
  ASSERT_EQ(image.width, 116);
  ASSERT_EQ(image.height, 116);
  // Fatal on failure, because the loops below index the pixels without a bounds check.
  ASSERT_EQ(image.pixels.size(), 116u * 116u * 4u);

  // The border is white on every side.
  for (int i = 0; i < 116; ++i) {
    // i runs along the side and j goes 16 pixels deep; the four checks cover the top, left, bottom
    // and right in turn.
    for (int j = 0; j < 16; ++j) {
      ASSERT_EQ(pixel(image, i, j), kQrWhite);
      ASSERT_EQ(pixel(image, j, i), kQrWhite);
      ASSERT_EQ(pixel(image, i, 115 - j), kQrWhite);
      ASSERT_EQ(pixel(image, 115 - j, i), kQrWhite);
    }
  }
  // Every module is a 4 x 4 block in its own colour.
  for (int my = 0; my < 21; ++my) {
    for (int mx = 0; mx < 21; ++mx) {
      // The expected colour comes from the symbol itself, so this loop checks placement and scale
      // but not the encoding. Module (3, 3), for example, must fill pixels 28 to 31 both ways.
      const Rgba want = symbol->is_dark(mx, my) ? kBlack : kQrWhite;
      for (int py = 0; py < 4; ++py) {
        for (int px = 0; px < 4; ++px) ASSERT_EQ(pixel(image, 16 + 4 * mx + px, 16 + 4 * my + py), want);
      }
    }
  }
  // The top-left finder pattern: a dark corner module, a light ring inside it.
  EXPECT_TRUE(symbol->is_dark(0, 0));
  // Fixed facts of the QR layout: ring 0 is dark, ring 1 is light and the centre block is dark
  // again. They would expose a symbol with dark and light swapped, which the loop above cannot.
  EXPECT_FALSE(symbol->is_dark(1, 1));
  EXPECT_TRUE(symbol->is_dark(3, 3));
}

TEST(PixQrImage, the_largest_symbol_gives_740_pixels) {
  // 5596 digits fill version 40 at level M exactly.
  const std::optional<QrSymbol> symbol = make_qr_code(bytes(std::string(5596, '7')), QrErrorCorrection::M);
  ASSERT_TRUE(symbol);
  // The same formula at the upper end: 177 * 4 + 32 = 740.
  EXPECT_EQ(symbol->side, 177);
  const RgbaImage image = pix_qr_image(*symbol);
  EXPECT_EQ(image.width, 740);
  EXPECT_EQ(image.height, 740);
}

TEST(MakeQrCode, refuses_a_payload_that_no_version_holds_at_level_m) {
  // One digit more than the largest symbol holds. Digits pack tighter than other text; the
  // lower-case letters below need byte mode, where the limit is 2331.
  EXPECT_FALSE(make_qr_code(bytes(std::string(5597, '7')), QrErrorCorrection::M));
  EXPECT_TRUE(make_qr_code(bytes(std::string(2331, 'a')), QrErrorCorrection::M));
  EXPECT_FALSE(make_qr_code(bytes(std::string(2332, 'a')), QrErrorCorrection::M));
  EXPECT_FALSE(make_qr_code(bytes(""), QrErrorCorrection::M));
}

TEST(MakeQrCode, takes_the_smallest_version_that_holds_the_payload) {
  // Version 1-M holds 14 bytes; 15 need version 2 (25 modules).
  EXPECT_EQ(make_qr_code(bytes("abcdefghijklmn"), QrErrorCorrection::M)->side, 21);
  EXPECT_EQ(make_qr_code(bytes("abcdefghijklmno"), QrErrorCorrection::M)->side, 25);
  // A NUL byte is encoded like any other.
  EXPECT_EQ(make_qr_code(bytes(std::string_view("a\0b", 3)), QrErrorCorrection::M)->side, 21);
}

// ---------------------------------------------------------------------------
// Read back by an independent decoder
// ---------------------------------------------------------------------------

class TempPng {
 public:
  explicit TempPng(const RgbaImage& image) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kavra_qr_XXXXXX.png").string();
    // Fills in the six X characters in place and creates the file in one step, so no other process
    // can take the name in between. The 4 is the length of ".png", which must stay behind them.
    const int fd = mkstemps(pattern.data(), 4);
    // path_ stays empty, so written() reports false and the destructor has nothing to remove.
    if (fd < 0) return;
    // Only the name is needed from here on, since libpng opens the file again by path.
    close(fd);
    // Set before writing, so that the file is removed even when the write fails.
    path_ = pattern;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // The row stride of 0 tells libpng that the rows are packed without gaps. It returns non-zero
    // on success.
    written_ = png_image_write_to_file(&png, path_.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
  }
  ~TempPng() {
    if (!path_.empty()) std::filesystem::remove(path_);
  }
  // A copy would remove the same file a second time, or while the original still needs it.
  TempPng(const TempPng&) = delete;
  TempPng& operator=(const TempPng&) = delete;

  bool written() const { return written_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool written_ = false;
};

// Runs the decoder on a file this test created, with a fixed argument
// vector (no shell), and returns what it printed.
std::optional<std::string> zbar_read(const std::string& png_path) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe's write end; after that it needs neither of the
  // original descriptors.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  // posix_spawn takes pointers to mutable characters, so each argument lives in a string of its
  // own that stays alive through the call.
  std::string program = "/usr/bin/zbarimg";
  std::string quiet = "--quiet";
  std::string raw = "--raw";
  std::string binary = "-Sbinary";
  std::string file = png_path;
  char* argv[] = {program.data(), quiet.data(), raw.data(), binary.data(), file.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to give up its write end before reading. While it stayed open, the loop below
  // would never see the end of the output.
  close(out[1]);
  std::string text;
  if (spawned == 0) {
    // The output is drained before waiting for the child. The other way round, a child that filled
    // the pipe would block while the parent waited for it.
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  waitpid(pid, &status, 0);
  // A signal or a non-zero exit counts as no result, even if some text arrived.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

void expect_reads_back(const std::string& payload) {
  const std::optional<QrSymbol> symbol = make_qr_code(bytes(payload), QrErrorCorrection::M);
  ASSERT_TRUE(symbol);
  // Keeps the file on disk until this function returns, which covers the decoder's run.
  const TempPng png(pix_qr_image(*symbol));
  ASSERT_TRUE(png.written()) << png.path();
  const std::optional<std::string> decoded = zbar_read(png.path());
  ASSERT_TRUE(decoded) << "zbarimg found no code in " << png.path();
  EXPECT_EQ(*decoded, payload);
}

TEST(PixQrReadBack, a_payment_code_reads_back_exactly) { expect_reads_back(kPixCode); }

TEST(PixQrReadBack, the_smallest_and_the_largest_symbols_read_back_exactly) {
  // A fatal failure inside the helper leaves only that call, so the largest symbol is still tried.
  expect_reads_back("PIX 123");
  expect_reads_back(std::string(5596, '7'));
}

// ---------------------------------------------------------------------------
// The texture cache
// ---------------------------------------------------------------------------

class FakeTextures : public UiTextureHost {
 public:
  std::optional<ImTextureID> load_texture(std::string_view name, const RgbaImage& image) override {
    names.emplace_back(name);
    sizes.push_back(image.width);
    // Counted up before use, so the first id is 0x101 and the second 0x102. Ids are not reused,
    // which lets the tests tell a replaced texture from a kept one.
    ++next;
    live.push_back(next);
    return reinterpret_cast<ImTextureID>(next);
  }
  void release_texture(ImTextureID texture) override {
    const auto id = reinterpret_cast<std::uintptr_t>(texture);
    released.push_back(id);
    // live holds what is loaded at the moment, while released keeps the full history in order.
    std::erase(live, id);
  }

  std::uintptr_t next = 0x100;
  std::vector<std::string> names;
  std::vector<int> sizes;
  std::vector<std::uintptr_t> live;
  std::vector<std::uintptr_t> released;
};

TEST(PixQrCache, encodes_once_per_code_text_and_releases_the_replaced_texture) {
  FakeTextures textures;
  // Declared after the textures and so destroyed before them, which it needs because its
  // destructor calls back into the host to release what it holds.
  PixQrCache cache;
  EXPECT_EQ(cache.image, PixQrImage::NotMadeYet);

  refresh_pix_qr(cache, kPixCode, textures);
  ASSERT_EQ(cache.image, PixQrImage::Made);
  EXPECT_EQ(cache.payload, kPixCode);
  EXPECT_EQ(textures.names, (std::vector<std::string>{"store_pix_qr"}));
  EXPECT_EQ(textures.live, (std::vector<std::uintptr_t>{0x101}));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(cache.texture.id()), 0x101u);

  // The same text in later frames reuses the texture.
  for (int frame = 0; frame < 3; ++frame) refresh_pix_qr(cache, kPixCode, textures);
  EXPECT_EQ(textures.names.size(), 1u);

  // Another text replaces it and releases the old one.
  refresh_pix_qr(cache, "PIX 123", textures);
  EXPECT_EQ(textures.names.size(), 2u);
  EXPECT_EQ(textures.sizes.back(), 116);
  // Exactly one release, of the first id, with the second now the only live texture. A leak or a
  // double release would show in one of these lists.
  EXPECT_EQ(textures.released, (std::vector<std::uintptr_t>{0x101}));
  EXPECT_EQ(textures.live, (std::vector<std::uintptr_t>{0x102}));
}

TEST(PixQrCache, an_over_long_or_empty_code_gives_no_image_until_the_text_changes) {
  FakeTextures textures;
  PixQrCache cache;
  refresh_pix_qr(cache, "PIX 123", textures);
  ASSERT_EQ(textures.live.size(), 1u);

  const std::string too_long(5597, '7');
  refresh_pix_qr(cache, too_long, textures);
  EXPECT_EQ(cache.image, PixQrImage::NoImage);
  // The refused text is stored as well, so the cache stays tied to the text last asked for even
  // without an image.
  EXPECT_EQ(cache.payload, too_long);
  EXPECT_FALSE(cache.texture);
  EXPECT_TRUE(textures.live.empty());  // the previous image is released
  refresh_pix_qr(cache, too_long, textures);
  EXPECT_EQ(cache.image, PixQrImage::NoImage);

  refresh_pix_qr(cache, "", textures);
  EXPECT_EQ(cache.image, PixQrImage::NoImage);
  EXPECT_EQ(textures.names.size(), 1u);  // nothing loaded for either

  // A failure is not final: a text that can be encoded brings the image back.
  refresh_pix_qr(cache, kPixCode, textures);
  EXPECT_EQ(cache.image, PixQrImage::Made);
}

TEST(PixQrCache, after_the_store_clears_the_payment_the_same_code_is_encoded_again) {
  FakeTextures textures;
  PixQrCache cache;
  refresh_pix_qr(cache, kPixCode, textures);
  // Releases the texture and goes back to NotMadeYet. Without that reset the unchanged text would
  // look up to date and no second load would follow.
  cache.clear();
  EXPECT_EQ(cache.image, PixQrImage::NotMadeYet);
  EXPECT_TRUE(textures.live.empty());
  refresh_pix_qr(cache, kPixCode, textures);
  EXPECT_EQ(cache.image, PixQrImage::Made);
  EXPECT_EQ(textures.names.size(), 2u);
}

TEST(PixQrCache, a_texture_the_renderer_cannot_make_counts_as_no_image) {
  struct NoTextures : UiTextureHost {
    std::optional<ImTextureID> load_texture(std::string_view, const RgbaImage&) override { return std::nullopt; }
    // Runs also for the cache's destructor at the end of the test, so a release of something that
    // never loaded is caught there too.
    void release_texture(ImTextureID) override { ADD_FAILURE() << "nothing was loaded"; }
  } textures;
  PixQrCache cache;
  refresh_pix_qr(cache, kPixCode, textures);
  EXPECT_EQ(cache.image, PixQrImage::NoImage);
}

TEST(PixQrCache, releases_its_texture_when_destroyed) {
  FakeTextures textures;
  {
    // The inner scope ends the cache's life while the textures are still there to be checked.
    PixQrCache cache;
    refresh_pix_qr(cache, kPixCode, textures);
    ASSERT_EQ(textures.live.size(), 1u);
  }
  EXPECT_TRUE(textures.live.empty());
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

struct SideCase {
  float width, height, side;
};

class PixQrSquareSide : public testing::TestWithParam<SideCase> {};

TEST_P(PixQrSquareSide, is_045_of_the_width_bounded_by_the_height_less_32_and_80_to_240) {
  EXPECT_FLOAT_EQ(pix_qr_square_side(GetParam().width, GetParam().height), GetParam().side);
}

// 600 x 400 gives 270 from the width, cut to 240. 300 x 400 gives 135 unchanged. 600 x 200 is
// limited by the height, 200 - 32 = 168. 150 x 100 gives 67.5, raised to 80, and the lower bound
// wins over the height too, which allows only 68.
INSTANTIATE_TEST_SUITE_P(Sizes, PixQrSquareSide,
                         testing::Values(SideCase{600, 400, 240}, SideCase{150, 100, 80}, SideCase{300, 400, 135},
                                         SideCase{600, 200, 168}, SideCase{0, 0, 80}));

// A backend-less ImGui frame whose background draw list the panel paints into.
class PanelFrame {
 public:
  PanelFrame() {
    // No renderer uploads the font atlas, so it gets a made-up id. It differs from the ids
    // FakeTextures hands out, which keeps text and shapes apart from the QR texture in the draw
    // commands.
    ImGui::GetIO().Fonts->SetTexID(reinterpret_cast<ImTextureID>(std::uintptr_t{1}));
    ImGui::NewFrame();
  }
  PanelFrame(const PanelFrame&) = delete;
  PanelFrame& operator=(const PanelFrame&) = delete;

  ImDrawList& painter() { return *ImGui::GetBackgroundDrawList(); }
  const ImDrawList& render() {
    // Ends the frame, so call it once, after all painting.
    ImGui::Render();
    return *ImGui::GetBackgroundDrawList();
  }

 private:
  // As a member it is built before the constructor's body runs, which needs a current ImGui
  // context, and it outlives every use of the draw list.
  test::BareToolkit toolkit_;
};

TEST(DrawPixQr, paints_the_texture_untinted_over_a_white_square_16_points_inside) {
  FakeTextures textures;
  PixQrCache cache;
  refresh_pix_qr(cache, kPixCode, textures);
  PanelFrame frame;
  // This panel is large enough for the upper bound of 240, so the square spans x 116 to 356 and y
  // 66 to 306.
  draw_pix_qr(frame.painter(), WidgetRect{100, 50, 700, 450}, cache, *ImGui::GetFont());
  const ImDrawList& list = frame.render();

  // Start values beyond any real coordinate, so the first matching vertex replaces them all.
  float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
  bool image = false;
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    for (unsigned e = 0; e < cmd.ElemCount; ++e) {
      // Indices count from the command's own vertex offset, so both offsets are needed to reach
      // the right vertex.
      const ImDrawVert& v = list.VtxBuffer[list.IdxBuffer[cmd.IdxOffset + e] + cmd.VtxOffset];
      if (cmd.TextureId == cache.texture.id()) {
        image = true;
        // ImGui multiplies the texture by the vertex colour, so white leaves the image as it is.
        EXPECT_EQ(v.col, IM_COL32_WHITE);
        EXPECT_TRUE(v.pos.x == 116.0f || v.pos.x == 356.0f) << v.pos.x;  // 100 + 16, plus 240
        EXPECT_TRUE(v.pos.y == 66.0f || v.pos.y == 306.0f) << v.pos.y;
        // The left edge maps to 0 and the right edge to 1, which rules out a mirrored or cropped
        // image.
        EXPECT_EQ(v.uv.x, v.pos.x == 116.0f ? 0.0f : 1.0f);
        EXPECT_EQ(v.uv.y, v.pos.y == 66.0f ? 0.0f : 1.0f);
      } else if (v.col == IM_COL32_WHITE) {
        min_x = std::min(min_x, v.pos.x);
        max_x = std::max(max_x, v.pos.x);
        min_y = std::min(min_y, v.pos.y);
        max_y = std::max(max_y, v.pos.y);
      }
    }
  }
  // Without this the checks inside the loop could pass by never running.
  EXPECT_TRUE(image);
  // The white square under it (within the anti-aliasing inset).
  EXPECT_NEAR(min_x, 116.0f, 1.0f);
  EXPECT_NEAR(max_x, 356.0f, 1.0f);
  EXPECT_NEAR(min_y, 66.0f, 1.0f);
  EXPECT_NEAR(max_y, 306.0f, 1.0f);
}

TEST(DrawPixQr, without_an_image_shows_no_qr_code_in_the_square_centre) {
  FakeTextures textures;
  PixQrCache cache;
  refresh_pix_qr(cache, "", textures);
  PanelFrame frame;
  // 0.45 * 150 is below the lower bound, so the side is 80 and the centre lies at 16 + 40 = 56 on
  // both axes.
  draw_pix_qr(frame.painter(), WidgetRect{0, 0, 150, 100}, cache, *ImGui::GetFont());
  const ImDrawList& list = frame.render();

  // The square is 80 points from (16, 16); the text is centred at (56, 56).
  float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
  int text_vertices = 0;
  for (const ImDrawVert& v : list.VtxBuffer) {
    // The message's grey picks out its vertices; the square and its edges are skipped.
    if (v.col != IM_COL32(96, 96, 96, 255)) continue;
    ++text_vertices;
    min_x = std::min(min_x, v.pos.x);
    max_x = std::max(max_x, v.pos.x);
    min_y = std::min(min_y, v.pos.y);
    max_y = std::max(max_y, v.pos.y);
  }
  // Each visible glyph is a quad of four vertices, and the two spaces add none.
  EXPECT_EQ(text_vertices, 4 * 8);  // "No QR code": eight visible glyphs
  // The tolerance allows for glyph shapes that do not fill the box by which the text is centred.
  EXPECT_NEAR((min_x + max_x) * 0.5f, 56.0f, 2.0f);
  EXPECT_NEAR((min_y + max_y) * 0.5f, 56.0f, 3.0f);
}

}  // namespace
}  // namespace kavra::ui
