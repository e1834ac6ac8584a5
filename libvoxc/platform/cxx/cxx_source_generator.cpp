/*
 * Turns lowered classes into C++ files and then writes what is needed to build and start them.
 * `generateClass` prints a header and an implementation per class and records the output name once
 * both are written. `finishOutput` must come after the last class, because the g++ command, the
 * batch file and the CMake project are all built from that list of names. The text builders are
 * plain functions of their arguments and touch no files.
 */
#include "platform/cxx/cxx_source_generator.h"

#include "backend/build_files.h"
#include "backend/embedded_files.h"
#include "enter/target_output.h"
#include "platform/cxx/cxx_declaration_generator.h"
#include "platform/cxx/cxx_definition_generator.h"
#include "platform/cxx/cxx_platform.h"

namespace voxc {

namespace {
// The foundation runtime that every program is built with; the library brings its files in.
constexpr const char* kFoundationSources = " main.cpp vox_cxx_foundation.cpp";

// Debian's CMake (3.25) refuses a minimum above itself; a range accepts it and the newer policies alike.
constexpr const char* kCMakeTemplate =
    "cmake_minimum_required(VERSION 3.16...4.0)\n"
    "project(main)\n"
    "set(CMAKE_CXX_STANDARD 17)\n"
    "add_executable(main ${SOURCE})\n";
}  // namespace

// `entry` lives in the frame of the generated `main`, and the task captures it by reference; that
// holds because `Run` is called before `main` returns. The object is constructed inside the task,
// right before its entry method is called.
std::string cxxMainFile(const std::string& entryClass, const std::string& entryNamespace,
                        const std::string& entryMethod) {
    return "#include \"" + entryClass +
           ".h\"\n"
           "\n"
           "int main() {\n"
           "  std::shared_ptr<" +
           entryNamespace + "::" + entryClass +
           "> entry;\n"
           "  GetMainLooper().PreScheduleMessage(0, [&entry]{\n"
           "   entry = std::make_shared<" +
           entryNamespace + "::" + entryClass +
           ">();\n"
           "   entry->" +
           entryMethod +
           "();\n"
           "  });\n"
           "  GetMainLooper().Run();\n"
           "  return 0;\n"
           "}\n";
}

std::string cxxGppCommand(const std::vector<std::string>& classes) {
    std::string line = "g++";
    for (const auto& name : classes) line += " " + name + ".cpp";
    return line + kFoundationSources + " -Wno-deprecated-declarations -o main.exe";
}

std::string cxxMsvcSources(const std::vector<std::string>& classes) {
    std::string list;
    for (const auto& name : classes) list += " " + name + ".cpp";
    return list + kFoundationSources;
}

// Unlike the two command lists, this one names the headers as well, so A adds ` A.h A.cpp`.
std::string cxxCMakeLists(const std::vector<std::string>& classes) {
    std::string sources;
    for (const auto& name : classes) sources += " " + name + ".h " + name + ".cpp";
    sources += " main.cpp vox_cxx_foundation.h vox_cxx_foundation.cpp";
    std::string text = kCMakeTemplate;
    const std::string placeholder = "${SOURCE}";
    // `${SOURCE}` is replaced here as text and never reaches CMake as a variable. The template
    // must contain it: otherwise `find` gives `npos` and `replace` throws.
    text.replace(text.find(placeholder), placeholder.size(), sources);
    return text;
}

// The entry lookup is silent because `findEntryClass` of the strategy reports a missing one.
// `output_` belongs to the base class and is therefore ready when `files_` is built from it.
CxxSourceGenerator::CxxSourceGenerator(const ContextPtr& context)
    : PlatformCodeGenerator(TargetOutput::instance(context)), context_(context),
      entry_(findEntryMethod(context, false)), types_(context), files_(context, output_->cxxSourceDir, ".h") {}

void CxxSourceGenerator::generateClass(const std::shared_ptr<ClassTree>& cls) {
    // An alias class stands for a type of the runtime: its name is written as the alias text everywhere, so
    // a class of its own would only be a second, unrelated definition.
    auto symbol = symbolAs<ClassSymbol>(cls->symbol);
    if (!symbol || !types_.hasOwnFiles(symbol)) return;
    // Claimed before printing, so a refused class does not run the output-phase processors that
    // the definition generator starts.
    if (!files_.claim(cls, *symbol)) return;
    CxxGeneratorNode header, implementation;
    CxxDeclarationGenerator(context_).generate(cls, header);
    CxxDefinitionGenerator(context_).generate(cls, implementation);
    // A failed header also skips the implementation, and either failure keeps the class out of the
    // build files, which would otherwise name a missing source.
    if (!files_.write(*symbol, header.out) || !files_.write(symbol->outputName + ".cpp", implementation.out)) return;
    generated_.push_back(symbol->outputName);
}

void CxxSourceGenerator::finishOutput() {
    const std::string& folder = output_->cxxSourceDir;
    // Without a source folder no build files are written, but the line map below still is.
    if (!folder.empty()) {
        if (auto cls = entry_ ? entry_->enclosingClass() : nullptr)
            writeOutputFile(context_, folder + "/main.cpp",
                            cxxMainFile(cls->outputName, cxxNamespaceOf(*cls), entry_->outputName));
        writeOutputFile(context_, folder + "/commands-g++.sh", cxxGppCommand(generated_) + "\n");
        copyTemplate(context_, "assets/template/windows/msvc.bat", {{"${SOURCE_FILES}", cxxMsvcSources(generated_)}},
                     folder + "/msvc.bat");
        writeOutputFile(context_, folder + "/CMakeLists.txt", cxxCMakeLists(generated_));
    }
    files_.writeLineMap();
}

}  // namespace voxc
