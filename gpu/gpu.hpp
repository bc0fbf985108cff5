// The GPU layer: a small WebGPU-shaped interface over OpenGL 3.3 core.
//
// Sections:
//   [SECTION] Byte views
//   [SECTION] Resources: Buffer, Texture, TextureView, Sampler
//   [SECTION] Shaders, bind groups and pipelines
//   [SECTION] Commands: CommandEncoder, RenderPass, CommandBuffer
//   [SECTION] Device and Queue
//   [SECTION] Instance, Adapter, Surface
//
// Conventions, the same as WebGPU's, so that code written against this layer reads like code
// written against WebGPU:
// - Texture rows run top to bottom: row 0 of a write, a copy and a sampled texture (v = 0) is the
//   top row; clip-space y = +1 is the top of a render target; viewport and scissor rectangles are
//   measured from the top-left corner. (The layer flips y in every vertex shader and flips once
//   more when a surface frame is presented to the window.)
// - Clip-space depth runs 0 to 1.
// - Handles are reference-counted: copying one shares the GPU object, which is released when the
//   last handle (or the last recorded command using it) goes away. Commands keep what they use
//   alive until they have run.
// - Commands are recorded and run at Queue::submit; Queue::write_buffer and write_texture take
//   effect at once, so they are ordered before every later submit.
// - Misuse (what WebGPU reports as a validation error) is a broken invariant: a fatal error
//   (core/fatal.hpp) that says what was wrong.
// - Every call must come from the thread that created the GL context (the main thread).
//
// Shaders are GLSL 3.30 without the #version line. A shader module holds the code of both stages;
// it is compiled once per stage with KAVRA_VERTEX_STAGE or KAVRA_FRAGMENT_STAGE defined, and
// KAVRA_VARYING defined as `out` in the vertex stage and `in` in the fragment stage. Entry points
// are functions `void name()` (the layer writes main()). Vertex inputs use layout(location = N),
// the fragment output layout(location = 0). Uniform blocks and sampler2D uniforms are tied to
// bind group entries by name (BindGroupLayoutEntry::name).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "gpu/types.hpp"

struct SDL_Window;

