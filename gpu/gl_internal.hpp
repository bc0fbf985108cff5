// Internals of the GPU layer: the GL context runtime, RAII owners of GL names, the objects behind
// the public handles and the recorded commands. Only gpu/*.cpp include this.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "gpu/gpu.hpp"

struct SDL_Window;

namespace kavra::gpu::detail {

// The caller broke a rule of the layer: a fatal error "gpu: <what>".
[[noreturn]] void validation_failure(std::string_view what);

inline void require(bool condition, std::string_view what) {
  if (!condition) validation_failure(what);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Runtime: one GL context and its bookkeeping
// ---------------------------------------------------------------------------------------------

enum class GlKind : std::uint8_t { Buffer, Texture, Sampler, Shader, Program, VertexArray, Framebuffer };

struct BufferImpl;
class GlObject;

struct Runtime {
  void* context = nullptr;               // SDL_GLContext
  SDL_Window* context_window = nullptr;  // window the context was made current with
  SDL_Window* owned_window = nullptr;    // hidden window made for a context of our own
  bool owns_context = false;
  bool quit_video = false;
  std::thread::id thread;
  bool khr_debug = false;
  std::int32_t max_texture_units = 16;
  std::int32_t max_uniform_bindings = 36;
  std::int32_t max_texture_size = 1024;
  GlObjectCounts counts;
  std::uint64_t draw_calls = 0;
  DriverWork driver_work;
  std::vector<std::weak_ptr<BufferImpl>> pending_maps;
  // Linked programs by what they are made of (pipeline.cpp): pipelines of the same shader text and
  // bindings share one, whatever their vertex buffers, target and blending.
  std::unordered_map<std::string, std::weak_ptr<const GlObject>> programs;
  std::string renderer;
  std::string vendor;
  std::string version;

  // Adopts the context current on this thread, else makes one: on `window` when given, else on
  // a hidden window of its own.
  static std::expected<std::shared_ptr<Runtime>, std::string> create(SDL_Window* window);
  ~Runtime();

  void require_thread() const;
  void set_label(GlKind kind, GLuint name, std::string_view label) const;
  std::int64_t& count(GlKind kind);
};

// Owns one GL name and deletes it with its runtime's context.
class GlObject {
 public:
  GlObject() = default;
  static GlObject create(std::shared_ptr<Runtime> runtime, GlKind kind, GLenum shader_type = 0);
  GlObject(GlObject&& other) noexcept { *this = std::move(other); }
  GlObject& operator=(GlObject&& other) noexcept;
  GlObject(const GlObject&) = delete;
  GlObject& operator=(const GlObject&) = delete;
  ~GlObject() { reset(); }

  void reset();
  GLuint name() const { return name_; }
  Runtime& runtime() const { return *runtime_; }
  const std::shared_ptr<Runtime>& runtime_ptr() const { return runtime_; }

 private:
  std::shared_ptr<Runtime> runtime_;
  GlKind kind_ = GlKind::Buffer;
  GLuint name_ = 0;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Formats
// ---------------------------------------------------------------------------------------------

struct GlFormat {
  GLint internal_format;
  GLenum format;
  GLenum type;
};
GlFormat gl_format(TextureFormat format);

// ---------------------------------------------------------------------------------------------
// [SECTION] Objects behind the handles
// ---------------------------------------------------------------------------------------------

struct DeviceImpl {
  std::shared_ptr<Runtime> runtime;
  std::string label;
};

enum class MapState : std::uint8_t { Unmapped, Pending, Mapped };

struct BufferImpl {
  GlObject gl;
  std::string label;
  std::uint64_t size = 0;
  BufferUsages usage;
  MapState map_state = MapState::Unmapped;
  MapCallback map_callback;
  std::vector<std::uint8_t> mapped;
};

struct TextureImpl {
  GlObject gl;
  TextureDescriptor desc;
  std::uint64_t storage_bytes = 0;     // counted in the runtime's driver_work while the texture lives
  std::vector<GlObject> framebuffers;  // one per mip level and layer, made when first needed
  // GL_TEXTURE_BASE_LEVEL / GL_TEXTURE_MAX_LEVEL as last set, so views can narrow them.
  std::uint32_t gl_base_level = 0;
  std::uint32_t gl_max_level = 0;

  Extent3d level_size(std::uint32_t level) const;
  // A framebuffer with (level, layer) as its colour attachment, for read-back and render passes.
  GLuint framebuffer(std::uint32_t level, std::uint32_t layer = 0);
  // GL_TEXTURE_2D, or GL_TEXTURE_2D_ARRAY for a D2Array texture.
  GLenum target() const;
  // Counts the storage of every level and layer in the runtime's driver_work.
  void count_storage(std::uint32_t texel_bytes);
  ~TextureImpl();
};

// Adds the seconds from its making to its end to a driver_work figure.
class DriverTimer {
 public:
  explicit DriverTimer(double& seconds) : seconds_(seconds), start_(std::chrono::steady_clock::now()) {}
  ~DriverTimer() { seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
  DriverTimer(const DriverTimer&) = delete;
  DriverTimer& operator=(const DriverTimer&) = delete;

 private:
  double& seconds_;
  std::chrono::steady_clock::time_point start_;
};

struct SamplerImpl {
  GlObject gl;
  std::string label;
};

struct ShaderModuleImpl {
  std::shared_ptr<Runtime> runtime;
  std::string label;
  std::string source;
};

struct BindGroupLayoutImpl {
  std::string label;
  std::vector<BindGroupLayoutEntry> entries;
  const BindGroupLayoutEntry* find(std::uint32_t binding) const;
};

// One resolved binding of a bind group, ready to be bound to its unit.
struct BoundResource {
  BindingType type = BindingType::UniformBuffer;
  GLuint unit = 0;
  std::shared_ptr<BufferImpl> buffer;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  TextureView view;
  std::shared_ptr<SamplerImpl> sampler;  // for a texture: the sampler of its sampler binding
};

struct BindGroupImpl {
  std::string label;
  std::shared_ptr<BindGroupLayoutImpl> layout;
  std::vector<BoundResource> resources;
};

struct PipelineLayoutImpl {
  std::string label;
  std::vector<std::shared_ptr<BindGroupLayoutImpl>> groups;
};

struct RenderPipelineImpl {
  std::shared_ptr<const GlObject> program;
  GlObject vertex_array;
  std::string label;
  std::shared_ptr<PipelineLayoutImpl> layout;
  std::vector<VertexBufferLayout> buffers;
  ColorTargetState target;
  PrimitiveState primitive;
  GLenum mode = GL_TRIANGLES;
};

// GL unit (texture unit or uniform-buffer binding point) of a binding of a group.
inline GLuint binding_unit(std::uint32_t group, std::uint32_t binding) {
  return group * max_bindings_per_group + binding;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Recorded commands
// ---------------------------------------------------------------------------------------------

namespace cmd {
struct BeginPass {
  std::string label;
  TextureView view;
  LoadOp load;
};
struct EndPass {};
struct SetPipeline {
  std::shared_ptr<RenderPipelineImpl> pipeline;
};
struct SetBindGroup {
  std::uint32_t index;
  std::shared_ptr<BindGroupImpl> group;
};
struct SetVertexBuffer {
  std::uint32_t slot;
  BufferSlice slice;
};
struct SetIndexBuffer {
  BufferSlice slice;
  IndexFormat format;
};
struct SetViewport {
  float x, y, width, height, min_depth, max_depth;
};
struct SetScissor {
  std::uint32_t x, y, width, height;
};
struct Draw {
  Range vertices;
  Range instances;
};
struct DrawIndexed {
  Range indices;
  std::int32_t base_vertex;
  Range instances;
};
struct CopyTextureToBuffer {
  ImageCopyTexture source;
  ImageCopyBuffer destination;
  Extent3d size;
};
}  // namespace cmd

using Command = std::variant<cmd::BeginPass, cmd::EndPass, cmd::SetPipeline, cmd::SetBindGroup, cmd::SetVertexBuffer,
                             cmd::SetIndexBuffer, cmd::SetViewport, cmd::SetScissor, cmd::Draw, cmd::DrawIndexed,
                             cmd::CopyTextureToBuffer>;

struct CommandList {
  std::shared_ptr<DeviceImpl> device;
  std::string label;
  std::vector<Command> commands;
  bool pass_open = false;
};

void execute(Runtime& runtime, CommandList& list);

// ---------------------------------------------------------------------------------------------
// [SECTION] Surfaces and instances
// ---------------------------------------------------------------------------------------------

struct SurfaceImpl {
  std::shared_ptr<Runtime> runtime;
  SDL_Window* window = nullptr;
  std::optional<SurfaceConfiguration> config;
  Texture frame;  // none while unconfigured or of zero size
};

struct InstanceImpl {
  InstanceDescriptor descriptor;
  mutable std::shared_ptr<Runtime> runtime;
  mutable std::string runtime_error;
  const std::shared_ptr<Runtime>* ensure_runtime(SDL_Window* window) const;
};

}  // namespace kavra::gpu::detail
