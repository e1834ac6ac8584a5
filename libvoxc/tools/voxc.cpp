// The command-line compiler: runs a whole build of 岚枢 sources with the source compiler, for tests and
// benchmarks of the back end.
//
//   voxc [OPTION]... PATH...
//
// A PATH is a .vx file or a folder, whose .vx files (its 基本库 folder among them) are taken in path
// order. Diagnostics and trace lines go to the standard streams. Exit status: 0 when the build ended
// without errors, 1 when it did not, 2 for a wrong command line.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "compiler/source_compiler.h"
#include "util/options.h"
#include "util/source.h"

namespace {

namespace fs = std::filesystem;
using namespace voxc;

// Printed after the error text whenever the command line or a path is refused. The adjacent
// literals join into one string, so each needs its own newline. An option added to parse has to be
// added here by hand, as nothing ties the two together.
const char* kUsage =
    "usage: voxc [OPTION]... PATH...\n"
    "  --platform NAME         undefined, android, harmony, linux, windows, ios, apple or html (default undefined)\n"
    "  --output FOLDER         root folder of the generated code\n"
    "  --gradle                Android output in the Gradle project layout\n"
    "  --names SCHEME          output names: random, pinyin or original (default random)\n"
    "  --optimize LEVEL        0 to 3 (default 1)\n"
    "  --package NAME          package of sources that declare none\n"
    "  --search-prefix SCOPE=FOLDER\n"
    "                          a folder the file searcher looks in for SCOPE (may be repeated)\n"
    "  --line-map FILE         where the line map is written\n"
    "  --emit-names FILE       where the names of this build are written\n"
    "  --stable-names FILE     names of an earlier build to keep\n"
    "PATH is a .vx file or a folder whose .vx files are compiled.\n";

// Gives a copy of the mapped value, or nothing for an unknown key, so the caller can word its own
// error. It uses find because operator[] would insert a missing key and does not work on a const
// map.
template <class T>
std::optional<T> lookup(const std::map<std::string, T>& table, const std::string& key) {
    auto it = table.find(key);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

// Keys match exactly and in lower case: "android" is found, "Android" is an unknown platform.
const std::map<std::string, TargetPlatform> kPlatforms = {
    {"undefined", TargetPlatform::UNDEFINED}, {"android", TargetPlatform::ANDROID},
    {"harmony", TargetPlatform::HARMONY},     {"linux", TargetPlatform::LINUX},
    {"windows", TargetPlatform::WINDOWS},     {"ios", TargetPlatform::IOS},
    {"apple", TargetPlatform::APPLE},         {"html", TargetPlatform::HTML}};
const std::map<std::string, FriendlyNameKind> kNameSchemes = {{"random", FriendlyNameKind::RANDOM},
                                                              {"pinyin", FriendlyNameKind::PINYIN},
                                                              {"original", FriendlyNameKind::ORIGINAL}};
// Levels are matched as text, which leaves no number parsing or range check to fail: "2" gives 2,
// while "02", "+2" and "4" are refused.
const std::map<std::string, int32_t> kOptimizeLevels = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}};

// Filled by parse. After an error it may hold the arguments read before the wrong one, so main
// uses it only when parse reports nothing.
struct CommandLine {
    Options options;
    std::vector<std::string> paths;
};

