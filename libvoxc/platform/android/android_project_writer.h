#pragma once
// The Android project around the generated Java sources, from what the annotations and the generator
// gathered in TargetOutput: AndroidManifest.xml, values/styles.xml, strings.xml per locale,
// metadata.json, and in the Gradle layout the Gradle project from the compiler's templates.
#include <map>
#include <string>

#include "enter/target_output.h"
#include "util/context.h"

namespace voxc {

// Completes the collections as every app has them (the application id, the application's own
// attributes and icon, the default theme, the app's name) and writes the manifest, the styles, the
// texts and metadata.json. Nothing is written without an output folder.
void writeAndroidProject(const ContextPtr& context);
// The Gradle project: build files, wrapper scripts (gradlew executable) and the wrapper.
void writeGradleProject(const ContextPtr& context);

// The files' texts, from the completed collections.
std::string manifestText(const TargetOutput& output, bool gradle);
std::string stylesText(const TargetOutput& output);
std::string stringsText(const std::map<std::string, std::string>& strings);
std::string metadataText(const TargetOutput& output);
// What replaces "%libs%" in app/build.gradle.
std::string gradleLibraries(const TargetOutput& output, bool hardMode);

}  // namespace voxc
