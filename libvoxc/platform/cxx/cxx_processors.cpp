/*
 * Handles the annotations that bring outside C++ material into the build. The source and library
 * processors act in the generate phase: they resolve the annotation's argument to a path, check
 * suffixes and copy files into the target's folders. The header processor copies nothing; it
 * stores its text as a property of the annotated symbol in the attribute phase.
 * `CxxReferenceAnalyzer` later reads that property from a used member and adds the values to the
 * class whose code uses it.
 */
#include "platform/cxx/cxx_processors.h"

#include <filesystem>
#include <system_error>

#include "annotate/annotation_manager.h"
#include "backend/file_arguments.h"
#include "code/property_values.h"
#include "enter/target_output.h"
#include "util/options.h"

namespace fs = std::filesystem;

namespace voxc {

namespace {

// The suffixes of the files each file annotation accepts.
const std::initializer_list<const char*> kCxxSourceSuffixes = {".h", ".hpp", ".c", ".cpp", ".cxx", ".cc"};
const std::initializer_list<const char*> kCxxLibrarySuffixes = {".dll", ".lib", ".a", ".dylib", ".so"};

// Places the message on the range of the annotation's arguments, so the user is led to the path
// that was written and not to the declaration.
void reportPattern(const ContextPtr& context, const AnnotationArgumentMap& arguments, const std::string& key,
                   FormatArgs args) {
    AnnotationManager::instance(context)->report(arguments.annotation->source, arguments.range, key, std::move(args));
}

// C and C++ sources and headers, or a folder of them, copied into the folder of the generated sources.
class ExternalCxxSourceProcessor : public TextArgumentProcessor {
public:
    explicit ExternalCxxSourceProcessor(const ContextPtr& context) : TextArgumentProcessor(context, PHASE_GENERATE) {}
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override {
        std::string found = findArgument(context, "source", *declaration, arguments, names_->arguments);
        // Without a path there is nothing to copy; 1 is also what the library processor returns
        // after a reported mismatch, and 0 is its result on success.
        if (found.empty()) return 1;
        return copyFoundSources(context, found, kCxxSourceSuffixes, TargetOutput::instance(context)->cxxSourceDir,
                                arguments);
    }
};

// Libraries to link: a file, or a folder holding nothing but library files. Checked always, copied into
// the library folder in hard mode.
class ExternalCxxLibProcessor : public TextArgumentProcessor {
public:
    explicit ExternalCxxLibProcessor(const ContextPtr& context) : TextArgumentProcessor(context, PHASE_GENERATE) {}
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override {
        std::string found = findArgument(context, "source", *declaration, arguments, names_->arguments);
        if (found.empty()) return 1;
        // Paths are gathered first and copied after the whole folder has passed. A folder with
        // `liba.so` and `notes.txt` therefore ends with 1 and leaves the library folder as it was.
        std::vector<fs::path> libraries;
        std::error_code ec;
        // With an error code the query answers false instead of throwing, and such a path goes on
        // to the suffix test for a single file.
        if (fs::is_directory(found, ec)) {
            for (auto it = fs::directory_iterator(found, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
                std::string entry = it->path().string();
                // The iterator does not descend, so a subfolder is met here as an entry and
                // rejected, even if it holds libraries itself.
                if (!it->is_regular_file(ec)) {
                    reportPattern(context, arguments, "annotation.file.not-file", {entry});
                    return 1;
                }
                if (!endsWithAny(it->path().filename().string(), kCxxLibrarySuffixes)) {
                    reportPattern(context, arguments, "annotation.file-sub.pattern.not-match",
                                  {entry, filePatterns(kCxxLibrarySuffixes)});
                    return 1;
                }
                libraries.push_back(it->path());
            }
        } else if (endsWithAny(found, kCxxLibrarySuffixes)) {
            libraries.push_back(found);
        } else {
            reportPattern(context, arguments, "annotation.file.pattern.not-match", {filePatterns(kCxxLibrarySuffixes)});
            return 1;
        }
        const std::string& out = TargetOutput::instance(context)->cxxLibraryDir;
        // Outside hard mode, or with no library folder set, the checks above have still run and
        // the result is still 0.
        if (Options::instance(context)->hardMode && !out.empty())
            for (const auto& library : libraries) copyInto(context, library, fs::path(out) / library.filename());
        return 0;
    }
};

// Keeps the header text on the symbol under `importHeader`, the same key that
// `CxxReferenceAnalyzer::receive` reads; the two must stay in step. A declaration without a symbol
// is passed over and still counts as processed.
class IncludeHeaderProcessor : public TextArgumentProcessor {
public:
    explicit IncludeHeaderProcessor(const ContextPtr& context) : TextArgumentProcessor(context, PHASE_ATTRIBUTE) {}
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr&) override {
        if (auto symbol = declarationSymbol(*declaration))
            addPropertyValue(*symbol, names_->importHeader, arguments.text(names_->arguments));
        return 0;
    }
};

}  // namespace

// The processors are bound to names from the context's `NameTable`, the table from which
// `importHeader` is also taken when the property is written and read.
void registerCxxProcessors(AnnotationManager& manager, const ContextPtr& context) {
    auto names = NameTable::instance(context);
    manager.registerProcessor(names->cxxSourceFile, std::make_shared<ExternalCxxSourceProcessor>(context));
    manager.registerProcessor(names->cxxLibrary, std::make_shared<ExternalCxxLibProcessor>(context));
    manager.registerProcessor(names->importHeader, std::make_shared<IncludeHeaderProcessor>(context));
}

// If a method carrying the header value `<cmath>` is used by code in class A, A receives `<cmath>`
// among its own values. A use with no receiver, or with a receiver outside any class, is dropped
// because there is no class to give the header to.
void CxxReferenceAnalyzer::receive(const SymbolPtr& member, const TraceNode& trace) {
    SymbolPtr receiver = codeReceiver(member, trace);
    auto cls = receiver ? receiver->enclosingClass() : nullptr;
    if (!cls) return;
    for (const auto& value : propertyValues(*member, names_->importHeader))
        addPropertyValue(*cls, names_->importHeader, value);
}

}  // namespace voxc
