/*
 * Turns ImGui's draw data into GPU draws through two pipelines, one for plain textures and one for
 * a layer of an array texture. The constructor builds the layouts, pipelines and samplers and then
 * uploads the fonts. Registered textures live in a table keyed by number, and ImGui's commands
 * carry that number back. For a frame, prepare packs all draw lists into one vertex and one index
 * buffer and writes the projection; render then walks the same lists in the same order, looks up
 * each texture and draws. The two must get the same draw data, because render recomputes the
 * offsets that prepare used.
 */
#include "ui/imgui_renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "core/fatal.hpp"
#include "gpu/binding_entries.hpp"

namespace kavra::ui {
namespace {

// Two floats of position, two of texture coordinates and four colour bytes make 8 + 8 + 4 = 20
// bytes. The pipeline takes its offsets from the struct but fixes the formats, so an ImDrawVert
// with other field types would be misread.
static_assert(sizeof(ImDrawVert) == 20, "the vertex layout below expects ImGui's default ImDrawVert");
static_assert(sizeof(ImDrawIdx) == 2 || sizeof(ImDrawIdx) == 4);

constexpr gpu::IndexFormat kIndexFormat = sizeof(ImDrawIdx) == 2 ? gpu::IndexFormat::Uint16 : gpu::IndexFormat::Uint32;

// pos in display coordinates → clip space through scale and offset; colours and texels are both
// premultiplied, so their product is too.
constexpr const char* kShader = R"(
layout(std140) uniform Projection { vec4 scale_offset; };
uniform sampler2D ui_texture;
KAVRA_VARYING vec2 v_uv;
KAVRA_VARYING vec4 v_color;
#ifdef KAVRA_VERTEX_STAGE
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
void vs_main() {
  gl_Position = vec4(position * scale_offset.xy + scale_offset.zw, 0.0, 1.0);
  v_uv = uv;
  v_color = color;
}
#endif
#ifdef KAVRA_FRAGMENT_STAGE
layout(location = 0) out vec4 out_color;
void fs_main() { out_color = v_color * texture(ui_texture, v_uv); }
#endif
)";

// The same for one layer of an array texture (atlas pages): the layer comes with the texture's
// bind group.
constexpr const char* kLayerShader = R"(
layout(std140) uniform Projection { vec4 scale_offset; };
layout(std140) uniform UiLayer { vec4 layer; } ui_layer;
uniform sampler2DArray ui_texture_array;
KAVRA_VARYING vec2 v_uv;
KAVRA_VARYING vec4 v_color;
#ifdef KAVRA_VERTEX_STAGE
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
void vs_main() {
  gl_Position = vec4(position * scale_offset.xy + scale_offset.zw, 0.0, 1.0);
  v_uv = uv;
  v_color = color;
}
#endif
#ifdef KAVRA_FRAGMENT_STAGE
layout(location = 0) out vec4 out_color;
void fs_main() { out_color = v_color * texture(ui_texture_array, vec3(v_uv, ui_layer.layer.x)); }
#endif
)";

// Doubles from 4096 until the request fits, so a slowly growing interface does not reallocate
// every frame: 5000 bytes give 8192, and 4096 or less give 4096. The result is a multiple of four,
// as padded sizes are.
std::uint64_t grown_size(std::uint64_t needed) {
  std::uint64_t size = 4096;
  while (size < needed) size *= 2;
  return size;
}

// Rounds a byte count up to the 4-byte multiple that buffer writes take.
std::uint64_t padded(std::uint64_t bytes) { return (bytes + 3) & ~std::uint64_t{3}; }

}  // namespace

