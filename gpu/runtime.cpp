// The GL context runtime, owners of GL names, format tables and the names of plain types.
#include <SDL.h>

#include <string>

#include "core/fatal.hpp"
#include "gpu/gl_internal.hpp"

namespace kavra::gpu {

// ---------------------------------------------------------------------------------------------
// [SECTION] Names of plain types
// ---------------------------------------------------------------------------------------------

std::string_view backend_name(Backend backend) {
  // The switches over enums here have a return after them, so a value outside the enum still gives
  // a defined result.
  switch (backend) {
    case Backend::Vulkan:
      return "Vulkan";
    case Backend::Dx12:
      return "Dx12";
    case Backend::Gl:
      return "Gl";
  }
  return "Gl";
}

std::string_view device_type_name(DeviceType type) {
  switch (type) {
    case DeviceType::Other:
      return "Other";
    case DeviceType::IntegratedGpu:
      return "IntegratedGpu";
    case DeviceType::DiscreteGpu:
      return "DiscreteGpu";
    case DeviceType::VirtualGpu:
      return "VirtualGpu";
    case DeviceType::Cpu:
      return "Cpu";
  }
  return "Other";
}

// Must agree with remove_srgb_suffix: a new sRGB format needs a case in both, and one in
// gl_format.
bool is_srgb(TextureFormat format) {
  return format == TextureFormat::Rgba8UnormSrgb || format == TextureFormat::Bgra8UnormSrgb;
}

TextureFormat remove_srgb_suffix(TextureFormat format) {
  switch (format) {
    case TextureFormat::Rgba8UnormSrgb:
      return TextureFormat::Rgba8Unorm;
    case TextureFormat::Bgra8UnormSrgb:
      return TextureFormat::Bgra8Unorm;
    default:
      return format;
  }
}

// Any format other than R8Unorm counts as 4 bytes, so a row of 100 texels takes 100 bytes in
// R8Unorm and 400 in the rest. A new format of another size needs its own case.
std::uint32_t block_size(TextureFormat format) { return format == TextureFormat::R8Unorm ? 1 : 4; }

std::string_view format_name(TextureFormat format) {
  switch (format) {
    case TextureFormat::R8Unorm:
      return "R8Unorm";
    case TextureFormat::Rgba8Unorm:
      return "Rgba8Unorm";
    case TextureFormat::Rgba8UnormSrgb:
      return "Rgba8UnormSrgb";
    case TextureFormat::Bgra8Unorm:
      return "Bgra8Unorm";
    case TextureFormat::Bgra8UnormSrgb:
      return "Bgra8UnormSrgb";
  }
  return "?";
}

// Sizes are in bytes for the whole attribute, not per component: Float32x3 is 3 × 4 = 12, while
// Unorm8x4 packs four components into 4. create_render_pipeline uses them to check attributes
// against the stride.
std::uint32_t vertex_format_size(VertexFormat format) {
  switch (format) {
    case VertexFormat::Float32:
      return 4;
    case VertexFormat::Float32x2:
      return 8;
    case VertexFormat::Float32x3:
      return 12;
    case VertexFormat::Float32x4:
      return 16;
    case VertexFormat::Uint32:
      return 4;
    case VertexFormat::Unorm8x4:
      return 4;
  }
  return 4;
}

namespace detail {

// Callers such as compile and link_program have no branch of their own for going on after a
// failure, so they count on this call not returning.
void validation_failure(std::string_view what) { core::fatal("gpu: " + std::string(what)); }

// ---------------------------------------------------------------------------------------------
// [SECTION] Runtime
// ---------------------------------------------------------------------------------------------

namespace {

// glGetString gives null on an error, and a std::string must not be built from null, so that case
// becomes an empty string.
std::string gl_string(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

// Adopts the context that is already current on this thread, in which case the window argument is
// not used, or else makes one. Each resource made here is recorded in the runtime as soon as it
// exists, so an early error return lets the destructor undo just the steps that succeeded.
std::expected<std::shared_ptr<Runtime>, std::string> Runtime::create(SDL_Window* window) {
  auto runtime = std::make_shared<Runtime>();
  runtime->thread = std::this_thread::get_id();
  if (SDL_GLContext current = SDL_GL_GetCurrentContext(); current != nullptr) {
    runtime->context = current;
    runtime->context_window = SDL_GL_GetCurrentWindow();
  } else {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return std::unexpected(std::string("video subsystem: ") + SDL_GetError());
      }
      // Set only when this call started the subsystem, so that the destructor leaves alone one the
      // application had started.
      runtime->quit_video = true;
    }
    // SDL reads these attributes when a window and its context are created, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (window == nullptr) {
      // SDL ties a context to a window, so work without a visible window gets a hidden one of 1 ×
      // 1.
      runtime->owned_window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
      if (runtime->owned_window == nullptr) {
        return std::unexpected(std::string("hidden window for the GL context: ") + SDL_GetError());
      }
      window = runtime->owned_window;
    } else if ((SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0) {
      return std::unexpected(std::string("the window was not created for OpenGL"));
    }
    runtime->context = SDL_GL_CreateContext(window);
    if (runtime->context == nullptr) {
      return std::unexpected(std::string("OpenGL 3.3 core context: ") + SDL_GetError());
    }
    runtime->owns_context = true;
    runtime->context_window = window;
    SDL_GL_MakeCurrent(window, runtime->context);
  }
  // epoxy reports the version as 10 × major + minor, so 3.3 is 33, and 46 would print as 4.6. The
  // test also covers an adopted context, which the attributes above had no say in, and it turns
  // down OpenGL ES.
  if (epoxy_gl_version() < 33 || epoxy_is_desktop_gl() == 0) {
    return std::unexpected("OpenGL 3.3 is needed, the context has version " + std::to_string(epoxy_gl_version() / 10) +
                           "." + std::to_string(epoxy_gl_version() % 10));
  }
  // Object labels are core from OpenGL 4.3 and an extension before that; set_label does nothing
  // without them.
  runtime->khr_debug = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug");
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &runtime->max_texture_units);
  glGetIntegerv(GL_MAX_UNIFORM_BUFFER_BINDINGS, &runtime->max_uniform_bindings);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &runtime->max_texture_size);
  runtime->renderer = gl_string(GL_RENDERER);
  runtime->vendor = gl_string(GL_VENDOR);
  runtime->version = gl_string(GL_VERSION);
  // Copies in and out of memory use exact row lengths, never the 4-byte default alignment.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Five R8 texels make a row of 5 bytes; with an alignment of 4, GL would step 8 bytes from row
  // to row.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  return runtime;
}

