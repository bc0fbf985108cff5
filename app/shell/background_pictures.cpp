/*
 * Decodes two built-in pictures, either on the calling thread or through std::async, whose
 * launch::async policy keeps the work from waiting for the first get.
 */
#include "app/shell/background_pictures.hpp"

#include "render/builtin_images.hpp"

namespace kavra::app {

BackgroundPictures decode_background_pictures() {
  return {decode_builtin_png(render::background_tile_png(), PngChannels::Rgba),
          decode_builtin_png(render::scratch_sheet_png(), PngChannels::Grey)};
}

std::shared_future<BackgroundPictures> start_background_pictures() {
  return std::async(std::launch::async, decode_background_pictures).share();
}

}  // namespace kavra::app
