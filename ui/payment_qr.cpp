/*
 * Turns a payment's code text into a QR texture and paints it. refresh_pix_qr drives the work: for
 * a new text, make_qr_code encodes the modules, pix_qr_image expands them to pixels, and the
 * texture host loads the result into the cache. draw_pix_qr only reads that cache, so the refresh
 * has to come first for the picture to match the current code. The texture's owner releases it
 * through the host, on replacement, clearing or destruction.
 */
#include "ui/payment_qr.hpp"

#include <qrencode.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace kavra::ui {

// ---------------------------------------------------------------------------
// [SECTION] QR symbols
// ---------------------------------------------------------------------------

namespace {

QRecLevel to_qrencode(QrErrorCorrection level) {
  switch (level) {
    case QrErrorCorrection::L:
      return QR_ECLEVEL_L;
    case QrErrorCorrection::M:
      return QR_ECLEVEL_M;
    case QrErrorCorrection::Q:
      return QR_ECLEVEL_Q;
    case QrErrorCorrection::H:
      return QR_ECLEVEL_H;
  }
  // Reached only by a value outside the four enumerators, which is encoded at level M.
  return QR_ECLEVEL_M;
}

// Lets unique_ptr hand the library's symbol back to the library on every return path.
struct QrcodeFree {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

std::optional<QrSymbol> make_qr_code(std::span<const std::uint8_t> payload, QrErrorCorrection level) {
  // The length is passed to the encoder as an int, so a larger size is refused before the casts
  // below could change its value.
  if (payload.empty() || payload.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return std::nullopt;
  }
  std::unique_ptr<QRcode, QrcodeFree> code;
  // The string call stops at the first NUL: the five bytes of "AB", NUL, "CD" would be encoded as
  // "AB" alone.
  const bool has_nul = std::find(payload.begin(), payload.end(), std::uint8_t{0}) != payload.end();
  if (has_nul) {
    // A C string cannot hold a NUL byte: the whole payload goes in byte mode.
    code.reset(QRcode_encodeData(static_cast<int>(payload.size()), payload.data(), 0, to_qrencode(level)));
  } else {
    // Version 0 asks for the smallest version; the encoder splits the text
    // into numeric, alphanumeric and byte segments, keeping letter case.
    const std::string text(reinterpret_cast<const char*>(payload.data()), payload.size());
    // The copy supplies the terminating NUL, which the span does not promise.
    code.reset(QRcode_encodeString(text.c_str(), 0, to_qrencode(level), QR_MODE_8, 1));
  }
  // A null symbol means the encoder failed. Version v has 17 + 4v modules per side, so 21 is
  // version 1 and 177 is version 40.
  if (!code || code->width < 21 || code->width > 177) return std::nullopt;

  QrSymbol symbol;
  symbol.side = code->width;
  const std::size_t modules = static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width);
  symbol.dark.resize(modules);
  // The higher bits describe the module's role and can be set on light modules too; is_dark tests
  // for non-zero, so they have to be masked off.
  for (std::size_t i = 0; i < modules; ++i) symbol.dark[i] = code->data[i] & 1u;  // bit 0: dark module
  return symbol;
}

// ---------------------------------------------------------------------------
// [SECTION] The image
// ---------------------------------------------------------------------------

RgbaImage pix_qr_image(const QrSymbol& symbol) {
  RgbaImage image;
  image.width = kQrModulePixels * symbol.side + 2 * kQrQuietZonePixels;
  image.height = image.width;
  const auto width = static_cast<std::size_t>(image.width);
  // One fill sets both white and full opacity, so the border and the light modules need no further
  // writes. For side 21 the image is 4 * 21 + 32 = 116 pixels wide and takes 116 * 116 * 4 = 53824
  // bytes.
  image.pixels.assign(width * width * 4, 0xff);
  for (int y = 0; y < symbol.side; ++y) {
    for (int x = 0; x < symbol.side; ++x) {
      if (!symbol.is_dark(x, y)) continue;
      // With side 21, module (2, 1) starts at left 24, top 20, which is byte (20 * 116 + 24) * 4 =
      // 9376.
      const std::size_t left = static_cast<std::size_t>(kQrQuietZonePixels + kQrModulePixels * x);
      const std::size_t top = static_cast<std::size_t>(kQrQuietZonePixels + kQrModulePixels * y);
      for (std::size_t row = top; row < top + kQrModulePixels; ++row) {
        std::uint8_t* pixel = &image.pixels[(row * width + left) * 4];
        for (int i = 0; i < kQrModulePixels; ++i, pixel += 4) {
          pixel[0] = pixel[1] = pixel[2] = 0;
          pixel[3] = 0xff;
        }
      }
    }
  }
  return image;
}

// ---------------------------------------------------------------------------
// [SECTION] The texture cache
// ---------------------------------------------------------------------------

UiTexture& UiTexture::operator=(UiTexture&& other) noexcept {
  // Without this test a self-move would release the texture and leave the object empty.
  if (this != &other) {
    reset();
    host_ = other.host_;
    id_ = other.id_;
    // Ownership is decided by the host pointer alone: clearing it stops the source's destructor
    // from releasing the same texture, although its id stays behind.
    other.host_ = nullptr;
  }
  return *this;
}

// May be called repeatedly: the first call forgets the host, so later ones, and the destructor,
// release nothing.
void UiTexture::reset() {
  if (host_ != nullptr) host_->release_texture(id_);
  host_ = nullptr;
  id_ = {};
}

// NotMadeYet forces the next refresh to encode even if it brings the same text again.
void PixQrCache::clear() {
  texture.reset();
  payload.clear();
  image = PixQrImage::NotMadeYet;
}

void refresh_pix_qr(PixQrCache& cache, std::string_view code, UiTextureHost& textures) {
  // The state is tested as well because a new cache has an empty payload, which would match an
  // empty code before NoImage was recorded.
  if (cache.image != PixQrImage::NotMadeYet && cache.payload == code) return;

  UiTexture texture;
  if (!code.empty()) {
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(code.data()), code.size());
    if (const std::optional<QrSymbol> symbol = make_qr_code(bytes, QrErrorCorrection::M)) {
      if (const std::optional<ImTextureID> id = textures.load_texture(kPixQrTextureName, pix_qr_image(*symbol))) {
        texture = UiTexture(textures, *id);
      }
    }
  }
  cache.payload.assign(code);
  // Has to come before the move below, after which the local texture tests as false.
  cache.image = texture ? PixQrImage::Made : PixQrImage::NoImage;
  cache.texture = std::move(texture);  // releases the texture held before
}