namespace kavra::gpu {

namespace detail {
struct Runtime;
struct DeviceImpl;
struct BufferImpl;
struct TextureImpl;
struct SamplerImpl;
struct ShaderModuleImpl;
struct BindGroupLayoutImpl;
struct BindGroupImpl;
struct PipelineLayoutImpl;
struct RenderPipelineImpl;
struct CommandList;
struct SurfaceImpl;
struct InstanceImpl;
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// [SECTION] Byte views
// ---------------------------------------------------------------------------------------------

template <class T>
  requires std::is_trivially_copyable_v<T>
std::span<const std::uint8_t> bytes_of(const T& value) {
  return {reinterpret_cast<const std::uint8_t*>(&value), sizeof(T)};
}

template <class T>
  requires std::is_trivially_copyable_v<T>
std::span<const std::uint8_t> cast_bytes(std::span<const T> values) {
  return {reinterpret_cast<const std::uint8_t*>(values.data()), values.size_bytes()};
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Resources
// ---------------------------------------------------------------------------------------------

class Buffer;

// A byte range of a buffer, for vertex and index bindings.
struct BufferSlice {
  std::shared_ptr<detail::BufferImpl> buffer;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// A byte range of a buffer bound as a uniform block.
struct BufferBinding;

using MapCallback = std::function<void(std::expected<void, std::string>)>;

class Buffer {
 public:
  Buffer() = default;
  explicit Buffer(std::shared_ptr<detail::BufferImpl> impl) : impl_(std::move(impl)) {}
  explicit operator bool() const { return impl_ != nullptr; }

  std::uint64_t size() const;
  BufferUsages usage() const;
  const std::string& label() const;

  BufferBinding as_entire_binding() const;
  // [offset, offset + size); without a size, to the end of the buffer.
  BufferSlice slice(std::uint64_t offset = 0, std::optional<std::uint64_t> size = {}) const;

  // Asks for the whole buffer to be mapped for reading; the callback runs inside Device::poll.
  void map_async(MapMode mode, MapCallback callback) const;
  // The mapped bytes; valid until unmap().
  std::expected<std::span<const std::uint8_t>, std::string> get_mapped_range() const;
  void unmap() const;

  const std::shared_ptr<detail::BufferImpl>& impl() const { return impl_; }

 private:
  std::shared_ptr<detail::BufferImpl> impl_;
};

struct BufferBinding {
  Buffer buffer;
  std::uint64_t offset = 0;
  std::optional<std::uint64_t> size;  // none: to the end of the buffer
};

class TextureView;

class Texture {
 public:
  Texture() = default;
  explicit Texture(std::shared_ptr<detail::TextureImpl> impl) : impl_(std::move(impl)) {}
  explicit operator bool() const { return impl_ != nullptr; }

  Extent3d size() const;
  std::uint32_t width() const { return size().width; }
  std::uint32_t height() const { return size().height; }
  std::uint32_t mip_level_count() const;
  TextureFormat format() const;
  TextureUsages usage() const;
  const std::string& label() const;

  TextureView create_view(const TextureViewDescriptor& descriptor = {}) const;

  const std::shared_ptr<detail::TextureImpl>& impl() const { return impl_; }

 private:
  std::shared_ptr<detail::TextureImpl> impl_;
};

// A range of mip levels of a texture. Sampling sees only those levels; as a render attachment
// the view has exactly one level.
//
// A view of a D2Array texture also names a range of its layers. GL 3.3 has no texture views: a
// shader always sees the whole array (its sampler2DArray takes the layer), so the range tells
// the view's user which layers it means; binding the view binds the whole array.
class TextureView {
 public:
  TextureView() = default;
  TextureView(std::shared_ptr<detail::TextureImpl> texture, std::uint32_t base_mip_level, std::uint32_t mip_level_count,
              std::uint32_t base_array_layer = 0, std::uint32_t array_layer_count = 1)
      : texture_(std::move(texture)),
        base_mip_level_(base_mip_level),
        mip_level_count_(mip_level_count),
        base_array_layer_(base_array_layer),
        array_layer_count_(array_layer_count) {}
  explicit operator bool() const { return texture_ != nullptr; }

  Texture texture() const { return Texture(texture_); }
  std::uint32_t base_mip_level() const { return base_mip_level_; }
  std::uint32_t mip_level_count() const { return mip_level_count_; }
  std::uint32_t base_array_layer() const { return base_array_layer_; }
  std::uint32_t array_layer_count() const { return array_layer_count_; }
  // Whether the texture is a D2Array (read through a sampler2DArray).
  bool is_array() const;
  // Size of the view's base level; depth_or_array_layers is the view's layer count.
  Extent3d size() const;

  const std::shared_ptr<detail::TextureImpl>& impl() const { return texture_; }

 private:
  std::shared_ptr<detail::TextureImpl> texture_;
  std::uint32_t base_mip_level_ = 0;
  std::uint32_t mip_level_count_ = 0;
  std::uint32_t base_array_layer_ = 0;
  std::uint32_t array_layer_count_ = 1;
};

class Sampler {
 public:
  Sampler() = default;
  explicit Sampler(std::shared_ptr<detail::SamplerImpl> impl) : impl_(std::move(impl)) {}
  explicit operator bool() const { return impl_ != nullptr; }
  const std::string& label() const;
  const std::shared_ptr<detail::SamplerImpl>& impl() const { return impl_; }

 private:
  std::shared_ptr<detail::SamplerImpl> impl_;
};

struct ImageCopyTexture {
  Texture texture;
  std::uint32_t mip_level = 0;
  Origin3d origin;
  TextureAspect aspect = TextureAspect::All;
};

struct ImageCopyBuffer {
  Buffer buffer;
  ImageDataLayout layout;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Shaders, bind groups and pipelines
// ---------------------------------------------------------------------------------------------

// Declares an opaque, reference-counted handle class.
#define KAVRA_GPU_HANDLE(Name)                                                          \
  class Name {                                                                          \
   public:                                                                              \
    Name() = default;                                                                   \
    explicit Name(std::shared_ptr<detail::Name##Impl> impl) : impl_(std::move(impl)) {} \
    explicit operator bool() const { return impl_ != nullptr; }                         \
    const std::string& label() const;                                                   \
    const std::shared_ptr<detail::Name##Impl>& impl() const { return impl_; }           \
                                                                                        \
   private:                                                                             \
    std::shared_ptr<detail::Name##Impl> impl_;                                          \
  };

KAVRA_GPU_HANDLE(ShaderModule)
KAVRA_GPU_HANDLE(BindGroupLayout)
KAVRA_GPU_HANDLE(BindGroup)
KAVRA_GPU_HANDLE(PipelineLayout)
KAVRA_GPU_HANDLE(RenderPipeline)
#undef KAVRA_GPU_HANDLE

struct ShaderModuleDescriptor {
  std::string label;
  std::string source;  // GLSL 3.30 of both stages, without #version (see the top of this file)
};

using BindingResource = std::variant<BufferBinding, TextureView, Sampler>;

struct BindGroupEntry {
  std::uint32_t binding = 0;
  BindingResource resource;
};

struct BindGroupDescriptor {
  std::string label;
  BindGroupLayout layout;
  std::vector<BindGroupEntry> entries;
};

struct PipelineLayoutDescriptor {
  std::string label;
  std::vector<BindGroupLayout> bind_group_layouts;  // group 0, 1, ...
};

struct VertexState {
  ShaderModule module;
  std::string entry_point;
  std::vector<VertexBufferLayout> buffers;  // slot 0, 1, ...
};

struct FragmentState {
  ShaderModule module;
  std::string entry_point;
  std::vector<ColorTargetState> targets;
};

struct RenderPipelineDescriptor {
  std::string label;
  PipelineLayout layout;
  VertexState vertex;
  PrimitiveState primitive;
  MultisampleState multisample;
  std::optional<FragmentState> fragment;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Commands
// ---------------------------------------------------------------------------------------------

struct RenderPassColorAttachment {
  TextureView view;
  Operations ops;
};

struct RenderPassDescriptor {
  std::string label;
  std::vector<RenderPassColorAttachment> color_attachments;  // exactly one
};

struct CommandEncoderDescriptor {
  std::string label;
};

class CommandBuffer {
 public:
  CommandBuffer() = default;
  explicit CommandBuffer(std::unique_ptr<detail::CommandList> list);
  CommandBuffer(CommandBuffer&&) noexcept;
  CommandBuffer& operator=(CommandBuffer&&) noexcept;
  ~CommandBuffer();
  std::unique_ptr<detail::CommandList> take();

 private:
  std::unique_ptr<detail::CommandList> list_;
};

class CommandEncoder;

// Records draws into its encoder. Ends when end() is called or when it is destroyed; the encoder
// takes no other command while a pass is open.
class RenderPass {
 public:
  RenderPass(RenderPass&& other) noexcept;
  RenderPass& operator=(RenderPass&&) = delete;
  RenderPass(const RenderPass&) = delete;
  ~RenderPass();

  void set_pipeline(const RenderPipeline& pipeline);
  void set_bind_group(std::uint32_t index, const BindGroup& group);
  void set_vertex_buffer(std::uint32_t slot, const BufferSlice& slice);
  void set_index_buffer(const BufferSlice& slice, IndexFormat format);
  // In pixels from the attachment's top-left corner. GL 3.3 takes whole pixels: each value is
  // rounded to the nearest integer.
  void set_viewport(float x, float y, float width, float height, float min_depth, float max_depth);
  void set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);
  void draw(Range vertices, Range instances);
  void draw_indexed(Range indices, std::int32_t base_vertex, Range instances);
  void end();

  // Size of the pass's colour attachment.
  Extent3d target_size() const { return target_size_; }

 private:
  friend class CommandEncoder;
  RenderPass(detail::CommandList* list, Extent3d target_size);
  detail::CommandList* list_ = nullptr;
  Extent3d target_size_;
  bool has_pipeline_ = false;
};

class CommandEncoder {
 public:
  explicit CommandEncoder(std::unique_ptr<detail::CommandList> list);
  CommandEncoder(CommandEncoder&&) noexcept;
  CommandEncoder& operator=(CommandEncoder&&) noexcept;
  ~CommandEncoder();

  RenderPass begin_render_pass(const RenderPassDescriptor& descriptor);
  // Rows land top to bottom at layout.offset + row × bytes_per_row; bytes_per_row must be a
  // multiple of copy_bytes_per_row_alignment (256).
  void copy_texture_to_buffer(const ImageCopyTexture& source, const ImageCopyBuffer& destination, Extent3d copy_size);
  CommandBuffer finish();

 private:
  std::unique_ptr<detail::CommandList> list_;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Device and Queue
// ---------------------------------------------------------------------------------------------

struct BufferInitDescriptor {
  std::string label;
  std::span<const std::uint8_t> contents;
  BufferUsages usage;
};

class Device {
 public:
  Device() = default;
  explicit Device(std::shared_ptr<detail::DeviceImpl> impl) : impl_(std::move(impl)) {}
  explicit operator bool() const { return impl_ != nullptr; }
  const std::string& label() const;

  Buffer create_buffer(const BufferDescriptor& descriptor) const;
  Buffer create_buffer_init(const BufferInitDescriptor& descriptor) const;
  Texture create_texture(const TextureDescriptor& descriptor) const;
  // Makes a texture whose every texel is given as it is made, so that no storage is cleared or
  // written twice. `data` is called once for each layer and mip level, every level of layer 0
  // first, then layer 1 and so on (WebGPU's layer-major order); it returns that level's rows, top
  // to bottom and tightly packed, which need only stay valid until it is called again. The usage
  // needs no CopyDst. Fewer bytes than the level holds is a broken invariant.
  using TextureLevelSource = std::function<std::span<const std::uint8_t>(std::uint32_t layer, std::uint32_t mip_level)>;
  Texture create_texture_with_data(const TextureDescriptor& descriptor, const TextureLevelSource& data) const;
  Sampler create_sampler(const SamplerDescriptor& descriptor) const;
  ShaderModule create_shader_module(const ShaderModuleDescriptor& descriptor) const;
  BindGroupLayout create_bind_group_layout(const BindGroupLayoutDescriptor& descriptor) const;
  BindGroup create_bind_group(const BindGroupDescriptor& descriptor) const;
  PipelineLayout create_pipeline_layout(const PipelineLayoutDescriptor& descriptor) const;
  // Compiles and links the program; a shader that does not compile or link is a broken invariant.
  RenderPipeline create_render_pipeline(const RenderPipelineDescriptor& descriptor) const;
  CommandEncoder create_command_encoder(const CommandEncoderDescriptor& descriptor = {}) const;

  // Finishes pending buffer mappings and runs their callbacks. GL completes every submitted
  // command before a read, so Poll and Wait behave alike. Returns true when nothing is pending.
  bool poll(Maintain maintain) const;

  // Live GL objects of this device's context, counted by the layer.
  GlObjectCounts gl_object_counts() const;
  // Draw calls run on this device's context so far (every draw and draw_indexed that reached GL).
  std::uint64_t draw_call_count() const;
  // The driver's share of the work so far (texture uploads, shader compiles, texture storage).
  DriverWork driver_work() const;
  // What the device takes (its largest texture).
  Limits limits() const;

  const std::shared_ptr<detail::DeviceImpl>& impl() const { return impl_; }

 private:
  std::shared_ptr<detail::DeviceImpl> impl_;
};

class Queue {
 public:
  Queue() = default;
  explicit Queue(std::shared_ptr<detail::DeviceImpl> impl) : impl_(std::move(impl)) {}
  explicit operator bool() const { return impl_ != nullptr; }

  void write_buffer(const Buffer& buffer, std::uint64_t offset, std::span<const std::uint8_t> data) const;
  // Writes size.width × size.height texels of one mip level at texture.origin; data rows run top
  // to bottom, data_layout.bytes_per_row apart (tightly packed when not given). For a D2Array
  // texture origin.z is the first layer and size.depth_or_array_layers the number of layers,
  // data_layout.rows_per_image rows apart (size.height when not given).
  void write_texture(const ImageCopyTexture& texture, std::span<const std::uint8_t> data,
                     const ImageDataLayout& data_layout, Extent3d size) const;
  void submit(CommandBuffer buffer) const;
  void submit(std::span<CommandBuffer> buffers) const;

 private:
  std::shared_ptr<detail::DeviceImpl> impl_;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Instance, Adapter, Surface
// ---------------------------------------------------------------------------------------------

class Surface;
class Adapter;

class SurfaceTexture {
 public:
  Texture texture;
  bool suboptimal = false;  // the window's size differs from the configured size

  // Shows the frame in the window (copying it to the window's framebuffer) and swaps buffers.
  void present();

 private:
  friend class Surface;
  std::shared_ptr<detail::SurfaceImpl> surface_;
};

class Surface {
 public:
  Surface() = default;
  explicit Surface(std::shared_ptr<detail::SurfaceImpl> impl) : impl_(std::move(impl)) {}
  explicit operator bool() const { return impl_ != nullptr; }

  SurfaceCapabilities get_capabilities(const Adapter& adapter) const;
  // A width or height of 0 is accepted: the surface then yields no frame until it is configured
  // with a real size again.
  void configure(const Device& device, const SurfaceConfiguration& config) const;
  // The frame to draw into, backed by an offscreen texture of the configured size and format
  // (with the configured usages, so it can be copied out when CopySrc was asked for). No frame
  // (and no error) while the configured size is zero.
  std::expected<std::optional<SurfaceTexture>, SurfaceError> get_current_texture() const;

  const std::shared_ptr<detail::SurfaceImpl>& impl() const { return impl_; }

 private:
  std::shared_ptr<detail::SurfaceImpl> impl_;
};

class Adapter {
 public:
  Adapter() = default;
  explicit Adapter(std::shared_ptr<detail::Runtime> runtime);
  AdapterInfo get_info() const;
  bool is_surface_supported(const Surface& surface) const;
  std::expected<std::pair<Device, Queue>, std::string> request_device(const DeviceDescriptor& descriptor) const;

  const std::shared_ptr<detail::Runtime>& runtime() const { return runtime_; }

 private:
  std::shared_ptr<detail::Runtime> runtime_;
};

struct RequestAdapterOptions {
  PowerPreference power_preference = PowerPreference::None;
  bool force_fallback_adapter = false;
  const Surface* compatible_surface = nullptr;
};

// Entry point of the layer. The GL backend has one adapter, on one GL context: the context that
// is current when the instance first needs one, else a context made for the first surface's
// window, else a context of its own on a hidden window. The window must have been created with
// SDL_WINDOW_OPENGL; it must outlive its surface.
class Instance {
 public:
  explicit Instance(const InstanceDescriptor& descriptor = {});
  ~Instance();
  Instance(Instance&&) noexcept;
  Instance& operator=(Instance&&) noexcept;

  // The adapters of the given backends that this build has: one "Gl" adapter at most.
  std::vector<Adapter> enumerate_adapters(Backends backends) const;
  std::optional<Adapter> request_adapter(const RequestAdapterOptions& options = {}) const;
  std::expected<Surface, std::string> create_surface(SDL_Window* window) const;

 private:
  std::unique_ptr<detail::InstanceImpl> impl_;
};

}  // namespace kavra::gpu
