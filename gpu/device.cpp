// Device, Queue and the resources they make: buffers, textures, views, samplers, bind groups.
// Pipelines are in gpu/pipeline.cpp, commands in gpu/commands.cpp.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "gpu/gl_internal.hpp"

namespace kavra::gpu {

using detail::require;

// ---------------------------------------------------------------------------------------------
// [SECTION] Buffer
// ---------------------------------------------------------------------------------------------

std::uint64_t Buffer::size() const { return impl_->size; }
BufferUsages Buffer::usage() const { return impl_->usage; }
const std::string& Buffer::label() const { return impl_->label; }

// The missing size is left open here and filled in by create_bind_group, which takes everything
// from the offset to the end of the buffer.
BufferBinding Buffer::as_entire_binding() const { return BufferBinding{*this, 0, std::nullopt}; }

// Checks the range against the buffer and returns a slice that shares its impl. Without a size the
// slice runs to the end: offset 40 in a buffer of 100 bytes gives a length of 60. An offset equal
// to the size passes and gives an empty slice.
BufferSlice Buffer::slice(std::uint64_t offset, std::optional<std::uint64_t> size) const {
  require(impl_ != nullptr, "slice of an empty buffer handle");
  require(offset <= impl_->size, "buffer slice starts beyond the end of '" + impl_->label + "'");
  const std::uint64_t length = size.value_or(impl_->size - offset);
  // Compares with the bytes left after the offset instead of adding offset and length, because
  // that sum could wrap around in 64 bits. The offset check above keeps the subtraction from going
  // below zero.
  require(length <= impl_->size - offset, "buffer slice runs past the end of '" + impl_->label + "'");
  return BufferSlice{impl_, offset, length};
}

// Only records the request: Device::poll later copies the contents to the CPU and runs the
// callback. A wrong usage or a mapping already under way is reported through the callback, at once
// and inside this call, while an empty handle is a validation failure.
void Buffer::map_async(MapMode, MapCallback callback) const {
  require(impl_ != nullptr, "map_async on an empty buffer handle");
  if (!impl_->usage.contains(BufferUsage::MapRead)) {
    if (callback) callback(std::unexpected("buffer '" + impl_->label + "' was not made for MapRead"));
    return;
  }
  // Pending counts as mapped too, so a buffer has at most one mapping request open and
  // map_callback is not overwritten by a second one.
  if (impl_->map_state != detail::MapState::Unmapped) {
    if (callback) callback(std::unexpected("buffer '" + impl_->label + "' is already mapped"));
    return;
  }
  // Poll serves only buffers whose state is Pending, so the state has to be set along with the
  // queue entry.
  impl_->map_state = detail::MapState::Pending;
  impl_->map_callback = std::move(callback);
  // The queue holds weak references. A buffer whose last handle goes away before the next poll is
  // skipped there, and its callback is not run.
  impl_->gl.runtime().pending_maps.push_back(impl_);
}

// Gives a view of the CPU copy that poll made, not of GL memory. The span is valid until unmap
// empties that copy or the buffer is destroyed. A mapping that is still Pending yields an error,
// not an empty span.
std::expected<std::span<const std::uint8_t>, std::string> Buffer::get_mapped_range() const {
  if (impl_ == nullptr || impl_->map_state != detail::MapState::Mapped) {
    return std::unexpected(std::string("the buffer is not mapped"));
  }
  return std::span<const std::uint8_t>(impl_->mapped);
}

// Ends a mapping in either stage: a pending request is cancelled and its callback told so, and a
// finished one loses its CPU copy. On a buffer that is not mapped it changes nothing of note.
void Buffer::unmap() const {
  require(impl_ != nullptr, "unmap of an empty buffer handle");
  // The entry in pending_maps stays where it is; poll passes over it because the state is no
  // longer Pending.
  if (impl_->map_state == detail::MapState::Pending) {
    auto callback = std::move(impl_->map_callback);
    impl_->map_state = detail::MapState::Unmapped;
    if (callback) callback(std::unexpected(std::string("the buffer was unmapped before the mapping finished")));
  }
  impl_->map_state = detail::MapState::Unmapped;
  // Clearing alone would keep the capacity, so shrink_to_fit follows to ask for the memory back.
  // Spans from get_mapped_range dangle from here on.
  impl_->mapped.clear();
  impl_->mapped.shrink_to_fit();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Texture, TextureView, Sampler
// ---------------------------------------------------------------------------------------------

Extent3d Texture::size() const { return impl_->desc.size; }
std::uint32_t Texture::mip_level_count() const { return impl_->desc.mip_level_count; }
TextureFormat Texture::format() const { return impl_->desc.format; }
TextureUsages Texture::usage() const { return impl_->desc.usage; }
const std::string& Texture::label() const { return impl_->desc.label; }

// Resolves the optional counts to concrete numbers and checks them, so a TextureView holds a range
// that lies within its texture. No GL object is made; the view refers to the texture and remembers
// the range.
TextureView Texture::create_view(const TextureViewDescriptor& descriptor) const {
  require(impl_ != nullptr, "create_view of an empty texture handle");
  const std::uint32_t levels = impl_->desc.mip_level_count;
  // Has to come before the subtractions below, which are unsigned and would wrap if the base level
  // were past the end.
  require(descriptor.base_mip_level < levels,
          "view of texture '" + impl_->desc.label + "' starts beyond its last mip level");
  // Without a count the view takes all remaining levels: base level 2 of a texture with 5 levels
  // gives 3.
  const std::uint32_t count = descriptor.mip_level_count.value_or(levels - descriptor.base_mip_level);
  require(count >= 1 && count <= levels - descriptor.base_mip_level,
          "view of texture '" + impl_->desc.label + "' has a mip range outside the texture");
  const std::uint32_t layers = impl_->desc.size.depth_or_array_layers;
  // The 0 for a base layer out of range avoids an unsigned wrap before the check that follows,
  // which then refuses the view.
  const std::uint32_t layer_count = descriptor.array_layer_count.value_or(
      descriptor.base_array_layer < layers ? layers - descriptor.base_array_layer : 0);
  require(
      descriptor.base_array_layer < layers && layer_count >= 1 && layer_count <= layers - descriptor.base_array_layer,
      "view of texture '" + impl_->desc.label + "' has a layer range outside the texture");
  return TextureView(impl_, descriptor.base_mip_level, count, descriptor.base_array_layer, layer_count);
}

// Goes by the dimension of the texture, not by the number of layers seen: a view of one layer of a
// D2Array texture still counts as an array.
bool TextureView::is_array() const { return texture_->desc.dimension == TextureDimension::D2Array; }

// Size of the first level in the view, with the layers of the view as depth. A view from level 2
// of a 256×128 texture reports 64×32.
Extent3d TextureView::size() const {
  Extent3d size = texture_->level_size(base_mip_level_);
  size.depth_or_array_layers = array_layer_count_;
  return size;
}

const std::string& Sampler::label() const { return impl_->label; }

namespace detail {

// Halves each side once per level and stops at 1, so level 3 of a 16×4 texture is 2×1 and not 2×0.
// The depth is always 1 because layers do not shrink with the level; callers take the layer count
// from desc.
Extent3d TextureImpl::level_size(std::uint32_t level) const {
  return Extent3d{std::max(desc.size.width >> level, 1u), std::max(desc.size.height >> level, 1u), 1};
}

GLenum TextureImpl::target() const {
  return desc.dimension == TextureDimension::D2Array ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
}

// Adds up the bytes of all levels and layers and enters them in the driver statistics. A 4×4
// texture with 3 levels, one layer and 4 bytes per texel counts (16 + 4 + 1) × 4 = 84 bytes. Call
// it once per texture and after desc is set: a second call would add to the total again, while the
// destructor takes off only the last sum.
void TextureImpl::count_storage(std::uint32_t texel_bytes) {
  storage_bytes = 0;
  for (std::uint32_t level = 0; level < desc.mip_level_count; ++level) {
    const Extent3d size = level_size(level);
    // Widening the width first makes the whole product 64-bit; large array textures would overflow
    // 32 bits.
    storage_bytes += std::uint64_t{size.width} * size.height * desc.size.depth_or_array_layers * texel_bytes;
  }
  DriverWork& work = gl.runtime().driver_work;
  work.texture_bytes += storage_bytes;
  work.peak_texture_bytes = std::max(work.peak_texture_bytes, work.texture_bytes);
}

// Takes off what count_storage added, so texture_bytes follows the live textures while the peak
// stays. A texture without a runtime has no statistics to correct.
TextureImpl::~TextureImpl() {
  if (gl.runtime_ptr()) gl.runtime().driver_work.texture_bytes -= storage_bytes;
}

// Returns the framebuffer for one level of one layer, making it on first use and keeping it with
// the texture afterwards. Making one leaves it bound to GL_FRAMEBUFFER, while a cached one is
// returned without any binding, so callers must bind the name themselves and not count on the
// earlier binding.
GLuint TextureImpl::framebuffer(std::uint32_t level, std::uint32_t layer) {
  const std::uint32_t layers = desc.size.depth_or_array_layers;
  require(
      level < desc.mip_level_count && layer < layers,
      "texture '" + desc.label + "' has no mip level " + std::to_string(level) + " of layer " + std::to_string(layer));
  // The table gets its full size on the first request; its slots start without a GL name and are
  // filled one at a time.
  if (framebuffers.size() < std::size_t{desc.mip_level_count} * layers) {
    framebuffers.resize(std::size_t{desc.mip_level_count} * layers);
  }
  // Slots are ordered by layer, then by level. With 3 mip levels, level 1 of layer 2 is slot 2 × 3
  // + 1 = 7.
  GlObject& fbo = framebuffers[std::size_t{layer} * desc.mip_level_count + level];
  // Name 0 is never a framebuffer object in GL, so it marks a slot that has not been filled.
  if (fbo.name() == 0) {
    fbo = GlObject::create(gl.runtime_ptr(), GlKind::Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo.name());
    // An array texture has to be attached through the call that names a layer;
    // glFramebufferTexture2D does not accept the array target.
    if (desc.dimension == TextureDimension::D2Array) {
      glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, gl.name(), static_cast<GLint>(level),
                                static_cast<GLint>(layer));
    } else {
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl.name(), static_cast<GLint>(level));
    }
    require(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE,
            "texture '" + desc.label + "' cannot be a framebuffer attachment");
    gl.runtime().set_label(GlKind::Framebuffer, fbo.name(), desc.label);
  }
  return fbo.name();
}

// Linear search by binding number, with null when the layout has no such binding. The pointer goes
// into entries, so it holds only as long as that list is unchanged.
const BindGroupLayoutEntry* BindGroupLayoutImpl::find(std::uint32_t binding) const {
  for (const auto& entry : entries) {
    if (entry.binding == binding) return &entry;
  }
  return nullptr;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// [SECTION] Labels of opaque handles
// ---------------------------------------------------------------------------------------------

const std::string& ShaderModule::label() const { return impl_->label; }
const std::string& BindGroupLayout::label() const { return impl_->label; }
const std::string& BindGroup::label() const { return impl_->label; }
const std::string& PipelineLayout::label() const { return impl_->label; }
const std::string& RenderPipeline::label() const { return impl_->label; }

// ---------------------------------------------------------------------------------------------
// [SECTION] Device: resources
// ---------------------------------------------------------------------------------------------

const std::string& Device::label() const { return impl_->label; }

// Makes the GL buffer and reserves its storage without filling it, so the contents are undefined
// until something is written. A size of 0 is accepted.
Buffer Device::create_buffer(const BufferDescriptor& descriptor) const {
  auto impl = std::make_shared<detail::BufferImpl>();
  impl->gl = detail::GlObject::create(impl_->runtime, detail::GlKind::Buffer);
  impl->label = descriptor.label;
  impl->size = descriptor.size;
  impl->usage = descriptor.usage;
  // Binding once makes the name a buffer object; COPY_WRITE leaves vertex-array state alone.
  glBindBuffer(GL_COPY_WRITE_BUFFER, impl->gl.name());
  // The last argument is a hint to the driver about expected access, not a restriction; the usage
  // rules are enforced by the checks in this layer.
  glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(descriptor.size), nullptr,
               descriptor.usage.contains(BufferUsage::MapRead) ? GL_STREAM_READ : GL_DYNAMIC_DRAW);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  impl_->runtime->set_label(detail::GlKind::Buffer, impl->gl.name(), descriptor.label);
  return Buffer(std::move(impl));
}

// The size comes from the contents. The data is written directly and not through
// Queue::write_buffer, so the buffer does not need CopyDst usage to be filled here.
Buffer Device::create_buffer_init(const BufferInitDescriptor& descriptor) const {
  Buffer buffer = create_buffer(BufferDescriptor{descriptor.label, descriptor.contents.size(), descriptor.usage});
  if (!descriptor.contents.empty()) {
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer.impl()->gl.name());
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(descriptor.contents.size()),
                    descriptor.contents.data());
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  }
  return buffer;
}

