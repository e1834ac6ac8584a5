/*
 * Carries out the annotations that bring outside files into an Android build. Each processor finds
 * the path its argument names, checks its kind where that matters, and then either copies files
 * into an output folder or records the path in TargetOutput, which all of them share. The output
 * folders must therefore be set before the generate phase runs these processors. A process call
 * returns 1 when the argument cannot be used and 0 otherwise, including when the output folder is
 * unset and there is nothing to copy to.
 */
#include <filesystem>
#include <regex>
#include <system_error>

#include "annotate/annotation_manager.h"
#include "backend/build_files.h"
#include "backend/file_arguments.h"
#include "enter/target_output.h"
#include "platform/android/android_processor.h"
#include "platform/android/android_processors.h"
#include "util/name_table.h"
#include "util/options.h"

namespace fs = std::filesystem;

namespace voxc {

namespace {

// A missing or unreadable path counts as no folder; the error code keeps the check from throwing.
bool isFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Removes "." and ".." by text alone, so "/app/x/../libs/a.jar" and "/app/libs/a.jar" are recorded
// as the same path. Symbolic links are not resolved. If the absolute path cannot be formed, the
// path is normalized as given.
std::string absolutePath(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    return (ec ? fs::path(path) : absolute).lexically_normal().string();
}

// Places the message on the annotation's argument range, so arguments.annotation must be set.
void reportAtArgument(const ContextPtr& context, const AnnotationArgumentMap& arguments, const std::string& key,
                      FormatArgs args = {}) {
    AnnotationManager::instance(context)->report(arguments.annotation->source, arguments.range, key, args);
}

// The files a found path stands for: the files below a folder that have one of the suffixes, or the
// file itself when it has one; reports a file without one and answers nothing.
std::optional<std::vector<fs::path>> filesOfKind(const ContextPtr& context, const std::string& found,
                                                 std::initializer_list<const char*> suffixes,
                                                 const AnnotationArgumentMap& arguments) {
    std::vector<fs::path> files;
    if (isFolder(found)) {
        // Files with other suffixes are skipped without a message, and a folder with no match
        // gives an empty list. That is a success for the callers, unlike the nullopt for a single
        // file of the wrong kind.
        for (const auto& file : filesBelow(context, found))
            if (endsWithAny(file.filename().string(), suffixes)) files.push_back(file);
        return files;
    }
    if (!endsWithAny(found, suffixes)) {
        reportAtArgument(context, arguments, "annotation.file.pattern.not-match", {filePatterns(suffixes)});
        return std::nullopt;
    }
    files.push_back(found);
    return files;
}

// A file, or a folder with everything in it, copied into the assets.
class AddAssetsProcessor : public TextArgumentProcessor {
public:
    explicit AddAssetsProcessor(const ContextPtr& context) : TextArgumentProcessor(context, PHASE_GENERATE) {}
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override {
        std::string found = findArgument(context, "source", *declaration, arguments, names_->arguments);
        if (found.empty()) return 1;
        const std::string& assets = TargetOutput::instance(context)->assetsDir;
        if (assets.empty()) return 0;
        // A single file keeps only its last name: "art/logo.png" becomes "logo.png" directly under
        // the assets folder.
        if (isFolder(found)) copyFolderInto(context, found, assets);
        else copyInto(context, found, fs::path(assets) / fs::path(found).filename());
        return 0;
    }
};

// A resource folder of the project, used as it is: every entry in it must be a resource-kind folder.
class AddResourcesProcessor : public TextArgumentProcessor {
public:
    explicit AddResourcesProcessor(const ContextPtr& context) : TextArgumentProcessor(context, PHASE_GENERATE) {}
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override {
        std::string found = findArgument(context, "source", *declaration, arguments, names_->arguments);
        if (found.empty()) return 1;
        // A plain file fails this check too, so it gets the same message as a folder with
        // unsuitable entries.
        if (!isResourceFolder(found)) {
            reportAtArgument(context, arguments, "annotation.android.res.dir-invalid");
            return 1;
        }
        // Nothing is copied; the build is given the folder itself, as an absolute path that does
        // not depend on the working directory.
        TargetOutput::instance(context)->extraResourceDirs.insert(absolutePath(found));
        return 0;
    }

private:
    // The kind is read from each entry's own name, so the folders above the project do not count.
    static bool isResourceFolder(const std::string& folder) {
        // The whole name is matched, but with free text on both sides, so qualified names pass:
        // "values-zh" through "value" and "drawable-hdpi" through "drawable". A folder named "raw"
        // does not.
        static const std::regex kind(".*(drawable|layout|anim|xml|mipmap|value|font|color).*");
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) return false;
        // One stray file or unknown folder name rejects the whole folder, while an empty folder is
        // accepted. A failed step ends the loop and leaves ec set, which makes the final result
        // false.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            // Kept apart from ec, so that a failed type check of one entry is not mixed up with
            // the state of the iteration.
            std::error_code type;
            if (!it->is_directory(type) || !std::regex_match(it->path().filename().string(), kind)) return false;
        }
        return !ec;
    }
};

