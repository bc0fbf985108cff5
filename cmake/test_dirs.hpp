#pragma once

// The folders the tests find their inputs and programs in. They are defined in one generated file
// instead of on every test file's command line, so that the compiled test files do not depend on
// where the checkout lives and a second checkout takes them from the compiler cache.
namespace kavra::test_dirs {

const char* source_dir();
const char* binary_dir();
const char* update_test_trust_dir();
const char* update_variant();

}  // namespace kavra::test_dirs