// Needs a current ImGui context, since it sets the backend fields and reads the font atlas. The
// font upload has to stay last: it registers a texture and so uses the layouts and the linear
// sampler made before it.
ImguiRenderer::ImguiRenderer(gpu::Device device, gpu::Queue queue, gpu::TextureFormat target_format)
    : device_(std::move(device)), queue_(std::move(queue)) {
  projection_layout_ = device_.create_bind_group_layout({
      "kavra-ui projection bind group layout",
      {gpu::uniform_entry(0, gpu::ShaderStage::Vertex, "Projection")},
  });
  texture_layout_ = device_.create_bind_group_layout({
      "kavra-ui texture bind group layout",
      {
          gpu::texture_entry(0, gpu::ShaderStage::Fragment, "ui_texture", 1),
          gpu::sampler_entry(1, gpu::ShaderStage::Fragment),
      },
  });
  // Bindings 0 and 1 match the plain texture layout; binding 2 adds the layer number. A group made
  // for one layout does not fit the other pipeline, which is why each registered texture remembers
  // its kind.
  layer_layout_ = device_.create_bind_group_layout({
      "kavra-ui layer texture bind group layout",
      {
          gpu::texture_entry(0, gpu::ShaderStage::Fragment, "ui_texture_array", 1),
          gpu::sampler_entry(1, gpu::ShaderStage::Fragment),
          gpu::uniform_entry(2, gpu::ShaderStage::Fragment, "UiLayer"),
      },
  });
  // Sixteen bytes are the one vec4 of the Projection block: scale in xy, offset in zw. The buffer
  // has no contents until prepare writes them.
  projection_buffer_ =
      device_.create_buffer({"kavra-ui projection", 16, gpu::BufferUsage::Uniform | gpu::BufferUsage::CopyDst});
  projection_group_ = device_.create_bind_group(
      {"kavra-ui projection bind group", projection_layout_, {{0, projection_buffer_.as_entire_binding()}}});

  // Both pipelines share everything but the shader and the group 1 layout: projection in group 0,
  // the same vertex layout and premultiplied blending. Vertices and projection therefore serve
  // either one unchanged. The attribute numbers 0, 1 and 2 must match the locations in both shader
  // sources.
  const auto make_pipeline = [&](const char* label, const char* source, const gpu::BindGroupLayout& texture_layout) {
    const auto module = device_.create_shader_module({label, source});
    return device_.create_render_pipeline(gpu::RenderPipelineDescriptor{
        .label = label,
        .layout = device_.create_pipeline_layout({label, {projection_layout_, texture_layout}}),
        .vertex = {module,
                   "vs_main",
                   {gpu::VertexBufferLayout{sizeof(ImDrawVert),
                                            gpu::VertexStepMode::Vertex,
                                            {{gpu::VertexFormat::Float32x2, offsetof(ImDrawVert, pos), 0},
                                             {gpu::VertexFormat::Float32x2, offsetof(ImDrawVert, uv), 1},
                                             {gpu::VertexFormat::Unorm8x4, offsetof(ImDrawVert, col), 2}}}}},
        .primitive = {},
        .multisample = {},
        .fragment =
            gpu::FragmentState{module,
                               "fs_main",
                               {gpu::ColorTargetState{target_format, gpu::BlendState::premultiplied_alpha_blending(),
                                                      gpu::color_writes_all}}},
    });
  };
  pipeline_ = make_pipeline("kavra-ui pipeline", kShader, texture_layout_);
  layer_pipeline_ = make_pipeline("kavra-ui layer pipeline", kLayerShader, layer_layout_);

  nearest_ = device_.create_sampler({.label = "kavra-ui sampler (nearest)"});
  linear_ = device_.create_sampler({
      .label = "kavra-ui sampler (linear)",
      .mag_filter = gpu::FilterMode::Linear,
      .min_filter = gpu::FilterMode::Linear,
      .mipmap_filter = gpu::FilterMode::Linear,
  });

  ImGuiIO& io = ImGui::GetIO();
  io.BackendRendererName = "kavra_gpu";
  // Draw commands may start at a vertex offset: meshes larger than 64k vertices with 16-bit indices.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  upload_fonts();
}

