#pragma once
// The payment QR code of the store's Pix panel: the payment's code text as a
// QR symbol (error-correction level M, smallest version that holds it), the
// symbol as an RGBA image with 4-pixel modules and a 4-module white border,
// the image kept as a texture while the code text stays the same, and the
// square the panel paints.
//
// UI thread only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "ui/widgets.hpp"

namespace kavra::ui {

// ---------------------------------------------------------------------------
// [SECTION] QR symbols
// ---------------------------------------------------------------------------

enum class QrErrorCorrection : std::uint8_t { L, M, Q, H };

// A QR symbol: `side` modules per side (21 to 177) and one flag per module,
// row by row from the top-left, 1 for dark.
struct QrSymbol {
  int side = 0;
  std::vector<std::uint8_t> dark;

  bool is_dark(int x, int y) const { return dark[static_cast<std::size_t>(y) * side + x] != 0; }
};

// Encodes the payload at the given level in the smallest version that holds
// it, the encoder choosing the segments' modes. Nothing when the payload does
// not fit any version (or is empty).
std::optional<QrSymbol> make_qr_code(std::span<const std::uint8_t> payload, QrErrorCorrection level);

// ---------------------------------------------------------------------------
// [SECTION] The image
// ---------------------------------------------------------------------------

inline constexpr int kQrModulePixels = 4;
inline constexpr int kQrQuietZonePixels = 16;  // 4 modules

// RGBA pixels, 4 bytes each, row by row from the top-left.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// A square image of side 4 * N + 32: opaque white, every dark module a block
// of 4 x 4 opaque black pixels, module (x, y) at pixel (16 + 4x, 16 + 4y).
RgbaImage pix_qr_image(const QrSymbol& symbol);

// ---------------------------------------------------------------------------
// [SECTION] The texture cache
// ---------------------------------------------------------------------------

// What the GUI renderer offers for a texture the UI makes itself. The QR
// image asks for nearest-neighbour filtering both ways, clamped edges and no
// mipmaps.
class UiTextureHost {
 public:
  virtual ~UiTextureHost() = default;
  // Loads the image as a named texture; nothing when it cannot be made.
  virtual std::optional<ImTextureID> load_texture(std::string_view name, const RgbaImage& image) = 0;
  virtual void release_texture(ImTextureID texture) = 0;
};

// Owns one texture of a UiTextureHost, which must outlive it.
class UiTexture {
 public:
  UiTexture() = default;
  UiTexture(UiTextureHost& host, ImTextureID id) : host_(&host), id_(id) {}
  UiTexture(UiTexture&& other) noexcept : host_(other.host_), id_(other.id_) { other.host_ = nullptr; }
  UiTexture& operator=(UiTexture&& other) noexcept;
  UiTexture(const UiTexture&) = delete;
  UiTexture& operator=(const UiTexture&) = delete;
  ~UiTexture() { reset(); }

  void reset();
  explicit operator bool() const { return host_ != nullptr; }
  ImTextureID id() const { return id_; }

 private:
  UiTextureHost* host_ = nullptr;
  ImTextureID id_{};
};

inline constexpr std::string_view kPixQrTextureName = "store_pix_qr";

enum class PixQrImage : std::uint8_t {
  NotMadeYet,  // nothing encoded since the cache started or was cleared
  NoImage,     // the payload was empty or fits no QR version at level M
  Made,        // `texture` holds the image of `payload`
};

// The QR image of the current payment's code, kept from frame to frame in the
// store's state. A failure is remembered like an image, so the encoder is not
// asked again while the code text stays the same.
struct PixQrCache {
  std::string payload;
  PixQrImage image = PixQrImage::NotMadeYet;
  UiTexture texture;

  // The store cleared its payment: drop the texture, back to not made yet.
  void clear();
};

// Brings the cache up to date with the payment's code text. The same text as
// the cache's payload (once made) changes nothing; another text is encoded at
// level M and loaded as the texture "store_pix_qr", releasing the old one. An
// empty or over-long code gives no image, silently.
void refresh_pix_qr(PixQrCache& cache, std::string_view code, UiTextureHost& textures);

// ---------------------------------------------------------------------------
// [SECTION] Painting
// ---------------------------------------------------------------------------

// The square's side for an inner rectangle of width w and height h:
// max(80, min(0.45 * w, h - 32, 240)).
float pix_qr_square_side(float width, float height);

// The square's rectangle: 16 points right of and below the inner
// rectangle's top-left corner.
WidgetRect pix_qr_square(const WidgetRect& inner);

// Paints the QR square in the Pix panel's inner rectangle (the panel's area
// inset by 12 points): a white rounded square with the image over it, or
// "No QR code" at 12 points in its centre when there is no image.
void draw_pix_qr(ImDrawList& painter, const WidgetRect& inner, const PixQrCache& cache, const ImFont& font);

}  // namespace kavra::ui
