// Command recording (CommandEncoder, RenderPass) and the executor that runs a command list at
// submit time.
#include <array>
#include <cmath>
#include <string>

#include "gpu/gl_internal.hpp"

namespace kavra::gpu {

using detail::require;

// ---------------------------------------------------------------------------------------------
// [SECTION] CommandBuffer and CommandEncoder
// ---------------------------------------------------------------------------------------------

CommandBuffer::CommandBuffer(std::unique_ptr<detail::CommandList> list) : list_(std::move(list)) {}
// A moved-from buffer holds a null list, because moving a unique_ptr empties its source.
CommandBuffer::CommandBuffer(CommandBuffer&&) noexcept = default;
CommandBuffer& CommandBuffer::operator=(CommandBuffer&&) noexcept = default;
CommandBuffer::~CommandBuffer() = default;
// Hands ownership of the list to the caller and leaves this buffer empty, so a second call returns
// null.
std::unique_ptr<detail::CommandList> CommandBuffer::take() { return std::move(list_); }

CommandEncoder::CommandEncoder(std::unique_ptr<detail::CommandList> list) : list_(std::move(list)) {}
// The list stays at the same heap address when the encoder moves, so the raw pointer inside an
// open RenderPass remains valid.
CommandEncoder::CommandEncoder(CommandEncoder&&) noexcept = default;
CommandEncoder& CommandEncoder::operator=(CommandEncoder&&) noexcept = default;
// Destroying the encoder frees a list that was not finished. A RenderPass still open writes its
// end command into that list, so the pass must end or be destroyed first.
CommandEncoder::~CommandEncoder() = default;

// Validates the descriptor, records a BeginPass and lends the list to the returned pass as a raw
// pointer. No GL call is made here; the clear or load takes place when the executor reaches the
// command.
RenderPass CommandEncoder::begin_render_pass(const RenderPassDescriptor& descriptor) {
  require(list_ != nullptr, "begin_render_pass on a finished encoder");
  // pass_open is set below and cleared by RenderPass::end, so passes of one encoder cannot nest.
  require(!list_->pass_open, "begin_render_pass while another pass of the encoder is open");
  const std::string where = "render pass '" + descriptor.label + "'";
  require(descriptor.color_attachments.size() == 1, where + " needs exactly one colour attachment");
  const auto& attachment = descriptor.color_attachments.front();
  require(static_cast<bool>(attachment.view), where + " has no attachment view");
  const auto& texture = *attachment.view.impl();
  require(texture.desc.usage.contains(TextureUsage::RenderAttachment),
          where + ": texture '" + texture.desc.label + "' lacks RenderAttachment usage");
  // The executor renders to the view's base level alone, so a view of several levels would be
  // ambiguous.
  require(attachment.view.mip_level_count() == 1, where + ": an attachment view must have one mip level");
  list_->commands.emplace_back(detail::cmd::BeginPass{descriptor.label, attachment.view, attachment.ops.load});
  list_->pass_open = true;
  // The size goes along so that set_scissor_rect can check its rectangle while recording.
  return RenderPass(list_.get(), attachment.view.size());
}

// Checks everything known at recording time and queues the copy. The buffer receives its bytes
// when the list is executed, and whether it is mapped is checked there, since that can change in
// between.
void CommandEncoder::copy_texture_to_buffer(const ImageCopyTexture& source, const ImageCopyBuffer& destination,
                                            Extent3d size) {
  require(list_ != nullptr, "copy_texture_to_buffer on a finished encoder");
  require(!list_->pass_open, "copy_texture_to_buffer while a render pass is open");
  require(static_cast<bool>(source.texture) && static_cast<bool>(destination.buffer),
          "copy_texture_to_buffer with an empty handle");
  const auto& texture = *source.texture.impl();
  const auto& buffer = *destination.buffer.impl();
  const std::string where = "copy from '" + texture.desc.label + "' to '" + buffer.label + "'";
  require(texture.desc.usage.contains(TextureUsage::CopySrc), where + ": the texture lacks CopySrc usage");
  require(buffer.usage.contains(BufferUsage::CopyDst), where + ": the buffer lacks CopyDst usage");
  require(source.mip_level < texture.desc.mip_level_count, where + ": no such mip level");
  const Extent3d level = texture.level_size(source.mip_level);
  require(size.depth_or_array_layers == 1 && source.origin.z < texture.desc.size.depth_or_array_layers,
          where + ": copies read one layer of the texture");
  // Comparing the size with what is left after the origin avoids a sum that could wrap around. On
  // a level 256 wide, origin 200 with width 56 passes and width 57 fails; an empty region right at
  // the edge is allowed.
  require(source.origin.x <= level.width && size.width <= level.width - source.origin.x &&
              source.origin.y <= level.height && size.height <= level.height - source.origin.y,
          where + ": the region lies outside the texture");
  const std::uint64_t row_bytes = std::uint64_t{size.width} * block_size(texture.desc.format);
  // Only a copy of at most one row may leave bytes_per_row out; a value that is given is checked
  // even then. A row of 100 texels at 4 bytes takes 400 bytes, so the smallest valid pitch is 512.
  if (size.height > 1 || destination.layout.bytes_per_row) {
    require(destination.layout.bytes_per_row.has_value() &&
                *destination.layout.bytes_per_row % copy_bytes_per_row_alignment == 0 &&
                *destination.layout.bytes_per_row >= row_bytes,
            where + ": bytes_per_row must be a multiple of 256 and hold a whole row");
  }
  // Without a given pitch there is at most one row, so the row's own length serves.
  const std::uint64_t pitch = destination.layout.bytes_per_row.value_or(static_cast<std::uint32_t>(row_bytes));
  // An empty copy needs no room, and a height of 0 would make height - 1 wrap around.
  if (size.width != 0 && size.height != 0) {
    // The last row counts without its padding. Three rows of 400 bytes at pitch 512 and offset 0
    // need 512 * 2 + 400 = 1424 bytes, not 1536.
    const std::uint64_t needed = destination.layout.offset + pitch * (size.height - 1) + row_bytes;
    require(needed <= buffer.size, where + ": the buffer holds " + std::to_string(buffer.size) + " bytes, " +
                                       std::to_string(needed) + " are needed");
  }
  list_->commands.emplace_back(detail::cmd::CopyTextureToBuffer{source, destination, size});
}

// Moving the list out leaves list_ null, which is how the first check of each recording method
// recognises a finished encoder.
CommandBuffer CommandEncoder::finish() {
  require(list_ != nullptr, "finish on a finished encoder");
  require(!list_->pass_open, "finish while a render pass is open: end the pass first");
  return CommandBuffer(std::move(list_));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] RenderPass
// ---------------------------------------------------------------------------------------------

RenderPass::RenderPass(detail::CommandList* list, Extent3d target_size) : list_(list), target_size_(target_size) {}

// The source loses its list pointer, so its destructor records nothing and the pass gets a single
// EndPass, from the new owner.
RenderPass::RenderPass(RenderPass&& other) noexcept
    : list_(std::exchange(other.list_, nullptr)),
      target_size_(other.target_size_),
      has_pipeline_(other.has_pipeline_) {}

// Letting the pass go out of scope is enough to close it and make the encoder usable again.
RenderPass::~RenderPass() { end(); }

// May be called repeatedly: the first call records EndPass and reopens the encoder, later ones
// return at once. The null list_ also makes the checks of the other recording methods fail
// afterwards.
void RenderPass::end() {
  if (list_ == nullptr) return;
  list_->commands.emplace_back(detail::cmd::EndPass{});
  list_->pass_open = false;
  list_ = nullptr;
}

// The command shares ownership of the pipeline, so the caller's handle may go away before the list
// is executed. has_pipeline_ belongs to this pass, and the executor forgets its pipeline at
// BeginPass too, so a pass cannot inherit one from the pass before.
void RenderPass::set_pipeline(const RenderPipeline& pipeline) {
  require(list_ != nullptr, "set_pipeline on an ended render pass");
  require(static_cast<bool>(pipeline), "set_pipeline with an empty pipeline handle");
  list_->commands.emplace_back(detail::cmd::SetPipeline{pipeline.impl()});
  has_pipeline_ = true;
}

void RenderPass::set_bind_group(std::uint32_t index, const BindGroup& group) {
  require(list_ != nullptr, "set_bind_group on an ended render pass");
  require(static_cast<bool>(group), "set_bind_group with an empty bind group handle");
  require(index < max_bind_groups, "set_bind_group: group index " + std::to_string(index) + " is too high");
  list_->commands.emplace_back(detail::cmd::SetBindGroup{index, group.impl()});
}

void RenderPass::set_vertex_buffer(std::uint32_t slot, const BufferSlice& slice) {
  require(list_ != nullptr, "set_vertex_buffer on an ended render pass");
  require(slice.buffer != nullptr && slice.buffer->usage.contains(BufferUsage::Vertex),
          "set_vertex_buffer: the buffer lacks Vertex usage");
  // The limit matches the executor's arrays of 8 slots, which are indexed without a further check;
  // change them together.
  require(slot < 8, "set_vertex_buffer: slot " + std::to_string(slot) + " is too high");
  list_->commands.emplace_back(detail::cmd::SetVertexBuffer{slot, slice});
}

void RenderPass::set_index_buffer(const BufferSlice& slice, IndexFormat format) {
  require(list_ != nullptr, "set_index_buffer on an ended render pass");
  require(slice.buffer != nullptr && slice.buffer->usage.contains(BufferUsage::Index),
          "set_index_buffer: the buffer lacks Index usage");
  list_->commands.emplace_back(detail::cmd::SetIndexBuffer{slice, format});
}

// A NaN size or depth fails these comparisons and is rejected as well. The position is not
// limited: unlike the scissor rectangle, a viewport may reach past the attachment.
void RenderPass::set_viewport(float x, float y, float width, float height, float min_depth, float max_depth) {
  require(list_ != nullptr, "set_viewport on an ended render pass");
  require(width >= 0.0f && height >= 0.0f && min_depth >= 0.0f && max_depth <= 1.0f && min_depth <= max_depth,
          "set_viewport: negative size or depth range outside 0..1");
  list_->commands.emplace_back(detail::cmd::SetViewport{x, y, width, height, min_depth, max_depth});
}

void RenderPass::set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
  require(list_ != nullptr, "set_scissor_rect on an ended render pass");
  // Written with subtractions for the same reason as the copy region: on a target 800 wide, x 700
  // with width 100 passes and width 101 fails, and no sum can wrap.
  require(x <= target_size_.width && width <= target_size_.width - x && y <= target_size_.height &&
              height <= target_size_.height - y,
          "set_scissor_rect: the rectangle (" + std::to_string(x) + ", " + std::to_string(y) + ", " +
              std::to_string(width) + " × " + std::to_string(height) + ") leaves the attachment");
  list_->commands.emplace_back(detail::cmd::SetScissor{x, y, width, height});
}