namespace {

// Shared by both ways to create a texture and run before any GL object is made, so a refused
// descriptor leaves nothing behind. Later code relies on it: at least one level, one layer and one
// texel, and a single layer unless the dimension is D2Array.
void check_texture_descriptor(const TextureDescriptor& descriptor) {
  const Extent3d size = descriptor.size;
  const bool array = descriptor.dimension == TextureDimension::D2Array;
  require(size.width >= 1 && size.height >= 1 && size.depth_or_array_layers >= 1 &&
              (array || size.depth_or_array_layers == 1),
          "texture '" + descriptor.label + "' must be two-dimensional (or an array of layers) and at least 1×1");
  // Counts how often the longer side can be halved before it reaches 0. For 256×64, 256 >> 8 is 1
  // and 256 >> 9 is 0, so 9 levels are allowed; a 1×1 texture gets 1.
  std::uint32_t max_levels = 1;
  while ((std::max(size.width, size.height) >> max_levels) != 0) ++max_levels;
  require(descriptor.mip_level_count >= 1 && descriptor.mip_level_count <= max_levels,
          "texture '" + descriptor.label + "' asks for more mip levels than its size has");
  require(descriptor.sample_count == 1, "multisampled textures are not supported");
  require(!descriptor.usage.empty(), "texture '" + descriptor.label + "' has no usage");
  require(!array || !descriptor.usage.contains(TextureUsage::RenderAttachment),
          "array texture '" + descriptor.label + "' cannot be a render attachment");
}

// Texture state every texture starts with; the filter state applies only when no sampler is bound
// (texelFetch reads).
void set_default_texture_state(detail::TextureImpl& impl) {
  // The calls act on whatever is bound to the target, so the caller must have bound this texture
  // already.
  const GLenum target = impl.target();
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
  // GL's own default is far above the levels that exist, and a mipmap filter would then find the
  // texture incomplete. The limit is the last defined level: 0 for a texture with a single level.
  glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(impl.desc.mip_level_count - 1));
  // These fields mirror the two GL parameters just set; code that changes the parameters must
  // change the fields too.
  impl.gl_base_level = 0;
  impl.gl_max_level = impl.desc.mip_level_count - 1;
}

}  // namespace