// A file, or the files of a folder, copied into one resource folder ("drawable", "layout", …).
class AddResourceKindProcessor : public TextArgumentProcessor {
public:
    // The target folder is the only thing in which the resource kinds differ, so one class serves
    // them all.
    AddResourceKindProcessor(const ContextPtr& context, std::string folder)
        : TextArgumentProcessor(context, PHASE_GENERATE), folder_(std::move(folder)) {}
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override {
        std::string found = findArgument(context, "source", *declaration, arguments, names_->arguments);
        if (found.empty()) return 1;
        const std::string& resources = TargetOutput::instance(context)->resourceDir;
        if (resources.empty()) return 0;
        fs::path into = fs::path(resources) / folder_;
        // Resource folders hold no folders, so a folder's files go in themselves.
        if (isFolder(found)) copyFolderContents(context, found, into);
        else copyInto(context, found, into / fs::path(found).filename());
        return 0;
    }

private:
    std::string folder_;
};

// Java sources copied beside the generated ones; each gets the application's resource class imported.
class ExternalJavaSourceProcessor : public TextArgumentProcessor {
public:
    explicit ExternalJavaSourceProcessor(const ContextPtr& context) : TextArgumentProcessor(context, PHASE_GENERATE) {}
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override {
        std::string found = findArgument(context, "source", *declaration, arguments, names_->arguments);
        if (found.empty()) return 1;
        // Checked before the output folder is looked at, so a file of the wrong kind is reported
        // even when no Java output is configured.
        auto files = filesOfKind(context, found, {".java"}, arguments);
        if (!files) return 1;
        const std::string& sources = TargetOutput::instance(context)->javaSourceDir;
        if (sources.empty()) return 0;
        // Already ends in a semicolon, so withImport only has to put the import keyword before it.
        // The name is the same for all files and is worked out once.
        std::string resourceClass = applicationPackage(context) + ".R;";
        for (const auto& file : *files) {
            auto text = readInputFile(context, file);
            // A file that cannot be read is left out; the others are still written and the result
            // stays 0.
            if (!text) continue;
            // Only the file name is kept, so sources from subfolders all land directly in the Java
            // source folder.
            writeOutputFile(context, (fs::path(sources) / file.filename()).string(), withImport(*text, resourceClass));
        }
        return 0;
    }

private:
    // Prefers the output name of the package set in the options. When that package is unknown or
    // has no output name, the Android namespace of the target is used.
    static std::string applicationPackage(const ContextPtr& context) {
        auto names = NameTable::instance(context);
        if (auto package =
                SymbolTable::instance(context)->findPackage(names->intern(Options::instance(context)->packageName)))
            if (!package->outputName.empty()) return package->outputName;
        return TargetOutput::instance(context)->androidNamespace;
    }
    // The import follows the package declaration on its line, so the file's line numbers stay.
    static std::string withImport(std::string text, const std::string& resourceClass) {
        static const std::regex package("\\s*(package)\\s*(\\b)\\s*([a-zA-Z0-9._]+)\\s*;");
        std::smatch match;
        // The match ends at the semicolon. In "package a.b;" it starts at 0 and is 12 long, so the
        // import goes in at 12 and the next line keeps its number. Text without a package
        // declaration is returned unchanged.
        if (std::regex_search(text, match, package))
            text.insert(size_t(match.position(0) + match.length(0)), " import " + resourceClass);
        return text;
    }
};

