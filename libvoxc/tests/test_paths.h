#pragma once
// Where the tests find the checkout's fixtures and this build's command-line compiler. CMake writes the two
// paths into one generated source (test_paths.cpp in the build folder), so that no other test source carries a
// path of the checkout and each compiles alike in every clone (the compiler cache finds it built).
namespace voxc::test {
extern const char* const kFixturesDir;
extern const char* const kDriverPath;
}  // namespace voxc::test

#define VOXC_FIXTURES_DIR (::voxc::test::kFixturesDir)
#define VOXC_DRIVER (::voxc::test::kDriverPath)
