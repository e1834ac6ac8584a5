#pragma once
// The texts the Android annotations and value rules write into the project's XML files. They arrive
// as the language writes texts (escapes as in the source, the form Java sources take them in), so they
// are decoded once here and escaped again for the place in XML they go to.
#include <string>
#include <string_view>

#include "annotate/annotation_processor.h"

namespace voxc::android {

// The text argument `name`, decoded from the language's escapes.
std::string decodedText(const AnnotationArgumentMap& arguments, const NamePtr& name);

// For a double-quoted attribute value: & < > " ' as entities.
std::string attributeEscaped(std::string_view text);
// For element content: & < > as entities.
std::string elementEscaped(std::string_view text);
// For a <string> resource as aapt reads it: element-escaped, then a backslash, an apostrophe and a
// double quote escaped with a backslash (aapt drops bare quotes and refuses a bare apostrophe), a
// leading @ or ? escaped (they would make a reference), line feeds and tabs as \n and \t, and spaces
// that aapt would fold away (leading, trailing, or after another space) as \u0020.
std::string stringResourceEscaped(std::string_view text);

// Whether `locale` is an Android language qualifier of a resource folder: "en", "zh-rCN", "es-r419" or
// a BCP 47 one such as "b+sr+Latn". Anything else ("../x", "") must not name a folder.
bool isResourceLocale(const std::string& locale);

}  // namespace voxc::android