ImTextureID ImguiRenderer::add_texture(const gpu::TextureView& view, const gpu::Sampler& sampler, const char* label) {
  // Ids start at 1 and are not reused after a texture is freed. Zero can therefore mean "none" in
  // font_id_ and in render, and a stale id finds no entry instead of somebody else's texture.
  const std::uintptr_t id = next_id_++;
  if (view.is_array()) {
    // The shader reads the layer from x, and the other three floats fill the vec4 that the block
    // declares. A view that starts at layer 3 stores {3, 0, 0, 0}. The layer is fixed at
    // registration, so drawing another layer takes another view and another id.
    const std::array<float, 4> layer = {static_cast<float>(view.base_array_layer()), 0.0f, 0.0f, 0.0f};
    const gpu::Buffer buffer =
        device_.create_buffer_init({"kavra-ui texture layer", gpu::bytes_of(layer), gpu::BufferUsage::Uniform});
    textures_[id] = {
        device_.create_bind_group({label, layer_layout_, {{0, view}, {1, sampler}, {2, buffer.as_entire_binding()}}}),
        true};
  } else {
    textures_[id] = {device_.create_bind_group({label, texture_layout_, {{0, view}, {1, sampler}}}), false};
  }
  return reinterpret_cast<ImTextureID>(id);
}

// Uses one of the two shared samplers; a filter other than Nearest gets the linear one.
ImTextureID ImguiRenderer::register_native_texture(const gpu::TextureView& view, gpu::FilterMode filter) {
  return add_texture(view, filter == gpu::FilterMode::Nearest ? nearest_ : linear_, "kavra-ui texture bind group");
}

ImTextureID ImguiRenderer::register_native_texture_with_sampler(const gpu::TextureView& view,
                                                                const gpu::SamplerDescriptor& sampler) {
  return add_texture(view, device_.create_sampler(sampler), "kavra-ui texture bind group");
}

// Freeing an id that is not registered does nothing.
void ImguiRenderer::free_texture(ImTextureID id) { textures_.erase(key(id)); }

void ImguiRenderer::upload_fonts() {
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  // The pixels belong to the atlas, so the pointer must not be used after ClearTexData below.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  if (pixels == nullptr || width <= 0 || height <= 0) core::fatal("the ImGui font atlas has no pixels");
  // Premultiplied in place: the atlas's copy is freed once uploaded.
  const std::span<std::uint8_t> premultiplied(pixels, std::size_t(width) * std::size_t(height) * 4);
  // Adding 127 before the division rounds to the nearest value: 150 at alpha 100 gives 15127 / 255
  // = 59, where plain truncation gives 58. Alpha itself stays as it is. Clearing the atlas's
  // pixels afterwards also keeps a later upload from multiplying the same bytes twice.
  for (std::size_t i = 0; i < premultiplied.size(); i += 4) {
    const unsigned a = premultiplied[i + 3];
    for (std::size_t c = 0; c < 3; ++c)
      premultiplied[i + c] = static_cast<std::uint8_t>((premultiplied[i + c] * a + 127) / 255);
  }
  const auto w = static_cast<std::uint32_t>(width);
  const auto h = static_cast<std::uint32_t>(height);
  const gpu::Texture texture = device_.create_texture({
      .label = "kavra-ui font atlas",
      .size = {w, h, 1},
      .format = gpu::TextureFormat::Rgba8Unorm,
      .usage = gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding,
  });
  queue_.write_texture({.texture = texture, .mip_level = 0, .origin = {}, .aspect = gpu::TextureAspect::All},
                       premultiplied, {.offset = 0, .bytes_per_row = 4 * w, .rows_per_image = std::nullopt}, {w, h, 1});
  // The atlas's own copies of the pixels (coverage and RGBA) go once the texture holds them: with
  // the letters of every script the fonts carry they weigh more than the texture. The atlas stays
  // built; a new interface size rasterises it again.
  io.Fonts->ClearTexData();
  // A repeated upload drops the previous atlas and registers the new one under a new id. Draw data
  // built before this call still names the old id, and render skips its text, so upload before the
  // frame's interface is built.
  if (font_id_ != 0) textures_.erase(font_id_);
  font_id_ = key(add_texture(texture.create_view(), linear_, "kavra-ui font atlas bind group"));
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(font_id_));
}