// Defines every level with the right size and no data, so the contents are undefined until they
// are written or rendered. All levels are needed, since the default state declares the whole chain
// usable.
Texture Device::create_texture(const TextureDescriptor& descriptor) const {
  check_texture_descriptor(descriptor);
  auto impl = std::make_shared<detail::TextureImpl>();
  impl->gl = detail::GlObject::create(impl_->runtime, detail::GlKind::Texture);
  impl->desc = descriptor;
  const detail::GlFormat format = detail::gl_format(descriptor.format);
  const GLenum target = impl->target();
  glBindTexture(target, impl->gl.name());
  impl->count_storage(block_size(descriptor.format));
  // Runs until the function returns, so it also covers the state calls and the label.
  const detail::DriverTimer timer(impl_->runtime->driver_work.upload_seconds);
  for (std::uint32_t level = 0; level < descriptor.mip_level_count; ++level) {
    const Extent3d level_size = impl->level_size(level);
    if (target == GL_TEXTURE_2D_ARRAY) {
      // The layer count is the same at each level; only width and height shrink.
      glTexImage3D(target, static_cast<GLint>(level), format.internal_format, static_cast<GLsizei>(level_size.width),
                   static_cast<GLsizei>(level_size.height), static_cast<GLsizei>(descriptor.size.depth_or_array_layers),
                   0, format.format, format.type, nullptr);
    } else {
      glTexImage2D(target, static_cast<GLint>(level), format.internal_format, static_cast<GLsizei>(level_size.width),
                   static_cast<GLsizei>(level_size.height), 0, format.format, format.type, nullptr);
    }
  }
  set_default_texture_state(*impl);
  glBindTexture(target, 0);
  impl_->runtime->set_label(detail::GlKind::Texture, impl->gl.name(), descriptor.label);
  return Texture(std::move(impl));
}

