// Shader modules and render pipelines: GLSL stage assembly, program linking, binding names.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>

#include "gpu/gl_internal.hpp"

namespace kavra::gpu {

using detail::require;

// Turns GLSL text into linked GL programs and packs them with vertex-array state into render
// pipelines. Making a shader module only stores its source and label, since a stage's text also
// depends on the entry point and is not known until a pipeline asks for it. create_render_pipeline
// then checks the descriptor, builds both stage texts, and looks them up in the runtime's program
// cache. On a miss it compiles, links and ties the layout's bindings to GL units. Compile errors
// in a module therefore appear at the first pipeline that uses it.
ShaderModule Device::create_shader_module(const ShaderModuleDescriptor& descriptor) const {
  auto impl = std::make_shared<detail::ShaderModuleImpl>();
  impl->runtime = impl_->runtime;
  impl->label = descriptor.label;
  impl->source = descriptor.source;
  return ShaderModule(std::move(impl));
}

namespace {

// One stage's full text: version, stage macros, the module's code, then main() calling the entry
// point. The vertex stage ends by turning WebGPU clip space (y up to the top row, depth 0..1) into
// GL's, where rendering into a texture puts clip y = -1 at texture row 0.
std::string stage_source(const detail::ShaderModuleImpl& module, GLenum stage, const std::string& entry) {
  // The version directive has to come before the rest, so a module's source carries no #version of
  // its own. It must not define main() either, because one is added below.
  std::string text = "#version 330 core\n";
  if (stage == GL_VERTEX_SHADER) {
    // KAVRA_VARYING lets one declaration serve both stages: it reads as out in the vertex stage
    // and as in in the fragment stage.
    text += "#define KAVRA_VERTEX_STAGE 1\n#define KAVRA_VARYING out\n";
  } else {
    text += "#define KAVRA_FRAGMENT_STAGE 1\n#define KAVRA_VARYING in\n";
  }
  // Restarts line numbering, so that a line number in a compile log is the line within the
  // module's own source.
  text += "#line 1\n";
  text += module.source;
  // The leading newline keeps a source that ends in a line comment from swallowing main(). The
  // entry point is called without arguments.
  text += "\nvoid main() {\n  " + entry + "();\n";
  if (stage == GL_VERTEX_SHADER) {
    // With w = 1, depth 0 becomes -1, 0.5 becomes 0 and 1 becomes 1. Negating y also mirrors
    // triangles, so their winding as GL sees it is the reverse of what the module's coordinates
    // suggest.
    text += "  gl_Position.y = -gl_Position.y;\n  gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;\n";
  }
  text += "}\n";
  return text;
}

// Returns an owning shader object. The text is the assembled stage source; entry and
// pipeline_label serve only the error message.
detail::GlObject compile(const std::shared_ptr<detail::Runtime>& runtime, const detail::ShaderModuleImpl& module,
                         GLenum stage, const std::string& text, const std::string& entry,
                         const std::string& pipeline_label) {
  auto shader = detail::GlObject::create(runtime, detail::GlKind::Shader, stage);
  const char* source = text.c_str();
  glShaderSource(shader.name(), 1, &source, nullptr);
  glCompileShader(shader.name());
  GLint ok = GL_FALSE;
  glGetShaderiv(shader.name(), GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetShaderiv(shader.name(), GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the closing zero and can be 0 when the driver has no log, so the
    // string gets at least one byte.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader.name(), length, nullptr, log.data());
    detail::validation_failure("shader module '" + module.label + "' (" +
                               (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " entry '" + entry +
                               "', pipeline '" + pipeline_label + "') does not compile:\n" + log);
  }
  runtime->set_label(detail::GlKind::Shader, shader.name(), module.label);
  return shader;
}

// What a linked program is made of: both stages' text and the units its uniform blocks and
// samplers are tied to.
std::string program_key(const std::string& vertex_text, const std::string& fragment_text,
                        const detail::PipelineLayoutImpl& layout) {
  // The zero bytes keep the parts apart, so the same characters split differently between the two
  // stages give different keys.
  std::string key = vertex_text;
  key += '\0';
  key += fragment_text;
  for (std::uint32_t group = 0; group < layout.groups.size(); ++group) {
    for (const auto& entry : layout.groups[group]->entries) {
      // Sampler bindings leave no trace in a program, so layouts that differ only in them can
      // share one.
      if (entry.type != BindingType::UniformBuffer && entry.type != BindingType::Texture) continue;
      key += '\0';
      // Units belong in the key because link_program stores them in the program itself. Two
      // pipelines with equal text but different units would otherwise overwrite each other's
      // bindings.
      key += std::to_string(detail::binding_unit(group, entry.binding));
      key += entry.type == BindingType::UniformBuffer ? " block " : " sampler ";
      key += entry.name;
    }
  }
  return key;
}

// Compiles and links the program of a pipeline and ties its uniform blocks and sampler2D uniforms
// to the units of their (group, binding).
std::shared_ptr<const detail::GlObject> link_program(const std::shared_ptr<detail::Runtime>& runtime,
                                                     const RenderPipelineDescriptor& descriptor,
                                                     const std::string& vertex_text, const std::string& fragment_text,
                                                     const detail::PipelineLayoutImpl& layout,
                                                     const std::string& where) {
  auto made = std::make_shared<detail::GlObject>(detail::GlObject::create(runtime, detail::GlKind::Program));
  const GLuint program = made->name();
  {
    const detail::DriverTimer timer(runtime->driver_work.shader_seconds);
    auto vertex = compile(runtime, *descriptor.vertex.module.impl(), GL_VERTEX_SHADER, vertex_text,
                          descriptor.vertex.entry_point, descriptor.label);
    auto fragment = compile(runtime, *descriptor.fragment->module.impl(), GL_FRAGMENT_SHADER, fragment_text,
                            descriptor.fragment->entry_point, descriptor.label);
    glAttachShader(program, vertex.name());
    glAttachShader(program, fragment.name());
    glLinkProgram(program);
    // A linked program keeps its executable without the shaders. Detaching them lets the deletion
    // at the end of this block take effect at once instead of waiting for the program to be
    // deleted.
    glDetachShader(program, vertex.name());
    glDetachShader(program, fragment.name());
  }
  GLint linked = GL_FALSE;
  {
    // Drivers that compile in the background finish here.
    const detail::DriverTimer timer(runtime->driver_work.shader_seconds);
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
  }
  if (linked != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    detail::validation_failure(where + " does not link:\n" + log);
  }
  runtime->set_label(detail::GlKind::Program, program, descriptor.label);

  // glUniform1i writes to the program in use, so it has to be current while the sampler units are
  // set.
  glUseProgram(program);
  for (std::uint32_t group = 0; group < layout.groups.size(); ++group) {
    for (const auto& entry : layout.groups[group]->entries) {
      const GLuint unit = detail::binding_unit(group, entry.binding);
      if (entry.type == BindingType::UniformBuffer) {
        const GLuint index = glGetUniformBlockIndex(program, entry.name.c_str());
        // A name that the linked program does not have, perhaps because the compiler dropped an
        // unused block, is skipped and is no error. The same holds for a negative sampler location
        // below.
        if (index != GL_INVALID_INDEX) glUniformBlockBinding(program, index, unit);
      } else if (entry.type == BindingType::Texture) {
        const GLint location = glGetUniformLocation(program, entry.name.c_str());
        if (location >= 0) glUniform1i(location, static_cast<GLint>(unit));
      }
    }
  }
  glUseProgram(0);
  return made;
}

// Each topology has its own case; the return after the switch only serves a value outside the
// enum.
GLenum gl_mode(PrimitiveTopology topology) {
  switch (topology) {
    case PrimitiveTopology::PointList:
      return GL_POINTS;
    case PrimitiveTopology::LineList:
      return GL_LINES;
    case PrimitiveTopology::LineStrip:
      return GL_LINE_STRIP;
    case PrimitiveTopology::TriangleList:
      return GL_TRIANGLES;
    case PrimitiveTopology::TriangleStrip:
      return GL_TRIANGLE_STRIP;
  }
  return GL_TRIANGLES;
}

}  // namespace

// Checks the descriptor before making any GL object, then fills the pipeline in two steps: a
// program that may be shared and a vertex array of its own.
RenderPipeline Device::create_render_pipeline(const RenderPipelineDescriptor& descriptor) const {
  const auto& runtime = impl_->runtime;
  runtime->require_thread();
  const std::string where = "render pipeline '" + descriptor.label + "'";
  require(static_cast<bool>(descriptor.layout), where + " has no layout");
  require(static_cast<bool>(descriptor.vertex.module), where + " has no vertex shader module");
  require(descriptor.fragment.has_value() && static_cast<bool>(descriptor.fragment->module) &&
              descriptor.fragment->targets.size() == 1,
          where + " needs a fragment stage with exactly one colour target");
  require(descriptor.multisample.count == 1, where + ": multisampling is not supported");

  auto impl = std::make_shared<detail::RenderPipelineImpl>();
  impl->label = descriptor.label;
  impl->layout = descriptor.layout.impl();
  impl->buffers = descriptor.vertex.buffers;
  impl->target = descriptor.fragment->targets.front();
  impl->primitive = descriptor.primitive;
  impl->mode = gl_mode(descriptor.primitive.topology);

  // Program: linked once for every pipeline of the same shader text and bindings.
  const std::string vertex_text =
      stage_source(*descriptor.vertex.module.impl(), GL_VERTEX_SHADER, descriptor.vertex.entry_point);
  const std::string fragment_text =
      stage_source(*descriptor.fragment->module.impl(), GL_FRAGMENT_SHADER, descriptor.fragment->entry_point);
  // The cache holds weak references, so pipelines alone keep a program alive. Sweeping expired
  // entries first keeps dead keys, which contain whole shader texts, from piling up.
  std::erase_if(runtime->programs, [](const auto& entry) { return entry.second.expired(); });
  std::weak_ptr<const detail::GlObject>& cached =
      runtime->programs[program_key(vertex_text, fragment_text, *impl->layout)];
  // A live program is reused as it is, including the label of the pipeline that first linked it.
  impl->program = cached.lock();
  if (!impl->program) {
    impl->program = link_program(runtime, descriptor, vertex_text, fragment_text, *impl->layout, where);
    // The reference into the map is still valid here, because link_program does not touch the
    // cache.
    cached = impl->program;
  }

  // Vertex array: which attributes exist and how they step. Buffers and offsets are set per draw.
  impl->vertex_array = detail::GlObject::create(runtime, detail::GlKind::VertexArray);
  // The enable and divisor calls below write into whichever vertex array is bound.
  glBindVertexArray(impl->vertex_array.name());
  for (const auto& layout : impl->buffers) {
    for (const auto& attribute : layout.attributes) {
      // A Float32x3 at offset 8 just fits a stride of 20, since 8 + 12 = 20; at offset 12 it would
      // end at 24 and fail. A stride of 0 skips the test.
      require(
          attribute.offset + vertex_format_size(attribute.format) <= layout.array_stride || layout.array_stride == 0,
          where + ": vertex attribute at location " + std::to_string(attribute.shader_location) +
              " lies outside its buffer's stride");
      glEnableVertexAttribArray(attribute.shader_location);
      // Divisor 1 advances the attribute once per instance, 0 once per vertex.
      glVertexAttribDivisor(attribute.shader_location, layout.step_mode == VertexStepMode::Instance ? 1 : 0);
    }
  }
  glBindVertexArray(0);
  // Generating a vertex array only reserves its name. The bind above made the object, which must
  // exist before it can be labelled.
  runtime->set_label(detail::GlKind::VertexArray, impl->vertex_array.name(), descriptor.label);
  return RenderPipeline(std::move(impl));
}

}  // namespace kavra::gpu
