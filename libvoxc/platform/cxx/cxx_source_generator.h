#pragma once
// Writes the C++ build: a header and an implementation file per output class (cxx_declaration_generator.h,
// cxx_definition_generator.h), then the program's entry file, three ways to build it (a g++ command
// line, a batch file that finds and runs the Microsoft compiler, a CMake project) and the line map.
#include <memory>
#include <string>
#include <vector>

#include "backend/generated_files.h"
#include "enter/platform_hooks.h"
#include "platform/cxx/cxx_type_printer.h"
#include "util/context.h"

namespace voxc {

// The build files, from the output names of the generated classes in generation order.
// main.cpp: the entry object made in the first task of the main loop, which it outlives.
std::string cxxMainFile(const std::string& entryClass, const std::string& entryNamespace,
                        const std::string& entryMethod);
std::string cxxGppCommand(const std::vector<std::string>& classes);
std::string cxxCMakeLists(const std::vector<std::string>& classes);
// The batch file's list of sources, which replaces "${SOURCE_FILES}" in its template.
std::string cxxMsvcSources(const std::vector<std::string>& classes);

class CxxSourceGenerator : public PlatformCodeGenerator {
public:
    explicit CxxSourceGenerator(const ContextPtr& context);
    void generateClass(const std::shared_ptr<ClassTree>& cls) override;
    void finishOutput() override;

private:
    ContextPtr context_;
    std::shared_ptr<MethodSymbol> entry_;
    CxxTypePrinter types_;
    std::vector<std::string> generated_;
    GeneratedFiles files_;  // claimed by the header's name; the implementation file goes with it
};

}  // namespace voxc