// Creates the texture and fills it in one go, asking the source once for each pair of layer and
// level. The source is called while the texture is bound to unit 0 and the unpack alignment is
// changed, so it must not disturb either. Its bytes are uploaded before it is called again, so it
// may reuse one buffer.
Texture Device::create_texture_with_data(const TextureDescriptor& descriptor, const TextureLevelSource& data) const {
  check_texture_descriptor(descriptor);
  auto impl = std::make_shared<detail::TextureImpl>();
  impl->gl = detail::GlObject::create(impl_->runtime, detail::GlKind::Texture);
  impl->desc = descriptor;
  const detail::GlFormat format = detail::gl_format(descriptor.format);
  const GLenum target = impl->target();
  const std::uint32_t texel = block_size(descriptor.format);
  const std::uint32_t layers = descriptor.size.depth_or_array_layers;
  // Fetches one level from the source and checks that it is long enough for tightly packed rows.
  // Level 2 of an 8×8 texture with 4 bytes per texel needs 2 × 2 × 4 = 16 bytes; extra bytes are
  // ignored.
  const auto level_bytes = [&](std::uint32_t layer, std::uint32_t level) {
    const Extent3d size = impl->level_size(level);
    const std::span<const std::uint8_t> bytes = data(layer, level);
    const std::uint64_t needed = std::uint64_t{size.width} * size.height * texel;
    require(bytes.size() >= needed, "texture '" + descriptor.label + "': the data of layer " + std::to_string(layer) +
                                        ", mip level " + std::to_string(level) + " holds " +
                                        std::to_string(bytes.size()) + " bytes, " + std::to_string(needed) +
                                        " are needed");
    return bytes.data();
  };
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(target, impl->gl.name());
  // Rows arrive without padding. At GL's default alignment of 4, a row of three one-byte texels
  // would be read as 4 bytes, and each following row would be shifted.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  impl->count_storage(texel);
  // The driver's time only: the data of each level is made (or waited for) before its timer starts.
  double& upload_seconds = impl_->runtime->driver_work.upload_seconds;
  if (target == GL_TEXTURE_2D) {
    // One layer: each level is defined by its own data, so the driver has nothing to clear.
    for (std::uint32_t level = 0; level < descriptor.mip_level_count; ++level) {
      const Extent3d size = impl->level_size(level);
      const std::uint8_t* bytes = level_bytes(0, level);
      const detail::DriverTimer timer(upload_seconds);
      glTexImage2D(target, static_cast<GLint>(level), format.internal_format, static_cast<GLsizei>(size.width),
                   static_cast<GLsizei>(size.height), 0, format.format, format.type, bytes);
    }
  } else {
    // Held in an optional so that it can be stopped by hand before the first call to the source.
    std::optional<detail::DriverTimer> storage_timer(std::in_place, upload_seconds);
    // GL defines a level of an array for all layers at once; holding every layer on the CPU would
    // cost as much as the texture. Immutable storage (where the driver has it) asks for memory
    // without a clear, and each layer's levels are then written exactly once.
    if (epoxy_has_gl_extension("GL_ARB_texture_storage")) {
      // Fixes size and format of all levels at once; from then on only the contents can be
      // written, which is why the loop below uses glTexSubImage3D in both cases.
      glTexStorage3D(target, static_cast<GLsizei>(descriptor.mip_level_count),
                     static_cast<GLenum>(format.internal_format), static_cast<GLsizei>(descriptor.size.width),
                     static_cast<GLsizei>(descriptor.size.height), static_cast<GLsizei>(layers));
    } else {
      for (std::uint32_t level = 0; level < descriptor.mip_level_count; ++level) {
        const Extent3d size = impl->level_size(level);
        glTexImage3D(target, static_cast<GLint>(level), format.internal_format, static_cast<GLsizei>(size.width),
                     static_cast<GLsizei>(size.height), static_cast<GLsizei>(layers), 0, format.format, format.type,
                     nullptr);
      }
    }
    // Without this the time the source takes to produce its data would be counted as driver time.
    storage_timer.reset();
    // Layers are the outer loop, so a source sees all levels of one layer in a row and can drop
    // that layer before the next one.
    for (std::uint32_t layer = 0; layer < layers; ++layer) {
      for (std::uint32_t level = 0; level < descriptor.mip_level_count; ++level) {
        const Extent3d size = impl->level_size(level);
        const std::uint8_t* bytes = level_bytes(layer, level);
        const detail::DriverTimer timer(upload_seconds);
        glTexSubImage3D(target, static_cast<GLint>(level), 0, 0, static_cast<GLint>(layer),
                        static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height), 1, format.format,
                        format.type, bytes);
      }
    }
  }
  // Back to GL's default, since pixel store state belongs to the context and would carry over into
  // later uploads.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  set_default_texture_state(*impl);
  glBindTexture(target, 0);
  impl_->runtime->set_label(detail::GlKind::Texture, impl->gl.name(), descriptor.label);
  return Texture(std::move(impl));
}

