/*
 * Generates a Java file for each class selected for output and collects the manifest entries on
 * the way. generateClass filters, generates and writes one class, then lets recordComponent add an
 * activity, service or receiver to the shared TargetOutput. finishOutput turns that output into
 * the project files, so it has to come after the last generateClass call.
 */
#include "platform/android/android_source_generator.h"

#include "code/property_values.h"
#include "code/super_chain.h"
#include "platform/android/android_classes.h"
#include "platform/android/android_project_writer.h"
#include "util/options.h"

namespace voxc {

// The base class is initialised first, so output_ is already set when files_ takes the source
// folder from it.
AndroidSourceGenerator::AndroidSourceGenerator(const ContextPtr& context)
    : PlatformCodeGenerator(TargetOutput::instance(context)), context_(context),
      symbols_(SymbolTable::instance(context)), names_(NameTable::instance(context)), classes_(context),
      files_(context, output_->javaSourceDir, ".java") {}

void AndroidSourceGenerator::generateClass(const std::shared_ptr<ClassTree>& cls) {
    auto symbol = symbolAs<ClassSymbol>(cls->symbol);
    // Classes that nothing marked for output are skipped here, as are those barred from it and
    // templates.
    if (!symbol || !symbol->forceOutput || symbol->hasFlag(FLAG_FORBID_OUTPUT) || symbol->isTemplate()) return;
    if (!files_.claim(cls, *symbol)) return;
    JavaGeneratorNode out;
    classes_.generate(cls, out);
    // Recorded only once the file is written, so the manifest does not name a class whose source
    // failed to be written.
    if (files_.write(*symbol, out)) recordComponent(symbol);
}

void AndroidSourceGenerator::recordComponent(const std::shared_ptr<ClassSymbol>& cls) {
    // Android itself creates the objects of the components a manifest names, so a class that may
    // not be instantiated gets no entry.
    if (cls->hasFlag(FLAG_FORBID_NEW)) return;
    auto is = [&](const char* name) { return classExtends(cls, android::platformClass(*symbols_, name)); };
    const char* tag = is(android::kService)    ? "service"
                      : is(android::kReceiver) ? "receiver"
                      : is(android::kActivity) ? "activity"
                                               : nullptr;
    if (!tag) return;
    auto package = cls->getOwner();
    // A class C in a package with output name a.b becomes a.b.C; with no package, or one with an
    // empty output name, it is just C.
    std::string name = (package && !package->outputName.empty() ? package->outputName + "." : "") + cls->outputName;
    auto& component = output_->components[name];
    component.tag = tag;
    // Assigned and not appended, so recording the same class again rebuilds the entry instead of
    // doubling its attributes.
    component.attributes = {"android:name=\"" + name + "\""};
    for (const auto& value : propertyValues(*cls, names_->manifestComponentAttrs))
        component.attributes.push_back(value);
    component.children = propertyValues(*cls, names_->manifestComponentConfig);
}

void AndroidSourceGenerator::finishOutput() {
    // Must precede writeGradleProject, which reads the application id and configuration stored by
    // this call.
    writeAndroidProject(context_);
    files_.writeLineMap();
    if (Options::instance(context_)->android.gradle) writeGradleProject(context_);
}

}  // namespace voxc
