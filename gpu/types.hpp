// Plain value types of the GPU layer: enums, flag sets and descriptors.
// Cheap to include: no GL, no SDL, no handle classes (those are in gpu/gpu.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kavra::gpu {

// A small set of flags over an enum whose values are single bits.
template <class E>
class Flags {
 public:
  using Bits = std::underlying_type_t<E>;
  constexpr Flags() = default;
  constexpr Flags(E bit) : bits_(static_cast<Bits>(bit)) {}  // NOLINT: a single flag converts implicitly
  static constexpr Flags from_bits(Bits bits) {
    Flags f;
    f.bits_ = bits;
    return f;
  }
  constexpr Bits bits() const { return bits_; }
  constexpr bool contains(Flags other) const { return (bits_ & other.bits_) == other.bits_; }
  constexpr bool intersects(Flags other) const { return (bits_ & other.bits_) != 0; }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr Flags operator|(Flags other) const { return from_bits(bits_ | other.bits_); }
  constexpr Flags operator&(Flags other) const { return from_bits(bits_ & other.bits_); }
  constexpr Flags& operator|=(Flags other) {
    bits_ |= other.bits_;
    return *this;
  }
  constexpr bool operator==(const Flags&) const = default;

 private:
  Bits bits_ = 0;
};

#define KAVRA_GPU_FLAG_OPERATORS(E) \
  constexpr Flags<E> operator|(E a, E b) { return Flags<E>(a) | Flags<E>(b); }

// ---------------------------------------------------------------------------------------------
// [SECTION] Adapters and backends
// ---------------------------------------------------------------------------------------------

enum class Backend : std::uint8_t { Vulkan = 1, Dx12 = 2, Gl = 4 };
KAVRA_GPU_FLAG_OPERATORS(Backend)
using Backends = Flags<Backend>;
inline constexpr Backends all_backends = Backend::Vulkan | Backend::Dx12 | Backend::Gl;

// "Vulkan", "Dx12", "Gl".
std::string_view backend_name(Backend backend);

enum class DeviceType : std::uint8_t { Other, IntegratedGpu, DiscreteGpu, VirtualGpu, Cpu };

// "Other", "IntegratedGpu", "DiscreteGpu", "VirtualGpu", "Cpu".
std::string_view device_type_name(DeviceType type);

struct AdapterInfo {
  std::string name;  // GL_RENDERER
  std::uint32_t vendor = 0;
  std::uint32_t device = 0;
  DeviceType device_type = DeviceType::Other;
  std::string driver;       // GL_VENDOR
  std::string driver_info;  // GL_VERSION
  Backend backend = Backend::Gl;
};

enum class PowerPreference : std::uint8_t { None, LowPower, HighPerformance };

struct InstanceDescriptor {
  Backends backends = all_backends;
};