// ---------------------------------------------------------------------------
// [SECTION] Painting
// ---------------------------------------------------------------------------

float pix_qr_square_side(float width, float height) {
  // The floor of 80 is applied last and wins over the other limits. An area of 400 by 300 gives
  // min(180, 268, 240) = 180; a height of 100 gives 68, raised to 80.
  return std::max(80.0f, std::min({0.45f * width, height - 32.0f, 240.0f}));
}

WidgetRect pix_qr_square(const WidgetRect& inner) {
  const float side = pix_qr_square_side(inner.max_x - inner.min_x, inner.max_y - inner.min_y);
  const float x = inner.min_x + 16.0f;
  const float y = inner.min_y + 16.0f;
  return WidgetRect{x, y, x + side, y + side};
}

void draw_pix_qr(ImDrawList& painter, const WidgetRect& inner, const PixQrCache& cache, const ImFont& font) {
  const WidgetRect square = pix_qr_square(inner);
  const ImVec2 min(square.min_x, square.min_y);
  const ImVec2 max(square.max_x, square.max_y);
  painter.AddRectFilled(min, max, IM_COL32_WHITE, 4.0f);
  // id() returns its value even for an empty texture, so ownership is checked before it is used.
  if (cache.image == PixQrImage::Made && cache.texture) {
    painter.AddImage(cache.texture.id(), min, max, ImVec2(0.0f, 0.0f), ImVec2(1.0f, 1.0f), IM_COL32_WHITE);
    return;
  }
  constexpr std::string_view kNoImage = "No QR code";
  constexpr float kSize = 12.0f;
  // No width limit and no wrapping: the text is measured as one line, and half of that size is
  // taken off the centre below.
  const ImVec2 size = font.CalcTextSizeA(kSize, std::numeric_limits<float>::max(), 0.0f, kNoImage.data(),
                                         kNoImage.data() + kNoImage.size());
  const ImVec2 centre((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
  painter.AddText(&font, kSize, ImVec2(centre.x - size.x * 0.5f, centre.y - size.y * 0.5f), IM_COL32(96, 96, 96, 255),
                  kNoImage.data(), kNoImage.data() + kNoImage.size());
}

}  // namespace kavra::ui