// Takes things down in the reverse order of create: context, window, video subsystem. An adopted
// context is left to its owner. A live GlObject holds a shared pointer to the runtime, so the
// context is still there when that object is deleted.
Runtime::~Runtime() {
  if (owns_context) SDL_GL_DeleteContext(context);
  if (owned_window != nullptr) SDL_DestroyWindow(owned_window);
  if (quit_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Compares with the thread that ran create, since a GL context is current on one thread at a time.
void Runtime::require_thread() const {
  require(std::this_thread::get_id() == thread,
          "GL calls must come from the thread that made the GL context (the main thread)");
}

// Labels are a debugging aid, so a missing extension, an empty label or a zero name is passed over
// silently. The length is given explicitly because a string_view need not end in a zero.
void Runtime::set_label(GlKind kind, GLuint name, std::string_view label) const {
  if (!khr_debug || label.empty() || name == 0) return;
  GLenum identifier = GL_BUFFER;
  switch (kind) {
    case GlKind::Buffer:
      identifier = GL_BUFFER;
      break;
    case GlKind::Texture:
      identifier = GL_TEXTURE;
      break;
    case GlKind::Sampler:
      identifier = GL_SAMPLER;
      break;
    case GlKind::Shader:
      identifier = GL_SHADER;
      break;
    case GlKind::Program:
      identifier = GL_PROGRAM;
      break;
    case GlKind::VertexArray:
      identifier = GL_VERTEX_ARRAY;
      break;
    case GlKind::Framebuffer:
      identifier = GL_FRAMEBUFFER;
      break;
  }
  glObjectLabel(identifier, name, static_cast<GLsizei>(label.size()), label.data());
}

// Returns a reference so that GlObject can raise the counter on creation and lower it on reset
// through one mapping from kind to field.
std::int64_t& Runtime::count(GlKind kind) {
  switch (kind) {
    case GlKind::Buffer:
      return counts.buffers;
    case GlKind::Texture:
      return counts.textures;
    case GlKind::Sampler:
      return counts.samplers;
    case GlKind::Shader:
      return counts.shaders;
    case GlKind::Program:
      return counts.programs;
    case GlKind::VertexArray:
      return counts.vertex_arrays;
    case GlKind::Framebuffer:
      return counts.framebuffers;
  }
  return counts.buffers;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] GlObject
// ---------------------------------------------------------------------------------------------

GlObject GlObject::create(std::shared_ptr<Runtime> runtime, GlKind kind, GLenum shader_type) {
  // Checked before the first GL call, as the new name belongs to the context of that thread.
  runtime->require_thread();
  GlObject object;
  object.kind_ = kind;
  GLuint name = 0;
  switch (kind) {
    case GlKind::Buffer:
      glGenBuffers(1, &name);
      break;
    case GlKind::Texture:
      glGenTextures(1, &name);
      break;
    case GlKind::Sampler:
      glGenSamplers(1, &name);
      break;
    case GlKind::Shader:
      // The one kind that reads shader_type; the others ignore it.
      name = glCreateShader(shader_type);
      break;
    case GlKind::Program:
      name = glCreateProgram();
      break;
    case GlKind::VertexArray:
      glGenVertexArrays(1, &name);
      break;
    case GlKind::Framebuffer:
      glGenFramebuffers(1, &name);
      break;
  }
  require(name != 0, "the GL driver refused to create an object");
  object.name_ = name;
  // Counted only once the name is known to be valid, and before the runtime pointer is moved away
  // on the next line.
  ++runtime->count(kind);
  object.runtime_ = std::move(runtime);
  return object;
}

// Releases the object held so far, then takes over the other's. The source is left with name 0, so
// a later reset of it does nothing. Without the self test, an object assigned to itself would be
// deleted.
GlObject& GlObject::operator=(GlObject&& other) noexcept {
  if (this != &other) {
    reset();
    runtime_ = std::move(other.runtime_);
    kind_ = other.kind_;
    name_ = std::exchange(other.name_, 0);
  }
  return *this;
}

// Does nothing on an empty or moved-from object, so it can be called repeatedly. A live object has
// to be released on the GL thread, which also binds whoever drops the last owner of it.
void GlObject::reset() {
  if (name_ == 0 || runtime_ == nullptr) return;
  runtime_->require_thread();
  switch (kind_) {
    case GlKind::Buffer:
      glDeleteBuffers(1, &name_);
      break;
    case GlKind::Texture:
      glDeleteTextures(1, &name_);
      break;
    case GlKind::Sampler:
      glDeleteSamplers(1, &name_);
      break;
    case GlKind::Shader:
      glDeleteShader(name_);
      break;
    case GlKind::Program:
      glDeleteProgram(name_);
      break;
    case GlKind::VertexArray:
      glDeleteVertexArrays(1, &name_);
      break;
    case GlKind::Framebuffer:
      glDeleteFramebuffers(1, &name_);
      break;
  }
  // The runtime pointer goes last: it may be the final reference, and dropping it would destroy
  // the counters and the context that the lines above still need.
  --runtime_->count(kind_);
  name_ = 0;
  runtime_.reset();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Formats
// ---------------------------------------------------------------------------------------------

GlFormat gl_format(TextureFormat format) {
  // The three values are the storage format, the channel order of pixels in memory and the type of
  // each channel.
  switch (format) {
    case TextureFormat::R8Unorm:
      return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case TextureFormat::Rgba8Unorm:
      return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case TextureFormat::Rgba8UnormSrgb:
      return {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case TextureFormat::Bgra8Unorm:
      // Desktop GL has no BGRA storage format, so the texture is stored as RGBA8 and the channels
      // are reordered while pixels are transferred.
      return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    case TextureFormat::Bgra8UnormSrgb:
      return {GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE};
  }
  return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

}  // namespace detail
}  // namespace kavra::gpu
