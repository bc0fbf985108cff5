// Shader modules and render pipelines: GLSL stage assembly, program linking, binding names.
#include <algorithm>
#include <string>

#include "gpu/gl_internal.hpp"

namespace kavra::gpu {

using detail::require;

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
  std::string text = "#version 330 core\n";
  if (stage == GL_VERTEX_SHADER) {
    text += "#define KAVRA_VERTEX_STAGE 1\n#define KAVRA_VARYING out\n";
  } else {
    text += "#define KAVRA_FRAGMENT_STAGE 1\n#define KAVRA_VARYING in\n";
  }
  text += "#line 1\n";
  text += module.source;
  text += "\nvoid main() {\n  " + entry + "();\n";
  if (stage == GL_VERTEX_SHADER) {
    text += "  gl_Position.y = -gl_Position.y;\n  gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;\n";
  }
  text += "}\n";
  return text;
}

detail::GlObject compile(const std::shared_ptr<detail::Runtime>& runtime, const detail::ShaderModuleImpl& module,
                         GLenum stage, const std::string& entry, const std::string& pipeline_label) {
  auto shader = detail::GlObject::create(runtime, detail::GlKind::Shader, stage);
  const std::string text = stage_source(module, stage, entry);
  const char* source = text.c_str();
  glShaderSource(shader.name(), 1, &source, nullptr);
  glCompileShader(shader.name());
  GLint ok = GL_FALSE;
  glGetShaderiv(shader.name(), GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetShaderiv(shader.name(), GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader.name(), length, nullptr, log.data());
    detail::validation_failure("shader module '" + module.label + "' (" +
                               (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " entry '" + entry +
                               "', pipeline '" + pipeline_label + "') does not compile:\n" + log);
  }
  runtime->set_label(detail::GlKind::Shader, shader.name(), module.label);
  return shader;
}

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

  // Program.
  impl->program = detail::GlObject::create(runtime, detail::GlKind::Program);
  const GLuint program = impl->program.name();
  {
    const detail::DriverTimer timer(runtime->driver_work.shader_seconds);
    auto vertex = compile(runtime, *descriptor.vertex.module.impl(), GL_VERTEX_SHADER, descriptor.vertex.entry_point,
                          descriptor.label);
    auto fragment = compile(runtime, *descriptor.fragment->module.impl(), GL_FRAGMENT_SHADER,
                            descriptor.fragment->entry_point, descriptor.label);
    glAttachShader(program, vertex.name());
    glAttachShader(program, fragment.name());
    glLinkProgram(program);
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

  // Tie uniform blocks and sampler2D uniforms to the units of their (group, binding).
  glUseProgram(program);
  for (std::uint32_t group = 0; group < impl->layout->groups.size(); ++group) {
    for (const auto& entry : impl->layout->groups[group]->entries) {
      const GLuint unit = detail::binding_unit(group, entry.binding);
      if (entry.type == BindingType::UniformBuffer) {
        const GLuint index = glGetUniformBlockIndex(program, entry.name.c_str());
        if (index != GL_INVALID_INDEX) glUniformBlockBinding(program, index, unit);
      } else if (entry.type == BindingType::Texture) {
        const GLint location = glGetUniformLocation(program, entry.name.c_str());
        if (location >= 0) glUniform1i(location, static_cast<GLint>(unit));
      }
    }
  }
  glUseProgram(0);

  // Vertex array: which attributes exist and how they step. Buffers and offsets are set per draw.
  impl->vertex_array = detail::GlObject::create(runtime, detail::GlKind::VertexArray);
  glBindVertexArray(impl->vertex_array.name());
  for (const auto& layout : impl->buffers) {
    for (const auto& attribute : layout.attributes) {
      require(
          attribute.offset + vertex_format_size(attribute.format) <= layout.array_stride || layout.array_stride == 0,
          where + ": vertex attribute at location " + std::to_string(attribute.shader_location) +
              " lies outside its buffer's stride");
      glEnableVertexAttribArray(attribute.shader_location);
      glVertexAttribDivisor(attribute.shader_location, layout.step_mode == VertexStepMode::Instance ? 1 : 0);
    }
  }
  glBindVertexArray(0);
  runtime->set_label(detail::GlKind::VertexArray, impl->vertex_array.name(), descriptor.label);
  return RenderPipeline(std::move(impl));
}

}  // namespace kavra::gpu