namespace {

GLint gl_address_mode(AddressMode mode) {
  switch (mode) {
    case AddressMode::ClampToEdge:
      return GL_CLAMP_TO_EDGE;
    case AddressMode::Repeat:
      return GL_REPEAT;
    case AddressMode::MirrorRepeat:
      return GL_MIRRORED_REPEAT;
  }
  // Reached only by a value outside the enumeration; it gives the function a defined result in
  // that case.
  return GL_CLAMP_TO_EDGE;
}

// GL has a single minification setting for what the descriptor splits in two: the filter within a
// level and the one between levels. Linear with a Nearest mip filter becomes
// GL_LINEAR_MIPMAP_NEAREST.
GLint gl_min_filter(FilterMode min, FilterMode mip) {
  if (min == FilterMode::Nearest) {
    return mip == FilterMode::Nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_LINEAR;
  }
  return mip == FilterMode::Nearest ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
}

}  // namespace

// Checks the limits first, then copies the descriptor into a GL sampler object. While such an
// object is bound to a unit, its state replaces the filter and wrap state of the texture there.
Sampler Device::create_sampler(const SamplerDescriptor& descriptor) const {
  // Equal limits are allowed and pin sampling to one level. A NaN fails these comparisons and is
  // refused as well.
  require(descriptor.lod_min_clamp >= 0.0f && descriptor.lod_max_clamp >= descriptor.lod_min_clamp,
          "sampler '" + descriptor.label + "' has level-of-detail limits out of order");
  require(descriptor.anisotropy_clamp == 1, "anisotropic filtering is not supported");
  auto impl = std::make_shared<detail::SamplerImpl>();
  impl->gl = detail::GlObject::create(impl_->runtime, detail::GlKind::Sampler);
  impl->label = descriptor.label;
  const GLuint name = impl->gl.name();
  glSamplerParameteri(name, GL_TEXTURE_WRAP_S, gl_address_mode(descriptor.address_mode_u));
  glSamplerParameteri(name, GL_TEXTURE_WRAP_T, gl_address_mode(descriptor.address_mode_v));
  glSamplerParameteri(name, GL_TEXTURE_WRAP_R, gl_address_mode(descriptor.address_mode_w));
  glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER,
                      descriptor.mag_filter == FilterMode::Nearest ? GL_NEAREST : GL_LINEAR);
  glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, gl_min_filter(descriptor.min_filter, descriptor.mipmap_filter));
  glSamplerParameterf(name, GL_TEXTURE_MIN_LOD, descriptor.lod_min_clamp);
  glSamplerParameterf(name, GL_TEXTURE_MAX_LOD, descriptor.lod_max_clamp);
  impl_->runtime->set_label(detail::GlKind::Sampler, name, descriptor.label);
  return Sampler(std::move(impl));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Device: bind groups
// ---------------------------------------------------------------------------------------------

