/*
 * Checks how the GPU layer finds adapters and opens devices when its one working backend is
 * OpenGL. The tests that build an Instance first obtain the shared GL context, then go from
 * Instance to adapter to device and compare the results with what the GL driver itself reports.
 * Asking for Vulkan or Dx12 has to give an empty result, not a failure.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "gpu/gpu.hpp"
#include "tests/support/gl_context.hpp"

namespace kavra::gpu {
namespace {

TEST(Adapters, one_gl_adapter_named_after_the_renderer) {
  auto gl = test::GlContext::shared();
  ASSERT_TRUE(gl.has_value()) << gl.error();
  Instance instance;
  auto adapters = instance.enumerate_adapters(all_backends);
  // Fatal on a wrong count, since front() on an empty list is undefined.
  ASSERT_EQ(adapters.size(), 1u);
  const AdapterInfo info = adapters.front().get_info();
  EXPECT_EQ(backend_name(info.backend), "Gl");
  EXPECT_EQ(info.name, (*gl)->renderer());
  EXPECT_FALSE(info.name.empty());
  // llvmpipe is Mesa's software rasterizer, so its adapter counts as a CPU. With another renderer
  // the device type is left unchecked.
  if (info.name.find("llvmpipe") != std::string::npos) {
    EXPECT_EQ(device_type_name(info.device_type), "Cpu");
  }
}

TEST(Adapters, gl_backend_alone_lists_the_gl_adapter) {
  ASSERT_TRUE(test::GlContext::shared().has_value());
  Instance instance;
  EXPECT_EQ(instance.enumerate_adapters(Backend::Gl).size(), 1u);
}

class ForcedBackend : public ::testing::TestWithParam<Backend> {};

// Covers both ways to choose a backend: as the argument of enumerate_adapters on a default
// instance, and as a restriction on the instance itself, where request_adapter has nothing to
// return.
TEST_P(ForcedBackend, lists_no_adapter) {
  ASSERT_TRUE(test::GlContext::shared().has_value());
  Instance instance;
  EXPECT_TRUE(instance.enumerate_adapters(GetParam()).empty());
  Instance restricted(InstanceDescriptor{GetParam()});
  EXPECT_FALSE(restricted.request_adapter().has_value());
}

INSTANTIATE_TEST_SUITE_P(VulkanAndDx12, ForcedBackend, ::testing::Values(Backend::Vulkan, Backend::Dx12));

TEST(Adapters, default_request_gives_the_gl_adapter_and_a_device) {
  ASSERT_TRUE(test::GlContext::shared().has_value());
  Instance instance;
  auto adapter = instance.request_adapter();
  ASSERT_TRUE(adapter.has_value());
  auto device = adapter->request_device(DeviceDescriptor{"kavra-app device"});
  ASSERT_TRUE(device.has_value());
  EXPECT_EQ(device->first.label(), "kavra-app device");
}

// The GL query reads the context current on this thread, so the shared context must exist first.
// As largest starts at 0, a query that wrote nothing could still equal a limit of 0; the floor of
// 1024 rules that out.
TEST(Adapters, a_device_takes_the_largest_texture_its_driver_reports) {
  ASSERT_TRUE(test::GlContext::shared().has_value());
  Instance instance;
  auto adapter = instance.request_adapter();
  ASSERT_TRUE(adapter.has_value());
  auto device = adapter->request_device(DeviceDescriptor{"kavra-app device"});
  ASSERT_TRUE(device.has_value());
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  EXPECT_EQ(device->first.limits().max_texture_dimension_2d, static_cast<std::uint32_t>(largest));
  EXPECT_GE(device->first.limits().max_texture_dimension_2d, 1024u);
}

// Needs no GL context, because the names depend only on the enum values.
TEST(Adapters, names_in_messages) {
  EXPECT_EQ(backend_name(Backend::Vulkan), "Vulkan");
  EXPECT_EQ(backend_name(Backend::Dx12), "Dx12");
  EXPECT_EQ(device_type_name(DeviceType::DiscreteGpu), "DiscreteGpu");
  EXPECT_EQ(device_type_name(DeviceType::IntegratedGpu), "IntegratedGpu");
  EXPECT_EQ(device_type_name(DeviceType::VirtualGpu), "VirtualGpu");
  EXPECT_EQ(device_type_name(DeviceType::Other), "Other");
}

}  // namespace
}  // namespace kavra::gpu
