#pragma once
// Short makers for the three kinds of bind group layout entry the pipelines declare, so that a
// layout reads as a list of what each binding holds.

#include <cstdint>
#include <string>
#include <utility>

#include "gpu/types.hpp"

namespace kavra::gpu {

// A texture sampled through the sampler at `sampler` of the same group.
inline BindGroupLayoutEntry texture_entry(std::uint32_t binding, ShaderStages visibility, std::string name,
                                          std::uint32_t sampler) {
  return {.binding = binding,
          .visibility = visibility,
          .type = BindingType::Texture,
          .name = std::move(name),
          .sampler_binding = sampler};
}

inline BindGroupLayoutEntry sampler_entry(std::uint32_t binding, ShaderStages visibility) {
  return {.binding = binding,
          .visibility = visibility,
          .type = BindingType::Sampler,
          .name = {},
          .sampler_binding = std::nullopt};
}

// A uniform block, tied to the shader by its block name.
inline BindGroupLayoutEntry uniform_entry(std::uint32_t binding, ShaderStages visibility, std::string name) {
  return {.binding = binding,
          .visibility = visibility,
          .type = BindingType::UniformBuffer,
          .name = std::move(name),
          .sampler_binding = std::nullopt};
}

}  // namespace kavra::gpu