BindGroupLayout Device::create_bind_group_layout(const BindGroupLayoutDescriptor& descriptor) const {
  // Makes no GL object: a layout is a checked copy of the entries that create_bind_group later
  // matches resources against. The checks below give it unique binding numbers and sound texture
  // and sampler pairs.
  auto impl = std::make_shared<detail::BindGroupLayoutImpl>();
  impl->label = descriptor.label;
  impl->entries = descriptor.entries;
  const std::string where = "bind group layout '" + descriptor.label + "'";
  for (const auto& entry : impl->entries) {
    require(entry.binding < max_bindings_per_group,
            where + ": binding " + std::to_string(entry.binding) + " is above the highest binding number");
    // The count includes the entry itself, so 1 means that no other entry has this number.
    require(std::count_if(impl->entries.begin(), impl->entries.end(),
                          [&](const auto& e) { return e.binding == entry.binding; }) == 1,
            where + ": binding " + std::to_string(entry.binding) + " is listed twice");
    // A GLSL sampler variable combines texture and sampler, so the name stands on the texture
    // entry and a sampler entry needs none.
    require(entry.type == BindingType::Sampler || !entry.name.empty(),
            where + ": binding " + std::to_string(entry.binding) + " needs the GLSL name of its variable");
    // Searches the whole list, so the sampler may be listed before or after the texture that uses
    // it.
    if (entry.sampler_binding) {
      const auto* sampler = impl->find(*entry.sampler_binding);
      require(entry.type == BindingType::Texture && sampler != nullptr && sampler->type == BindingType::Sampler,
              where + ": binding " + std::to_string(entry.binding) +
                  " names a sampler binding that is not a sampler of this layout");
    }
  }
  return BindGroupLayout(std::move(impl));
}

// Matches the resources to the layout and stores them resolved and checked, ready to be bound.
// Nothing is bound here.
BindGroup Device::create_bind_group(const BindGroupDescriptor& descriptor) const {
  require(static_cast<bool>(descriptor.layout), "bind group '" + descriptor.label + "' has no layout");
  auto impl = std::make_shared<detail::BindGroupImpl>();
  impl->label = descriptor.label;
  impl->layout = descriptor.layout.impl();
  const auto& layout = *impl->layout;
  const std::string where = "bind group '" + descriptor.label + "'";
  // Together with the lookup below this makes the match one to one: layout bindings are unique and
  // each must be found, so with equal counts there is no room for an extra or repeated entry.
  require(descriptor.entries.size() == layout.entries.size(),
          where + " must give exactly one resource per binding of its layout");

  // Finds a resource by binding number, so the descriptor may list its entries in any order. The
  // reference points into the descriptor and is used only during this call. A missing binding ends
  // in validation_failure, which must not return, as there is nothing to refer to.
  auto resource_of = [&](std::uint32_t binding) -> const BindingResource& {
    for (const auto& entry : descriptor.entries) {
      if (entry.binding == binding) return entry.resource;
    }
    detail::validation_failure(where + ": no resource for binding " + std::to_string(binding));
  };

  for (const auto& entry : layout.entries) {
    const BindingResource& resource = resource_of(entry.binding);
    detail::BoundResource bound;
    bound.type = entry.type;
    bound.unit = detail::binding_unit(0, entry.binding);  // group offset is added when bound
    const std::string what = where + ", binding " + std::to_string(entry.binding);
    switch (entry.type) {
      case BindingType::UniformBuffer: {
        const auto* binding = std::get_if<BufferBinding>(&resource);
        require(binding != nullptr && static_cast<bool>(binding->buffer), what + " needs a buffer");
        const auto& buffer = binding->buffer.impl();
        require(buffer->usage.contains(BufferUsage::Uniform), what + ": the buffer lacks Uniform usage");
        require(binding->offset <= buffer->size, what + ": the offset is beyond the buffer");
        bound.buffer = buffer;
        bound.offset = binding->offset;
        // An open size becomes the rest of the buffer: offset 64 in a buffer of 256 bytes gives
        // 192. An offset equal to the size gives 0, which the next check refuses.
        bound.size = binding->size.value_or(buffer->size - binding->offset);
        require(bound.size <= buffer->size - binding->offset && bound.size > 0,
                what + ": the range is empty or runs past the buffer");
        break;
      }
      case BindingType::Texture: {
        const auto* view = std::get_if<TextureView>(&resource);
        require(view != nullptr && static_cast<bool>(*view), what + " needs a texture view");
        require(view->impl()->desc.usage.contains(TextureUsage::TextureBinding),
                what + ": texture '" + view->impl()->desc.label + "' lacks TextureBinding usage");
        bound.view = *view;
        // The paired sampler is stored with the texture, so both are available under the texture's
        // unit, where GLSL reads them as one variable.
        if (entry.sampler_binding) {
          const auto* sampler = std::get_if<Sampler>(&resource_of(*entry.sampler_binding));
          require(sampler != nullptr && static_cast<bool>(*sampler),
                  where + ", binding " + std::to_string(*entry.sampler_binding) + " needs a sampler");
          bound.sampler = sampler->impl();
        }
        break;
      }
      case BindingType::Sampler: {
        const auto* sampler = std::get_if<Sampler>(&resource);
        require(sampler != nullptr && static_cast<bool>(*sampler), what + " needs a sampler");
        bound.sampler = sampler->impl();
        break;
      }
    }
    // Resources end up in the order of the layout, not in that of the descriptor.
    impl->resources.push_back(std::move(bound));
  }
  return BindGroup(std::move(impl));
}

