#pragma once
// The desktop background's two built-in pictures (the RGBA tile and the grey scratch sheet),
// decoded on a worker while the sprite atlas is built, so that the GPU resources find them ready.

#include <expected>
#include <future>
#include <string>

#include "app/shell/builtin_png.hpp"

namespace kavra::app {

// Each picture, or the decoder's description of why it did not decode.
struct BackgroundPictures {
  std::expected<DecodedPng, std::string> tile;     // RGBA
  std::expected<DecodedPng, std::string> scratch;  // grey
};

// Decodes both on the calling thread.
BackgroundPictures decode_background_pictures();

// Starts decoding both on a worker.
std::shared_future<BackgroundPictures> start_background_pictures();

}  // namespace kavra::app