struct DeviceDescriptor {
  std::string label;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Buffers
// ---------------------------------------------------------------------------------------------

enum class BufferUsage : std::uint16_t {
  MapRead = 1 << 0,
  MapWrite = 1 << 1,
  CopySrc = 1 << 2,
  CopyDst = 1 << 3,
  Index = 1 << 4,
  Vertex = 1 << 5,
  Uniform = 1 << 6,
};
KAVRA_GPU_FLAG_OPERATORS(BufferUsage)
using BufferUsages = Flags<BufferUsage>;

struct BufferDescriptor {
  std::string label;
  std::uint64_t size = 0;
  BufferUsages usage;
};

enum class MapMode : std::uint8_t { Read };

enum class IndexFormat : std::uint8_t { Uint16, Uint32 };

// ---------------------------------------------------------------------------------------------
// [SECTION] Textures and samplers
// ---------------------------------------------------------------------------------------------

enum class TextureFormat : std::uint8_t {
  R8Unorm,
  Rgba8Unorm,
  Rgba8UnormSrgb,
  Bgra8Unorm,
  Bgra8UnormSrgb,
};

bool is_srgb(TextureFormat format);
// The format without sRGB encoding (Rgba8UnormSrgb -> Rgba8Unorm); other formats unchanged.
TextureFormat remove_srgb_suffix(TextureFormat format);
std::uint32_t block_size(TextureFormat format);  // bytes per texel
std::string_view format_name(TextureFormat format);

enum class TextureUsage : std::uint8_t {
  CopySrc = 1 << 0,
  CopyDst = 1 << 1,
  TextureBinding = 1 << 2,
  RenderAttachment = 1 << 4,
};
KAVRA_GPU_FLAG_OPERATORS(TextureUsage)
using TextureUsages = Flags<TextureUsage>;

// D2Array is a GL_TEXTURE_2D_ARRAY of size.depth_or_array_layers layers, read in shaders as a
// sampler2DArray; D2 textures have exactly one layer. (GL fixes the kind when the texture is made,
// so unlike WebGPU the array-ness belongs to the texture, not to its views.)
enum class TextureDimension : std::uint8_t { D2, D2Array };

struct Extent3d {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint32_t depth_or_array_layers = 1;
  bool operator==(const Extent3d&) const = default;
};

struct Origin3d {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t z = 0;
};

struct TextureDescriptor {
  std::string label;
  Extent3d size;
  std::uint32_t mip_level_count = 1;
  std::uint32_t sample_count = 1;
  TextureDimension dimension = TextureDimension::D2;
  TextureFormat format = TextureFormat::Rgba8Unorm;
  TextureUsages usage;
};

struct TextureViewDescriptor {
  std::string label;
  std::uint32_t base_mip_level = 0;
  std::optional<std::uint32_t> mip_level_count;  // none: every level from the base on
  std::uint32_t base_array_layer = 0;
  std::optional<std::uint32_t> array_layer_count;  // none: every layer from the base on
};

enum class TextureAspect : std::uint8_t { All };

enum class AddressMode : std::uint8_t { ClampToEdge, Repeat, MirrorRepeat };
enum class FilterMode : std::uint8_t { Nearest, Linear };

struct SamplerDescriptor {
  std::string label;
  AddressMode address_mode_u = AddressMode::ClampToEdge;
  AddressMode address_mode_v = AddressMode::ClampToEdge;
  AddressMode address_mode_w = AddressMode::ClampToEdge;
  FilterMode mag_filter = FilterMode::Nearest;
  FilterMode min_filter = FilterMode::Nearest;
  FilterMode mipmap_filter = FilterMode::Nearest;
  float lod_min_clamp = 0.0f;
  float lod_max_clamp = 32.0f;
  std::uint16_t anisotropy_clamp = 1;
};

// Layout of bytes in CPU memory for texture writes and of rows in a buffer for copies.
// Rows run top to bottom, as everywhere in this layer.
struct ImageDataLayout {
  std::uint64_t offset = 0;
  std::optional<std::uint32_t> bytes_per_row;
  std::optional<std::uint32_t> rows_per_image;
};

// Copies between textures and buffers need rows at multiples of this many bytes.
inline constexpr std::uint32_t copy_bytes_per_row_alignment = 256;

// ---------------------------------------------------------------------------------------------
// [SECTION] Bind groups
// ---------------------------------------------------------------------------------------------

enum class ShaderStage : std::uint8_t { Vertex = 1, Fragment = 2 };
KAVRA_GPU_FLAG_OPERATORS(ShaderStage)
using ShaderStages = Flags<ShaderStage>;

enum class BindingType : std::uint8_t {
  UniformBuffer,  // a std140 uniform block
  Texture,        // a 2D float texture (a GLSL sampler2D; sampler2DArray for a D2Array texture)
  Sampler,        // a sampler object, applied to the textures that name it
};

// Bind groups are at most this many, each with bindings 0 .. max_bindings_per_group - 1.
inline constexpr std::uint32_t max_bind_groups = 4;
inline constexpr std::uint32_t max_bindings_per_group = 8;

struct BindGroupLayoutEntry {
  std::uint32_t binding = 0;
  ShaderStages visibility;
  BindingType type = BindingType::UniformBuffer;
  // GLSL has no binding numbers in version 330: the name of the uniform block (UniformBuffer)
  // or of the sampler2D uniform (Texture) ties the shader's variable to this binding.
  std::string name;
  // Texture only: the Sampler binding of the same group through which the shader samples it.
  // Without one the texture is read with texelFetch only.
  std::optional<std::uint32_t> sampler_binding;
};

struct BindGroupLayoutDescriptor {
  std::string label;
  std::vector<BindGroupLayoutEntry> entries;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Pipelines
// ---------------------------------------------------------------------------------------------

enum class VertexFormat : std::uint8_t {
  Float32,
  Float32x2,
  Float32x3,
  Float32x4,
  Uint32,
  Unorm8x4,  // four bytes, read as floats 0..1 (byte 0 in x)
};
std::uint32_t vertex_format_size(VertexFormat format);

enum class VertexStepMode : std::uint8_t { Vertex, Instance };

struct VertexAttribute {
  VertexFormat format = VertexFormat::Float32;
  std::uint64_t offset = 0;
  std::uint32_t shader_location = 0;
};

struct VertexBufferLayout {
  std::uint64_t array_stride = 0;
  VertexStepMode step_mode = VertexStepMode::Vertex;
  std::vector<VertexAttribute> attributes;
};

enum class BlendFactor : std::uint8_t {
  Zero,
  One,
  Src,
  OneMinusSrc,
  SrcAlpha,
  OneMinusSrcAlpha,
  Dst,
  OneMinusDst,
  DstAlpha,
  OneMinusDstAlpha,
};

enum class BlendOperation : std::uint8_t { Add, Subtract, ReverseSubtract, Min, Max };

struct BlendComponent {
  BlendFactor src_factor = BlendFactor::One;
  BlendFactor dst_factor = BlendFactor::Zero;
  BlendOperation operation = BlendOperation::Add;
  bool operator==(const BlendComponent&) const = default;

  static constexpr BlendComponent replace() { return {}; }
  static constexpr BlendComponent over() {
    return {BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add};
  }
};

struct BlendState {
  BlendComponent color;
  BlendComponent alpha;
  bool operator==(const BlendState&) const = default;

