/*
 * Runs the compiler for the Android platform in a temp folder and keeps what a test wants to look
 * at. The whole build happens in the constructor: it gathers the sources, sets the options,
 * compiles and stores the result, so a finished object is only read. A failed build doesn't throw
 * by itself; tests check ok and print errors().
 */
#pragma once
// Whole Android builds for tests: the fixture Android library and a program, or the fixture app,
// compiled into a temp folder's "out" with the build's diagnostics and standard output kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "compiler/source_compiler.h"
#include "driver_run.h"
#include "ide_test_support.h"
#include "platform/android/android_lib_resolver.h"
#include "test_paths.h"

namespace voxc {

inline std::filesystem::path androidFixtures() { return std::filesystem::path(VOXC_FIXTURES_DIR) / "android"; }
inline std::filesystem::path androidLibrary() { return androidFixtures() / kAndroidBaseLibraryFolder; }

// The Android library and `files` (or the fixture app's folder) built into a temp folder's "out".
struct AndroidBuild {
    test::TempProject project;
    std::filesystem::path root, out;
    ContextPtr context;
    std::shared_ptr<MockingDiagnosticHandler> diagnostics = std::make_shared<MockingDiagnosticHandler>();
    bool ok = false;
    std::string standardOutput;

    // configure runs after the defaults are set and before the context is created, so a test can
    // override each of them. An empty appFolder is skipped.
    explicit AndroidBuild(const Files& files, FriendlyNameKind names = FriendlyNameKind::ORIGINAL,
                          const std::filesystem::path& appFolder = {},
                          const std::function<void(Options&)>& configure = {}) {
        SourceList sources;
        std::vector<std::filesystem::path> library;
        for (const auto& folder : {androidLibrary(), appFolder})
            if (!folder.empty())
                for (const auto& e : std::filesystem::directory_iterator(folder))
                    if (e.path().extension() == ".vx") library.push_back(e.path());
        // A directory iterator has no fixed order; sorting gives the same source order on every
        // run.
        std::sort(library.begin(), library.end());
        for (const auto& path : library) sources.push_back(std::make_shared<FileSource>(path.string()));
        for (const auto& [name, text] : files) sources.push_back(project.write(name, text));
        // Only the path of x is used, to find the temp folder; no such file has to exist.
        root = std::filesystem::path(project.uri("x").getLocalPath()).parent_path();
        out = root / "out";
        auto options = std::make_shared<Options>();
        options->platform = TargetPlatform::ANDROID;
        options->outputDir = out.string();
        options->friendlyName = names;
        options->packageName = "示例.安卓";
        options->lineMapPath = (root / "lines.vsm").string();
        if (configure) configure(*options);
        context = Context::create(options);
        SourceCompiler compiler(context);
        Messages::instance(context)->setHandler(diagnostics);
        // googletest allows one capture of standard output at a time, so builds can't overlap.
        testing::internal::CaptureStdout();
        ok = compiler.compileSources(sources);
        standardOutput = testing::internal::GetCapturedStdout();
    }
    // Reads from out/src, the layout without Gradle.
    std::string file(const std::string& name) const { return readText(out / "src" / name); }
    std::string errors() const {
        std::string s;
        for (const auto& d : diagnostics->diagnostics)
            if (d.level >= int32_t(LogLevel::ERROR)) s += d.key + " " + d.message + "\n";
        return s;
    }
};

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace voxc