// Library archives the app is built with: in hard mode copied into the project, otherwise used where
// they are. A library the project lacks may be one the base library holds in another version.
class ExternalAndroidLibProcessor : public AndroidProcessor {
public:
    ExternalAndroidLibProcessor(const ContextPtr& context, bool compileOnly)
        : AndroidProcessor(context, PHASE_GENERATE, LEVEL_CLASS | LEVEL_METHOD | LEVEL_VARIABLE),
          compileOnly_(compileOnly) {
        parameters_.push_back({AnnotationArgType::TEXT, names_->arguments});
        // The compile-only form does not declare this flag, as its answer is already fixed by the
        // annotation itself.
        if (!compileOnly) parameters_.push_back({AnnotationArgType::BOOL, names_->noPackaging, true});
    }

    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override {
        bool compileOnly = compileOnly_;
        // An explicit flag replaces the default given at construction; an absent one, or one that
        // is not a boolean, leaves it in place.
        if (auto flag = arguments.find(names_->noPackaging); flag && flag->constant.isBool())
            compileOnly = flag->constant.asBool();
        auto output = TargetOutput::instance(context);
        // A missing file is not yet an error here, since the dependency resolvers may still know
        // the library. It is reported below only if they find nothing.
        std::string found = searchArgument(context, "lib", *declaration, arguments, names_->arguments);
        if (found.empty()) {
            bool resolved = false;
            // All resolvers are asked, and every path they return is recorded, not just the first.
            // These libraries are used where they are, even in hard mode.
            for (const auto& resolver : DependencyResolver::instance(context)->resolvers)
                for (const auto& path : resolver->resolve(arguments.text(names_->arguments))) {
                    output->libraries.emplace(absolutePath(path), compileOnly);
                    resolved = true;
                }
            if (!resolved) reportArgumentNotFound(context, arguments, names_->arguments);
            return resolved ? 0 : 1;
        }
        auto files = filesOfKind(context, found, {".jar", ".aar"}, arguments);
        if (!files) return 1;
        // Hard mode without a library folder falls back to using the files in place.
        bool copy = Options::instance(context)->hardMode && !output->libraryDir.empty();
        for (const auto& file : *files) {
            // The recorded path must be the one the build will read: the copy when one is made,
            // the found file otherwise.
            fs::path recorded = file;
            if (copy) {
                recorded = fs::path(output->libraryDir) / file.filename();
                copyInto(context, file, recorded);
            }
            output->libraries.emplace(absolutePath(recorded.string()), compileOnly);
        }
        return 0;
    }

private:
    bool compileOnly_;
};

// A folder of native libraries by ABI ("arm64-v8a/…"), whose content goes into the native library folder.
class ExternalNativeLibProcessor : public TextArgumentProcessor {
public:
    explicit ExternalNativeLibProcessor(const ContextPtr& context) : TextArgumentProcessor(context, PHASE_GENERATE) {}
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override {
        std::string found = findArgument(context, "lib", *declaration, arguments, names_->arguments);
        if (found.empty()) return 1;
        // A single library file is refused, because only the folders around it tell which ABI it
        // belongs to.
        if (!isFolder(found)) {
            reportAtArgument(context, arguments, "annotation.file.not-dir", {arguments.text(names_->arguments)});
            return 1;
        }
        const std::string& native = TargetOutput::instance(context)->nativeLibraryDir;
        // The content is copied rather than the folder itself, so that the ABI folders lie
        // directly under the native library folder.
        if (!native.empty()) copyFolderContents(context, found, native);
        return 0;
    }
};

}  // namespace

// Binds each annotation name to its processor. An instance serves every use of its annotation, so
// it holds only settings fixed at construction, and what one use finds stays in locals or goes to
// TargetOutput.
void registerAndroidFileProcessors(AnnotationManager& manager, const ContextPtr& context) {
    auto names = NameTable::instance(context);
    manager.registerProcessor(names->extraResource, std::make_shared<AddAssetsProcessor>(context));
    manager.registerProcessor(names->androidResource, std::make_shared<AddResourcesProcessor>(context));
    // A further resource kind that is only copied needs just one more pair here.
    const std::pair<NamePtr, const char*> kinds[] = {{names->resImage, "drawable"},
                                                     {names->resLayout, "layout"},
                                                     {names->resAnimation, "anim"},
                                                     {names->resXml, "xml"}};
    for (const auto& [name, folder] : kinds)
        manager.registerProcessor(name, std::make_shared<AddResourceKindProcessor>(context, folder));
    manager.registerProcessor(names->androidJavaFile, std::make_shared<ExternalJavaSourceProcessor>(context));
    // Both library annotations share one class; the flag says whether a library is compile-only by
    // default.
    manager.registerProcessor(names->androidLibrary, std::make_shared<ExternalAndroidLibProcessor>(context, false));
    manager.registerProcessor(names->androidLibraryCompileOnly,
                              std::make_shared<ExternalAndroidLibProcessor>(context, true));
    manager.registerProcessor(names->androidNativeLibrary, std::make_shared<ExternalNativeLibProcessor>(context));
}

}  // namespace voxc