  // source × 1 + destination × 0
  static constexpr BlendState replace() { return {}; }
  // colour and alpha: source × 1 + destination × (1 − source alpha)
  static constexpr BlendState premultiplied_alpha_blending() {
    return {BlendComponent::over(), BlendComponent::over()};
  }
};

enum class ColorWrite : std::uint8_t { Red = 1, Green = 2, Blue = 4, Alpha = 8 };
KAVRA_GPU_FLAG_OPERATORS(ColorWrite)
using ColorWrites = Flags<ColorWrite>;
inline constexpr ColorWrites color_writes_all =
    ColorWrite::Red | ColorWrite::Green | ColorWrite::Blue | ColorWrite::Alpha;

struct ColorTargetState {
  TextureFormat format = TextureFormat::Rgba8Unorm;
  std::optional<BlendState> blend;  // none: replace
  ColorWrites write_mask = color_writes_all;
};

enum class PrimitiveTopology : std::uint8_t { PointList, LineList, LineStrip, TriangleList, TriangleStrip };
enum class FrontFace : std::uint8_t { Ccw, Cw };
enum class CullMode : std::uint8_t { None, Front, Back };
enum class PolygonMode : std::uint8_t { Fill, Line };

struct PrimitiveState {
  PrimitiveTopology topology = PrimitiveTopology::TriangleList;
  FrontFace front_face = FrontFace::Ccw;
  CullMode cull_mode = CullMode::None;
  PolygonMode polygon_mode = PolygonMode::Fill;
};

struct MultisampleState {
  std::uint32_t count = 1;
  std::uint64_t mask = ~std::uint64_t{0};
  bool alpha_to_coverage_enabled = false;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Render passes
// ---------------------------------------------------------------------------------------------

struct Color {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
  double a = 0.0;
  static constexpr Color black() { return {0.0, 0.0, 0.0, 1.0}; }
  static constexpr Color transparent() { return {0.0, 0.0, 0.0, 0.0}; }
};

enum class LoadOpKind : std::uint8_t { Load, Clear };

struct LoadOp {
  LoadOpKind kind = LoadOpKind::Load;
  Color clear_value;
  static constexpr LoadOp load() { return {}; }
  static constexpr LoadOp clear(Color color) { return {LoadOpKind::Clear, color}; }
};

enum class StoreOp : std::uint8_t { Store, Discard };

struct Operations {
  LoadOp load;
  StoreOp store = StoreOp::Store;
};

// A half-open range [start, end) of vertices, indices or instances.
struct Range {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  constexpr std::uint32_t count() const { return end > start ? end - start : 0; }
};

enum class Maintain : std::uint8_t { Poll, Wait };

// ---------------------------------------------------------------------------------------------
// [SECTION] Surfaces
// ---------------------------------------------------------------------------------------------

enum class PresentMode : std::uint8_t { AutoVsync, AutoNoVsync, Fifo, Immediate };
enum class CompositeAlphaMode : std::uint8_t { Auto, Opaque };

struct SurfaceCapabilities {
  std::vector<TextureFormat> formats;
  std::vector<PresentMode> present_modes;
  std::vector<CompositeAlphaMode> alpha_modes;
  TextureUsages usages;
};

struct SurfaceConfiguration {
  TextureUsages usage = TextureUsage::RenderAttachment;
  TextureFormat format = TextureFormat::Rgba8Unorm;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PresentMode present_mode = PresentMode::Fifo;
  std::uint32_t desired_maximum_frame_latency = 2;
  CompositeAlphaMode alpha_mode = CompositeAlphaMode::Auto;
  std::vector<TextureFormat> view_formats;
};

enum class SurfaceError : std::uint8_t { Timeout, Outdated, Lost, OutOfMemory };

// ---------------------------------------------------------------------------------------------
// [SECTION] Accounting
// ---------------------------------------------------------------------------------------------

// Live GL objects created by the layer on one context; tests check that owners release them.
// The driver's share of the work asked of a device so far: the time spent inside texture storage
// and uploads and inside shader compiles and links, and the bytes of texture storage alive (a
// software driver keeps them in the process's own memory) now and at their most. A texture the
// program has released can stay in the driver until its next draw, so the most alive at once is
// what shares the process's peak.
struct DriverWork {
  double upload_seconds = 0;
  double shader_seconds = 0;
  std::uint64_t texture_bytes = 0;
  std::uint64_t peak_texture_bytes = 0;
};

// What the device takes, read from the driver when its context is made.
struct Limits {
  // The largest width and height of a two-dimensional texture, in texels. OpenGL 3.3 promises at
  // least 1,024.
  std::uint32_t max_texture_dimension_2d = 1024;
};

struct GlObjectCounts {
  std::int64_t buffers = 0;
  std::int64_t textures = 0;
  std::int64_t samplers = 0;
  std::int64_t shaders = 0;
  std::int64_t programs = 0;
  std::int64_t vertex_arrays = 0;
  std::int64_t framebuffers = 0;
  std::int64_t total() const {
    return buffers + textures + samplers + shaders + programs + vertex_arrays + framebuffers;
  }
  bool operator==(const GlObjectCounts&) const = default;
};

}  // namespace kavra::gpu