// Collects the group layouts in order, the position in the list being the group number, and checks
// that the GL context has enough units for them.
PipelineLayout Device::create_pipeline_layout(const PipelineLayoutDescriptor& descriptor) const {
  require(descriptor.bind_group_layouts.size() <= max_bind_groups,
          "pipeline layout '" + descriptor.label + "' has more bind groups than the layer supports");
  auto impl = std::make_shared<detail::PipelineLayoutImpl>();
  impl->label = descriptor.label;
  for (const auto& group : descriptor.bind_group_layouts) {
    require(static_cast<bool>(group), "pipeline layout '" + descriptor.label + "' lists an empty layout");
    impl->groups.push_back(group.impl());
  }
  // Each group counts with its full range of units, however few bindings it uses: two groups need
  // 2 × max_bindings_per_group. The same numbering serves textures and uniform buffers, so both
  // context limits must cover it.
  const auto units = static_cast<std::uint32_t>(impl->groups.size()) * max_bindings_per_group;
  require(units <= static_cast<std::uint32_t>(impl_->runtime->max_texture_units) &&
              units <= static_cast<std::uint32_t>(impl_->runtime->max_uniform_bindings),
          "pipeline layout '" + descriptor.label + "' needs more texture units than the GL context has");
  return PipelineLayout(std::move(impl));
}

// Only sets up an empty command list tied to this device; no GL call is made here.
CommandEncoder Device::create_command_encoder(const CommandEncoderDescriptor& descriptor) const {
  auto list = std::make_unique<detail::CommandList>();
  list->device = impl_;
  list->label = descriptor.label;
  return CommandEncoder(std::move(list));
}

// Completes the mappings queued by map_async. The Maintain argument makes no difference, since
// glGetBufferSubData returns only once the data is there. The result is true when the queue is
// empty afterwards, and false when a callback has queued another mapping.
bool Device::poll(Maintain) const {
  auto& runtime = *impl_->runtime;
  runtime.require_thread();
  // Callbacks may ask for new mappings; those wait for the next poll.
  auto pending = std::move(runtime.pending_maps);
  // A moved-from vector is valid but its contents are unspecified, so it is emptied explicitly
  // before callbacks can add to it.
  runtime.pending_maps.clear();
  for (const auto& weak : pending) {
    auto buffer = weak.lock();
    // Skips buffers that have been destroyed and requests that unmap has cancelled. The locked
    // reference keeps the buffer alive while its callback runs.
    if (buffer == nullptr || buffer->map_state != detail::MapState::Pending) continue;
    buffer->mapped.resize(buffer->size);
    glBindBuffer(GL_COPY_READ_BUFFER, buffer->gl.name());
    if (buffer->size != 0) {
      glGetBufferSubData(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(buffer->size), buffer->mapped.data());
    }
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    // Set before the callback runs, so that get_mapped_range already works inside it.
    buffer->map_state = detail::MapState::Mapped;
    // Moved out first, so the callback may unmap the buffer and request a new mapping without
    // replacing the function that is running.
    if (auto callback = std::move(buffer->map_callback)) callback({});
  }
  return runtime.pending_maps.empty();
}

GlObjectCounts Device::gl_object_counts() const { return impl_->runtime->counts; }

std::uint64_t Device::draw_call_count() const { return impl_->runtime->draw_calls; }

DriverWork Device::driver_work() const { return impl_->runtime->driver_work; }