void ImguiRenderer::prepare(const ImDrawData& draw_data) {
  // An empty display has nothing to show and would make the projection divide by zero.
  if (draw_data.TotalVtxCount <= 0 || draw_data.DisplaySize.x <= 0.0f || draw_data.DisplaySize.y <= 0.0f) return;
  const std::uint64_t vertex_bytes = std::uint64_t(draw_data.TotalVtxCount) * sizeof(ImDrawVert);
  const std::uint64_t index_bytes = padded(std::uint64_t(draw_data.TotalIdxCount) * sizeof(ImDrawIdx));
  // Buffers grow to the frame's high-water mark and are then reused.
  if (!vertex_buffer_ || vertex_buffer_.size() < vertex_bytes) {
    // A new buffer starts without the old contents, which costs nothing because every list is
    // written again from offset zero. Record render after this call: it binds whichever buffers
    // exist at that moment.
    vertex_buffer_ = device_.create_buffer(
        {"kavra-ui vertex buffer", grown_size(vertex_bytes), gpu::BufferUsage::Vertex | gpu::BufferUsage::CopyDst});
  }
  if (!index_buffer_ || index_buffer_.size() < index_bytes) {
    index_buffer_ = device_.create_buffer(
        {"kavra-ui index buffer", grown_size(index_bytes), gpu::BufferUsage::Index | gpu::BufferUsage::CopyDst});
  }
  std::uint64_t vertex_offset = 0;
  std::uint64_t index_offset = 0;
  // The lists are laid end to end without gaps. Indices stay relative to their own list; render
  // adds the list's place in the buffer when it draws.
  for (int n = 0; n < draw_data.CmdListsCount; ++n) {
    const ImDrawList& list = *draw_data.CmdLists[n];
    const std::span<const ImDrawVert> vertices(list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.Size));
    const std::span<const ImDrawIdx> indices(list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.Size));
    queue_.write_buffer(vertex_buffer_, vertex_offset, gpu::cast_bytes(vertices));
    queue_.write_buffer(index_buffer_, index_offset, gpu::cast_bytes(indices));
    vertex_offset += vertices.size_bytes();
    index_offset += indices.size_bytes();
  }
  // Display rectangle (DisplayPos .. DisplayPos + DisplaySize) to clip space, y down to y up.
  const float left = draw_data.DisplayPos.x;
  const float top = draw_data.DisplayPos.y;
  // For an 800 × 600 display at the origin this is {0.0025, -0.00333, -1, 1}: x = 400 lands on 0,
  // y = 0 on 1 and y = 600 on -1. With DisplayPos.x at 100 the x offset becomes -1.25, so x = 100
  // still lands on the left edge, -1.
  const std::array<float, 4> scale_offset = {
      2.0f / draw_data.DisplaySize.x,
      -2.0f / draw_data.DisplaySize.y,
      -1.0f - 2.0f * left / draw_data.DisplaySize.x,
      1.0f + 2.0f * top / draw_data.DisplaySize.y,
  };
  queue_.write_buffer(projection_buffer_, 0, gpu::bytes_of(scale_offset));
}