// The error text of a wrong command line, or nothing.
std::optional<std::string> parse(int argc, char** argv, CommandLine& out) {
    // Options and paths may be mixed in any order. When a single-valued option is repeated, the
    // last one wins.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Tested before the value is read below, since this option takes none and would otherwise
        // swallow the next argument.
        if (arg == "--gradle") {
            out.options.android.gradle = true;
            continue;
        }
        // rfind with position 0 only tests the prefix. An argument with a single dash, such as
        // "-x", therefore counts as a path.
        if (arg.rfind("--", 0) != 0) {
            out.paths.push_back(arg);
            continue;
        }
        // From here on every option takes a value. The check comes before the name is compared, so
        // an unknown option in last place is reported as needing a value.
        if (i + 1 >= argc) return arg + " needs a value";
        // The value is taken whatever it looks like: "--output --gradle" sets the output folder to
        // "--gradle" and leaves the Gradle layout off.
        std::string value = argv[++i];
        if (arg == "--platform") {
            auto platform = lookup(kPlatforms, value);
            if (!platform) return "unknown platform: " + value;
            out.options.platform = *platform;
        } else if (arg == "--names") {
            auto scheme = lookup(kNameSchemes, value);
            if (!scheme) return "unknown name scheme: " + value;
            out.options.friendlyName = *scheme;
        } else if (arg == "--optimize") {
            auto level = lookup(kOptimizeLevels, value);
            if (!level) return "the optimise level is 0, 1, 2 or 3, not " + value;
            out.options.optimizeLevel = *level;
        } else if (arg == "--output") {
            out.options.outputDir = value;
        } else if (arg == "--package") {
            out.options.packageName = value;
        } else if (arg == "--search-prefix") {
            // Splits at the first equals sign, so "a=b=c" gives scope "a" and folder "b=c". An
            // empty scope, as in "=b", is refused, but "a=" passes with an empty folder.
            auto equals = value.find('=');
            if (equals == std::string::npos || equals == 0) return "--search-prefix takes SCOPE=FOLDER";
            out.options.addSearchPrefix(value.substr(0, equals), value.substr(equals + 1));
        } else if (arg == "--line-map") {
            out.options.lineMapPath = value;
        } else if (arg == "--emit-names") {
            out.options.emitNamesPath = value;
        } else if (arg == "--stable-names") {
            out.options.stableNamesPath = value;
        } else {
            return "unknown option: " + arg;
        }
    }
    // Checked last, so a wrong option is reported ahead of missing paths.
    if (out.paths.empty()) return std::string("no sources given");
    return std::nullopt;
}

// The sources of the paths: a file as it is, a folder's .vx files in path order.
std::optional<std::string> collectSources(const std::vector<std::string>& paths, SourceList& sources) {
    for (const auto& path : paths) {
        std::error_code error;
        // The error_code overload returns false where the other would throw. A file named directly
        // is taken whatever its extension; only folders are filtered by .vx.
        if (fs::is_regular_file(path, error)) {
            sources.push_back(std::make_shared<FileSource>(path));
            continue;
        }
        if (!fs::is_directory(path, error)) return "no such file or folder: " + path;
        std::vector<fs::path> files;
        // Stepping with increment(error) keeps a failed step from throwing, as ++ would. A failure
        // to open or advance ends the loop and is reported below.
        for (auto it = fs::recursive_directory_iterator(path, error); !error && it != fs::end(it); it.increment(error))
            if (it->is_regular_file() && it->path().extension() == ".vx") files.push_back(it->path());
        if (error) return "cannot read " + path + ": " + error.message();
        // Directory iteration has no specified order, so sorting makes builds repeatable. Paths
        // compare part by part: "src/a/b.vx" comes before "src/a.vx", because "a" sorts before
        // "a.vx". Each folder is sorted on its own, and the order of the arguments is kept.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) sources.push_back(std::make_shared<FileSource>(file.string()));
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    SourceList sources;
    auto wrong = parse(argc, argv, line);
    // Runs only after a clean parse, so `wrong` holds the first error of either step.
    if (!wrong) wrong = collectSources(line.paths, sources);
    if (wrong) {
        std::cerr << "voxc: " << *wrong << "\n" << kUsage;
        return 2;
    }
    // The options are moved out, so line.options must not be read after this. The paths have
    // already been turned into sources.
    SourceCompiler compiler(Context::create(std::make_shared<Options>(std::move(line.options))));
    return compiler.compileSources(sources) ? 0 : 1;
}