Limits Device::limits() const {
  // Reports at least 1024, also when the runtime holds a smaller value; this keeps a negative
  // number from turning into a huge unsigned one.
  return Limits{.max_texture_dimension_2d =
                    static_cast<std::uint32_t>(std::max(impl_->runtime->max_texture_size, 1024))};
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Queue
// ---------------------------------------------------------------------------------------------

void Queue::write_buffer(const Buffer& buffer, std::uint64_t offset, std::span<const std::uint8_t> data) const {
  // The GL calls below need the runtime's thread, so this is checked before anything else.
  impl_->runtime->require_thread();
  require(static_cast<bool>(buffer), "write_buffer to an empty buffer handle");
  const auto& target = *buffer.impl();
  const std::string where = "write_buffer to '" + target.label + "'";
  require(target.usage.contains(BufferUsage::CopyDst), where + ": the buffer lacks CopyDst usage");
  // A pending mapping refuses the write as well, not just a finished one.
  require(target.map_state == detail::MapState::Unmapped, where + ": the buffer is mapped");
  // Checked in two steps so that offset plus length cannot wrap. With 16 bytes and offset 12, 4
  // bytes are left, so a write of 8 is refused.
  require(offset <= target.size && data.size() <= target.size - offset,
          where + ": " + std::to_string(data.size()) + " bytes at offset " + std::to_string(offset) + " run past its " +
              std::to_string(target.size) + " bytes");
  // Comes after the checks, so an empty write with a bad offset or usage is still reported.
  if (data.empty()) return;
  glBindBuffer(GL_COPY_WRITE_BUFFER, target.gl.name());
  glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(data.size()),
                  data.data());
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

// Validates the region and the source layout completely before touching GL state, then uploads
// straight from the caller's data. GL has read the data when the call returns, so the caller may
// free it then.
void Queue::write_texture(const ImageCopyTexture& destination, std::span<const std::uint8_t> data,
                          const ImageDataLayout& layout, Extent3d size) const {
  impl_->runtime->require_thread();
  require(static_cast<bool>(destination.texture), "write_texture to an empty texture handle");
  auto& texture = *destination.texture.impl();
  const std::string where = "write_texture to '" + texture.desc.label + "'";
  require(texture.desc.usage.contains(TextureUsage::CopyDst), where + ": the texture lacks CopyDst usage");
  require(destination.mip_level < texture.desc.mip_level_count, where + ": no such mip level");
  const Extent3d level = texture.level_size(destination.mip_level);
  const std::uint32_t layers = texture.desc.size.depth_or_array_layers;
  // The first test protects the subtraction in the last one from wrapping; the x and y checks
  // below follow the same pattern.
  require(destination.origin.z < layers && size.depth_or_array_layers >= 1 &&
              size.depth_or_array_layers <= layers - destination.origin.z,
          where + ": the layers lie outside the texture's " + std::to_string(layers));
  // Measured against the chosen level, not the full texture: at level 1 of a 64×64 texture, x = 24
  // leaves room for a width of 8.
  require(destination.origin.x <= level.width && size.width <= level.width - destination.origin.x &&
              destination.origin.y <= level.height && size.height <= level.height - destination.origin.y,
          where + ": the region lies outside mip level " + std::to_string(destination.mip_level));
  // An empty region is a valid no-op. Returning here also keeps size.height - 1 below from
  // wrapping.
  if (size.width == 0 || size.height == 0) return;
  const std::uint32_t texel = block_size(texture.desc.format);
  const std::uint64_t row_bytes = std::uint64_t{size.width} * texel;
  const std::uint64_t bytes_per_row = layout.bytes_per_row.value_or(static_cast<std::uint32_t>(row_bytes));
  // GL takes the row stride in texels, so a stride that splits a texel could not be passed on.
  require(bytes_per_row >= row_bytes && bytes_per_row % texel == 0,
          where + ": bytes_per_row is shorter than a row or not a whole number of texels");
  const std::uint64_t rows_per_image = layout.rows_per_image.value_or(size.height);
  require(rows_per_image >= size.height, where + ": rows_per_image is shorter than the image");
  // The last row needs only its texels, not the padding after them. For 3×2 texels of 4 bytes in 2
  // layers, with 16 bytes per row and 4 rows per image, that is 16 × 4 × 1 + 16 × 1 + 12 = 92
  // bytes, plus the offset.
  const std::uint64_t needed = layout.offset + bytes_per_row * rows_per_image * (size.depth_or_array_layers - 1) +
                               bytes_per_row * (size.height - 1) + row_bytes;
  require(needed <= data.size(), where + ": the data holds " + std::to_string(data.size()) + " bytes, " +
                                     std::to_string(needed) + " are needed");
  const detail::GlFormat format = detail::gl_format(texture.desc.format);
  const GLenum target = texture.target();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(target, texture.gl.name());
  // Converted from bytes to texels: 256 bytes per row at 4 bytes per texel give a row length of
  // 64.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(bytes_per_row / texel));
  const detail::DriverTimer timer(impl_->runtime->driver_work.upload_seconds);
  if (target == GL_TEXTURE_2D_ARRAY) {
    // Tells GL where the next layer starts in the data. It matters only for three-dimensional
    // uploads, so the other branch leaves it alone.
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, static_cast<GLint>(rows_per_image));
    glTexSubImage3D(target, static_cast<GLint>(destination.mip_level), static_cast<GLint>(destination.origin.x),
                    static_cast<GLint>(destination.origin.y), static_cast<GLint>(destination.origin.z),
                    static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height),
                    static_cast<GLsizei>(size.depth_or_array_layers), format.format, format.type,
                    data.data() + layout.offset);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
  } else {
    glTexSubImage2D(target, static_cast<GLint>(destination.mip_level), static_cast<GLint>(destination.origin.x),
                    static_cast<GLint>(destination.origin.y), static_cast<GLsizei>(size.width),
                    static_cast<GLsizei>(size.height), format.format, format.type, data.data() + layout.offset);
  }
  // 0 makes GL use the width of the upload again. create_texture_with_data sets only the alignment
  // and depends on this.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glBindTexture(target, 0);
}

// Takes the command list out of the buffer and executes it within this call, so a command buffer
// can be submitted once; one without a list is refused.
void Queue::submit(CommandBuffer buffer) const {
  impl_->runtime->require_thread();
  auto list = buffer.take();
  require(list != nullptr, "submit of an empty command buffer");
  detail::execute(*impl_->runtime, *list);
}

// Executes the buffers in the order of the span and leaves each one moved from. If one is refused,
// those before it have already been executed.
void Queue::submit(std::span<CommandBuffer> buffers) const {
  for (auto& buffer : buffers) submit(std::move(buffer));
}

}  // namespace kavra::gpu