void ImguiRenderer::render(gpu::RenderPass& pass, const ImDrawData& draw_data) const {
  if (draw_data.TotalVtxCount <= 0 || !vertex_buffer_ || !index_buffer_) return;
  const ImVec2 scale = draw_data.FramebufferScale;
  const gpu::Extent3d target = pass.target_size();
  // The clamped size bounds the scissor rectangles only. The viewport below keeps the full scaled
  // display size, so a target smaller than the display cuts the picture off instead of squeezing
  // it.
  const float fb_width = std::min(draw_data.DisplaySize.x * scale.x, static_cast<float>(target.width));
  const float fb_height = std::min(draw_data.DisplaySize.y * scale.y, static_cast<float>(target.height));
  if (fb_width <= 0.0f || fb_height <= 0.0f) return;

  bool layered = false;
  // Sets the pipeline together with the projection and both buffers, and records which kind is
  // active. Group 1 is left to the caller, because it depends on the texture.
  auto set_pipeline = [&](bool layer) {
    pass.set_pipeline(layer ? layer_pipeline_ : pipeline_);
    pass.set_bind_group(0, projection_group_);
    pass.set_vertex_buffer(0, vertex_buffer_.slice());
    pass.set_index_buffer(index_buffer_.slice(), kIndexFormat);
    layered = layer;
  };
  auto set_state = [&] {
    pass.set_viewport(0, 0, draw_data.DisplaySize.x * scale.x, draw_data.DisplaySize.y * scale.y, 0, 1);
    set_pipeline(false);
  };
  set_state();

  std::uintptr_t bound = 0;
  std::uint32_t vertex_base = 0;
  std::uint32_t index_base = 0;
  for (int n = 0; n < draw_data.CmdListsCount; ++n) {
    const ImDrawList& list = *draw_data.CmdLists[n];
    for (const ImDrawCmd& command : list.CmdBuffer) {
      if (command.UserCallback != nullptr) {
        // This value is a marker that ImGui defines and must not be called as a function. The
        // reset selects the plain pipeline, so the remembered texture is cleared too and the next
        // command binds its group again. Other callbacks run as they are, and nothing they change
        // is restored until such a marker follows.
        if (command.UserCallback == ImDrawCallback_ResetRenderState) {
          set_state();
          bound = 0;
        } else {
          command.UserCallback(&list, &command);
        }
        continue;
      }
      // Clip rectangle in frame-buffer pixels, clamped to the target.
      const float x0 = std::max((command.ClipRect.x - draw_data.DisplayPos.x) * scale.x, 0.0f);
      const float y0 = std::max((command.ClipRect.y - draw_data.DisplayPos.y) * scale.y, 0.0f);
      const float x1 = std::min((command.ClipRect.z - draw_data.DisplayPos.x) * scale.x, fb_width);
      const float y1 = std::min((command.ClipRect.w - draw_data.DisplayPos.y) * scale.y, fb_height);
      // Since x0 and y0 are at least zero, passing this test also means x1 and y1 are positive, so
      // the unsigned conversions below are well defined.
      if (x1 <= x0 || y1 <= y0 || command.ElemCount == 0) continue;
      // The near edges round down and the far edges round up, so partly covered pixels stay
      // visible: a clip from 15.6 to 30.3 becomes 15 to 31. Rounding up cannot pass the target,
      // whose whole-number size already bounds x1 and y1.
      const auto left = static_cast<std::uint32_t>(x0);
      const auto top = static_cast<std::uint32_t>(y0);
      const auto right = static_cast<std::uint32_t>(std::ceil(x1));
      const auto bottom = static_cast<std::uint32_t>(std::ceil(y1));
      if (right <= left || bottom <= top) continue;
      const auto texture = textures_.find(key(command.GetTexID()));
      if (texture == textures_.end()) continue;  // a freed texture draws nothing
      // Neighbouring commands often share a texture, and then nothing is bound again. On a change
      // the pipeline is switched first, because the group must fit the layout of the pipeline it
      // is used with.
      if (bound != texture->first) {
        if (texture->second.layered != layered) set_pipeline(texture->second.layered);
        pass.set_bind_group(1, texture->second.group);
        bound = texture->first;
      }
      pass.set_scissor_rect(left, top, right - left, bottom - top);
      // Command offsets count within their own list. After a list of 100 vertices and 150 indices,
      // a command with IdxOffset 6, ElemCount 12 and VtxOffset 0 draws indices 156 up to 168 with
      // base vertex 100. Skipped commands need no bookkeeping for this reason.
      const std::uint32_t first = index_base + command.IdxOffset;
      pass.draw_indexed({first, first + command.ElemCount}, static_cast<std::int32_t>(vertex_base + command.VtxOffset),
                        {0, 1});
    }
    // These steps must mirror the order and sizes in which prepare wrote the lists; otherwise
    // every later list draws from the wrong place.
    vertex_base += static_cast<std::uint32_t>(list.VtxBuffer.Size);
    index_base += static_cast<std::uint32_t>(list.IdxBuffer.Size);
  }
  // Opens the scissor to the whole target, so that later draws in the same pass are not cut to the
  // last command's rectangle.
  pass.set_scissor_rect(0, 0, target.width, target.height);
}

// Changes the style in place and keeps alpha: (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5). A
// second call would darken translucent colours again.
void premultiply_style_colors(ImGuiStyle& style) {
  for (ImVec4& color : style.Colors) {
    color.x *= color.w;
    color.y *= color.w;
    color.z *= color.w;
  }
}

}  // namespace kavra::ui