void RenderPass::draw(Range vertices, Range instances) {
  require(list_ != nullptr, "draw on an ended render pass");
  // This check is what lets the executor dereference its current pipeline in a draw without
  // testing it.
  require(has_pipeline_, "draw before set_pipeline");
  list_->commands.emplace_back(detail::cmd::Draw{vertices, instances});
}

// The presence and size of the index buffer are checked at execution, where the bound slice is
// known. GL adds base_vertex to an index after reading it from the buffer.
void RenderPass::draw_indexed(Range indices, std::int32_t base_vertex, Range instances) {
  require(list_ != nullptr, "draw_indexed on an ended render pass");
  require(has_pipeline_, "draw_indexed before set_pipeline");
  list_->commands.emplace_back(detail::cmd::DrawIndexed{indices, base_vertex, instances});
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Executor
// ---------------------------------------------------------------------------------------------

namespace detail {
namespace {

GLenum gl_blend_factor(BlendFactor factor) {
  switch (factor) {
    case BlendFactor::Zero:
      return GL_ZERO;
    case BlendFactor::One:
      return GL_ONE;
    case BlendFactor::Src:
      return GL_SRC_COLOR;
    case BlendFactor::OneMinusSrc:
      return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha:
      return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::Dst:
      return GL_DST_COLOR;
    case BlendFactor::OneMinusDst:
      return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::DstAlpha:
      return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
  }
  // Reached only by a value outside the enumerators. Leaving out a default case lets the compiler
  // warn when a new factor has no mapping.
  return GL_ONE;
}

// With Min and Max, GL ignores the blend factors set beside them.
GLenum gl_blend_operation(BlendOperation operation) {
  switch (operation) {
    case BlendOperation::Add:
      return GL_FUNC_ADD;
    case BlendOperation::Subtract:
      return GL_FUNC_SUBTRACT;
    case BlendOperation::ReverseSubtract:
      return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOperation::Min:
      return GL_MIN;
    case BlendOperation::Max:
      return GL_MAX;
  }
  return GL_FUNC_ADD;
}

// How one attribute is handed to GL. The integer flag picks glVertexAttribIPointer, which has no
// normalized argument, so normalized matters only when the flag is false.
struct VertexAttribFormat {
  GLint components;
  GLenum type;
  GLboolean normalized;
  bool integer;
};

// Unorm8x4 maps bytes 0..255 to 0.0..1.0 in the shader, so 255 arrives as 1.0. Uint32 must keep
// its integer form, because the ordinary pointer call would convert it to float.
VertexAttribFormat gl_vertex_format(VertexFormat format) {
  switch (format) {
    case VertexFormat::Float32:
      return {1, GL_FLOAT, GL_FALSE, false};
    case VertexFormat::Float32x2:
      return {2, GL_FLOAT, GL_FALSE, false};
    case VertexFormat::Float32x3:
      return {3, GL_FLOAT, GL_FALSE, false};
    case VertexFormat::Float32x4:
      return {4, GL_FLOAT, GL_FALSE, false};
    case VertexFormat::Uint32:
      return {1, GL_UNSIGNED_INT, GL_FALSE, true};
    case VertexFormat::Unorm8x4:
      return {4, GL_UNSIGNED_BYTE, GL_TRUE, false};
  }
  return {1, GL_FLOAT, GL_FALSE, false};
}

// Halves round away from zero: 2.5 becomes 3 and -0.5 becomes -1.
GLint rounded(float value) { return static_cast<GLint>(std::lround(value)); }

// Visitor with one overload for each command type, run in recorded order. Pipelines, bind groups,
// viewports and scissors go to GL at once, while vertex and index buffers are only remembered and
// bound by the next draw. One instance serves a whole list, so its fields carry state from command
// to command.
class Executor {
 public:
  explicit Executor(Runtime& runtime) : runtime_(runtime) {}

  void operator()(cmd::BeginPass& c) {
    auto& texture = *c.view.impl();
    target_ = texture.level_size(c.view.base_mip_level());
    // debug_group_ records that a group was pushed, so that EndPass pops exactly when there is
    // something to pop.
    if (runtime_.khr_debug && !c.label.empty()) {
      glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, static_cast<GLsizei>(c.label.size()), c.label.c_str());
      debug_group_ = true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, texture.framebuffer(c.view.base_mip_level()));
    // Shader output to an sRGB attachment is encoded, as WebGPU does.
    if (is_srgb(texture.desc.format)) {
      glEnable(GL_FRAMEBUFFER_SRGB);
    } else {
      glDisable(GL_FRAMEBUFFER_SRGB);
    }
    glViewport(0, 0, static_cast<GLsizei>(target_.width), static_cast<GLsizei>(target_.height));
    glDepthRange(0.0, 1.0);
    // The test stays on for the whole pass, so SetScissor only has to change the rectangle. It
    // starts as the full target because glClear obeys the scissor and would otherwise clear just a
    // part.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, static_cast<GLsizei>(target_.width), static_cast<GLsizei>(target_.height));
    if (c.load.kind == LoadOpKind::Clear) {
      const Color& color = c.load.clear_value;
      // glClear also obeys the colour mask, and an earlier pipeline may have left channels
      // switched off.
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glClearColor(static_cast<float>(color.r), static_cast<float>(color.g), static_cast<float>(color.b),
                   static_cast<float>(color.a));
      glClear(GL_COLOR_BUFFER_BIT);
    }
    // Nothing bound in an earlier pass may leak into this one. applied_ needs no reset here,
    // because SetPipeline clears it before any draw can use it.
    pipeline_.reset();
    index_ = {};
    for (auto& slot : vertex_) slot = {};
  }

  void operator()(cmd::EndPass&) {
    pipeline_.reset();
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    if (debug_group_) {
      glPopDebugGroup();
      debug_group_ = false;
    }
  }

  // GL state persists between pipelines, so each setting is written in both directions: blending
  // and culling are switched off explicitly when the pipeline does not use them.
  void operator()(cmd::SetPipeline& c) {
    pipeline_ = c.pipeline;
    const auto& p = *pipeline_;
    glUseProgram(p.program->name());
    glBindVertexArray(p.vertex_array.name());
    // Attribute pointers live in the vertex array object, and another one has just been bound.
    // Emptying the cache forces the next draw to set them again; otherwise it could skip a slot on
    // the strength of the previous pipeline's pointers.
    applied_.fill({});
    if (p.target.blend) {
      const BlendState& blend = *p.target.blend;
      glEnable(GL_BLEND);
      glBlendFuncSeparate(gl_blend_factor(blend.color.src_factor), gl_blend_factor(blend.color.dst_factor),
                          gl_blend_factor(blend.alpha.src_factor), gl_blend_factor(blend.alpha.dst_factor));
      glBlendEquationSeparate(gl_blend_operation(blend.color.operation), gl_blend_operation(blend.alpha.operation));
    } else {
      glDisable(GL_BLEND);
    }
    const ColorWrites mask = p.target.write_mask;
    glColorMask(mask.contains(ColorWrite::Red), mask.contains(ColorWrite::Green), mask.contains(ColorWrite::Blue),
                mask.contains(ColorWrite::Alpha));
    // The y flip of the vertex stage mirrors the winding, so GL's front face is the other one.
    glFrontFace(p.primitive.front_face == FrontFace::Ccw ? GL_CW : GL_CCW);
    if (p.primitive.cull_mode == CullMode::None) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(p.primitive.cull_mode == CullMode::Front ? GL_FRONT : GL_BACK);
    }
    glPolygonMode(GL_FRONT_AND_BACK, p.primitive.polygon_mode == PolygonMode::Fill ? GL_FILL : GL_LINE);
  }

  void operator()(cmd::SetBindGroup& c) {
    for (auto& resource : c.group->resources) {
      // One number serves uniform buffers and textures alike, as GL counts uniform binding points
      // and texture units separately.
      const GLuint unit = binding_unit(c.index, resource.unit);
      switch (resource.type) {
        case BindingType::UniformBuffer:
          glBindBufferRange(GL_UNIFORM_BUFFER, unit, resource.buffer->gl.name(), static_cast<GLintptr>(resource.offset),
                            static_cast<GLsizeiptr>(resource.size));
          break;
        case BindingType::Texture: {
          auto& texture = *resource.view.impl();
          // Selects the unit first, because glBindTexture and the glTexParameteri calls below act
          // on the active one.
          glActiveTexture(GL_TEXTURE0 + unit);
          const GLenum target = texture.target();
          glBindTexture(target, texture.gl.name());
          // A view narrows the levels that sampling sees.
          const std::uint32_t base = resource.view.base_mip_level();
          // GL's maximum level is inclusive: a view of 3 levels from level 2 gives 2 + 3 - 1 = 4.
          const std::uint32_t max = base + resource.view.mip_level_count() - 1;
          // The level range is state of the texture object, not of the unit. The copy kept in the
          // texture saves repeated calls, so code that changes the range must update it too.
          if (texture.gl_base_level != base) {
            glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, static_cast<GLint>(base));
            texture.gl_base_level = base;
          }
          if (texture.gl_max_level != max) {
            glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(max));
            texture.gl_max_level = max;
          }
          // Sampler 0 removes one left on the unit by an earlier group, and the texture's own
          // parameters apply again.
          glBindSampler(unit, resource.sampler != nullptr ? resource.sampler->gl.name() : 0);
          break;
        }
        case BindingType::Sampler:
          break;  // applied with the textures that name it
      }
    }
  }

  // Attribute pointers depend on the pipeline's layout and on the first instance, which are known
  // only at the draw, so the slice is just stored.
  void operator()(cmd::SetVertexBuffer& c) { vertex_[c.slot] = c.slice; }
  // The element buffer binding belongs to the vertex array object, which SetPipeline replaces, so
  // binding waits for the draw.
  void operator()(cmd::SetIndexBuffer& c) {
    index_ = c.slice;
    index_format_ = c.format;
  }

  void operator()(cmd::SetViewport& c) {
    glViewport(rounded(c.x), rounded(c.y), rounded(c.width), rounded(c.height));
    glDepthRange(c.min_depth, c.max_depth);
  }

  void operator()(cmd::SetScissor& c) {
    glScissor(static_cast<GLint>(c.x), static_cast<GLint>(c.y), static_cast<GLsizei>(c.width),
              static_cast<GLsizei>(c.height));
  }

  void operator()(cmd::Draw& c) {
    // An empty draw returns before the buffer checks, so it needs no vertex buffers and is not
    // counted in draw_calls.
    if (c.vertices.count() == 0 || c.instances.count() == 0) return;
    bind_vertex_buffers(c.instances.start);
    ++runtime_.draw_calls;
    glDrawArraysInstanced(pipeline_->mode, static_cast<GLint>(c.vertices.start),
                          static_cast<GLsizei>(c.vertices.count()), static_cast<GLsizei>(c.instances.count()));
  }

  void operator()(cmd::DrawIndexed& c) {
    if (c.indices.count() == 0 || c.instances.count() == 0) return;
    require(index_.buffer != nullptr, "draw_indexed without an index buffer");
    const std::uint64_t index_size = index_format_ == IndexFormat::Uint16 ? 2 : 4;
    // The bound is relative to the slice, and the product is taken in 64 bits so it cannot wrap.
    // Uint16 indices from 6 to 12 need a slice of at least 12 * 2 = 24 bytes, and reading starts
    // 12 bytes into it.
    require(std::uint64_t{c.indices.end} * index_size <= index_.size,
            "draw_indexed reads indices past the end of the index buffer");
    bind_vertex_buffers(c.instances.start);
    // Must follow SetPipeline's vertex array binding, since the bound vertex array records this
    // buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_.buffer->gl.name());
    ++runtime_.draw_calls;
    // With an element buffer bound, GL takes the pointer argument as a byte offset into that
    // buffer.
    const auto offset = static_cast<std::uintptr_t>(index_.offset + c.indices.start * index_size);
    glDrawElementsInstancedBaseVertex(pipeline_->mode, static_cast<GLsizei>(c.indices.count()),
                                      index_format_ == IndexFormat::Uint16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                      reinterpret_cast<const void*>(offset), static_cast<GLsizei>(c.instances.count()),
                                      c.base_vertex);
  }

  void operator()(cmd::CopyTextureToBuffer& c) {
    auto& texture = *c.source.texture.impl();
    auto& buffer = *c.destination.buffer.impl();
    // Checked now rather than while recording, because the buffer may have been mapped since.
    require(buffer.map_state == MapState::Unmapped, "copy into buffer '" + buffer.label + "' while it is mapped");
    if (c.size.width == 0 || c.size.height == 0) return;
    const std::uint32_t texel = block_size(texture.desc.format);
    const std::uint64_t pitch = c.destination.layout.bytes_per_row.value_or(c.size.width * texel);
    const GlFormat format = gl_format(texture.desc.format);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, texture.framebuffer(c.source.mip_level, c.source.origin.z));
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer.gl.name());
    // GL counts the row length in pixels, not bytes: a pitch of 512 with 4-byte texels becomes
    // 128, even if only 100 texels of each row are copied.
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / texel));
    // With a pixel pack buffer bound, the last argument is an offset into that buffer and not an
    // address in memory.
    glReadPixels(static_cast<GLint>(c.source.origin.x), static_cast<GLint>(c.source.origin.y),
                 static_cast<GLsizei>(c.size.width), static_cast<GLsizei>(c.size.height), format.format, format.type,
                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(c.destination.layout.offset)));
    // Pack state is global to the context, so it returns to 0, GL's default, where rows are as
    // long as the region read.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  }

 private:
  // The buffer and start offset that a slot's attribute pointers currently use in the bound vertex
  // array. The defaults, a null buffer and an offset of all ones, match no slice that passed the
  // checks.
  struct Applied {
    const BufferImpl* buffer = nullptr;
    std::uint64_t offset = ~std::uint64_t{0};
  };

  // Points every attribute at its buffer. GL 3.3 has no base instance, so instance-step
  // attributes start first_instance records further in.
  void bind_vertex_buffers(std::uint32_t first_instance) {
    const auto& p = *pipeline_;
    for (std::size_t slot = 0; slot < p.buffers.size(); ++slot) {
      const auto& layout = p.buffers[slot];
      // A slot without attributes reads nothing, so it may stay without a buffer.
      if (layout.attributes.empty()) continue;
      const BufferSlice& slice = vertex_[slot];
      require(slice.buffer != nullptr,
              "pipeline '" + p.label + "' draws without a vertex buffer in slot " + std::to_string(slot));
      // A slice at offset 256 with stride 32 and first instance 3 starts at 256 + 3 * 32 = 352.
      // Slots stepped per vertex ignore the first instance.
      const std::uint64_t base =
          slice.offset + (layout.step_mode == VertexStepMode::Instance ? first_instance * layout.array_stride : 0);
      Applied& applied = applied_[slot];
      // Consecutive draws with the same buffers skip the pointer calls; a new first instance
      // changes the base of instance-step slots only.
      if (applied.buffer == slice.buffer.get() && applied.offset == base) continue;
      applied = {slice.buffer.get(), base};
      // The pointer calls below capture whichever buffer is bound to GL_ARRAY_BUFFER, so this must
      // come before them.
      glBindBuffer(GL_ARRAY_BUFFER, slice.buffer->gl.name());
      for (const auto& attribute : layout.attributes) {
        const VertexAttribFormat f = gl_vertex_format(attribute.format);
        const void* pointer = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(base + attribute.offset));
        if (f.integer) {
          glVertexAttribIPointer(attribute.shader_location, f.components, f.type,
                                 static_cast<GLsizei>(layout.array_stride), pointer);
        } else {
          glVertexAttribPointer(attribute.shader_location, f.components, f.type, f.normalized,
                                static_cast<GLsizei>(layout.array_stride), pointer);
        }
      }
    }
    // The attributes keep their captured buffers, so unbinding here does not disturb the draw that
    // follows.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }

  Runtime& runtime_;
  Extent3d target_;
  bool debug_group_ = false;
  // Shares ownership, so the pipeline stays alive while it is current. Null between passes and
  // until a pass sets one.
  std::shared_ptr<RenderPipelineImpl> pipeline_;
  // Indexed by slot, like applied_: this is what the commands asked for, applied_ is what GL has
  // been told.
  std::array<BufferSlice, 8> vertex_{};
  std::array<Applied, 8> applied_{};
  BufferSlice index_;
  IndexFormat index_format_ = IndexFormat::Uint16;
};

}  // namespace

// Runs the whole list on one Executor. std::visit receives it as an lvalue, so the state set by
// one command is there for the next. Program and vertex array are unbound at the end so that later
// GL calls cannot alter them by accident.
void execute(Runtime& runtime, CommandList& list) {
  Executor executor(runtime);
  for (auto& command : list.commands) std::visit(executor, command);
  glUseProgram(0);
  glBindVertexArray(0);
}

}  // namespace detail
}  // namespace kavra::gpu
