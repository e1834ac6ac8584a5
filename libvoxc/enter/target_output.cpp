/*
 * Works out where a build writes its output. Constant tables pair string members of TargetOutput
 * with paths below the output folder, and prepareOutputPaths picks one table by platform and joins
 * its entries to that folder. The instance functions fetch their components through the context.
 */
#include "enter/target_output.h"

namespace voxc {

std::shared_ptr<TargetOutput> TargetOutput::instance(const ContextPtr& context) {
    return Context::instance<TargetOutput>(context);
}

std::shared_ptr<DependencyResolver> DependencyResolver::instance(const ContextPtr& context) {
    return Context::instance<DependencyResolver>(context);
}

namespace {

struct OutputPath {
    // A pointer to member names a field without an object, so one loop can set different fields;
    // fill supplies the object.
    std::string TargetOutput::*member;
    const char* below;  // segments below the output folder
};

// One table per layout; a target has its paths and no others.
const OutputPath kAndroidGradle[] = {
    {&TargetOutput::javaSourceDir, "app/src/main/java"},
    {&TargetOutput::assetsDir, "app/src/main/assets"},
    {&TargetOutput::resourceDir, "app/src/main/res"},
    {&TargetOutput::nativeLibraryDir, "app/src/main/jniLibs"},
    {&TargetOutput::manifestPath, "app/src/main/AndroidManifest.xml"},
    {&TargetOutput::libraryDir, "app/libs"},
    {&TargetOutput::metadataPath, "metadata.json"},
};
const OutputPath kAndroid[] = {
    {&TargetOutput::javaSourceDir, "src"},
    {&TargetOutput::assetsDir, "assets"},
    {&TargetOutput::resourceDir, "res"},
    {&TargetOutput::libraryDir, "libs"},
    {&TargetOutput::nativeLibraryDir, "jniLibs"},
    {&TargetOutput::manifestPath, "AndroidManifest.xml"},
    {&TargetOutput::metadataPath, "metadata.json"},
};
const OutputPath kCxx[] = {{&TargetOutput::cxxSourceDir, "src"}, {&TargetOutput::cxxLibraryDir, "lib"}};
const OutputPath kWeb[] = {{&TargetOutput::webSourceDir, "src"}, {&TargetOutput::webLibraryDir, "lib"}};

// N is deduced from the array, so tables of different lengths need no separate count. With folder
// "out", kCxx sets cxxSourceDir to "out/src" and cxxLibraryDir to "out/lib"; fields outside the
// table stay unchanged.
template <size_t N>
void fill(TargetOutput& output, const std::string& folder, const OutputPath (&paths)[N]) {
    for (const auto& path : paths) output.*path.member = folder + "/" + path.below;
}

}  // namespace

void prepareOutputPaths(TargetOutput& output, const Options& options) {
    const std::string& folder = options.outputDir;
    // Joining an empty folder would turn "src" into "/src", a path from the root, so the fields
    // are left as they were.
    if (folder.empty()) return;
    switch (options.platform) {
        case TargetPlatform::ANDROID:
            if (options.android.gradle) fill(output, folder, kAndroidGradle);
            else fill(output, folder, kAndroid);
            break;
        case TargetPlatform::LINUX:
        case TargetPlatform::WINDOWS: fill(output, folder, kCxx); break;
        case TargetPlatform::HTML: fill(output, folder, kWeb); break;
        default: break;
    }
}

}  // namespace voxc
