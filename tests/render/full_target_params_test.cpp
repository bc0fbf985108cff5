// The uniform values of the background and light pipelines.
#include <gtest/gtest.h>

#include <array>

#include "render/background_pipeline.hpp"
#include "render/light_pipeline.hpp"

namespace kavra::render {
namespace {

// Tile height 0 and scratch height 0.5 are the two sizes below one; each must divide as 1.
TEST(BackgroundParams, CopiesAcrossTheSurfaceAndTakesSizesBelowOneAsOne) {
  BackgroundInputs in;
  in.surface_size = {1024.0f, 768.0f};
  in.tile_size = {256.0f, 0.0f};
  in.scratch_size = {2048.0f, 0.5f};
  in.tone = {-0.1f, 0.2f, 0.3f};
  in.scratch_factor = 1.0f / 3.0f;
  in.flat_colour = {0.25f, 0.5f, 0.75f};
  in.texture_mix = 0.0f;
  const BackgroundParams p = background_params(in);
  // The first pair is surface over tile and the second surface over scratch: 1024 / 256 = 4, 768 /
  // 1 = 768, 1024 / 2048 = 0.5, 768 / 1 = 768.
  EXPECT_EQ(p.uv_scale, (std::array<float, 4>{4.0f, 768.0f, 0.5f, 768.0f}));
  // The fourth slot of a colour carries a scalar: scratch_factor here, texture_mix in flat. The
  // negative tone passes unclamped.
  EXPECT_EQ(p.tone, (std::array<float, 4>{-0.1f, 0.2f, 0.3f, 1.0f / 3.0f}));
  EXPECT_EQ(p.flat, (std::array<float, 4>{0.25f, 0.5f, 0.75f, 0.0f}));
}

TEST(LightParams, BlockyShadingSetsTheFirstOption) {
  const std::array<float, 4> rect = {0.1f, 0.2f, 0.9f, 0.8f};
  EXPECT_EQ(light_params(rect, LightShading::Blocky).options, (std::array<float, 4>{1.0f, 0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(light_params(rect, LightShading::Smooth).options, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(light_params(rect, LightShading::Smooth).uv_rect, rect);
}

}  // namespace
}  // namespace kavra::render
