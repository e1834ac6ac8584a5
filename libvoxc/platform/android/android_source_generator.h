#pragma once
// Writes the Android build's Java sources, one file per output class in the flat source folder, records
// each activity, service and receiver for the manifest, then the project around them
// (android_project_writer.h) and the line map.
#include <memory>

#include "backend/generated_files.h"
#include "enter/platform_hooks.h"
#include "platform/android/java_class_generator.h"
#include "util/context.h"

namespace voxc {

class AndroidSourceGenerator : public PlatformCodeGenerator {
public:
    explicit AndroidSourceGenerator(const ContextPtr& context);
    void generateClass(const std::shared_ptr<ClassTree>& cls) override;
    void finishOutput() override;

private:
    // The manifest element of an activity, service or receiver class.
    void recordComponent(const std::shared_ptr<ClassSymbol>& cls);

    ContextPtr context_;
    std::shared_ptr<SymbolTable> symbols_;
    std::shared_ptr<NameTable> names_;
    JavaClassGenerator classes_;
    GeneratedFiles files_;
};

}  // namespace voxc
