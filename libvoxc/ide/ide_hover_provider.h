#pragma once
// Hover texts (Markdown describing the annotation or symbol under the cursor) and signature help (the
// method whose argument list holds the cursor, and the argument being typed).
#include <string>

#include "ide/ide_provider_base.h"
#include "ide/ide_records.h"

namespace voxc {

class IDEHoverProvider : public IDEProviderBase {
public:
    using IDEProviderBase::IDEProviderBase;
    MarkupContent hover(const CompiledFile& file, const CursorParams& params) const;
    SignatureHelpResult signatureHelp(const CompiledFile& file, const SignatureHelpParams& params) const;
};

// Project text (a name, a comment) made literal for a Markdown renderer: every ASCII punctuation
// character gets a backslash, so no emphasis, link, heading, code span or HTML can come of it.
std::string escapeMarkdown(const std::string& text);

}  // namespace voxc
