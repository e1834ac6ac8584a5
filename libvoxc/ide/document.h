#pragma once
// One editable source of the IDE workspace.
//
// The document keeps the editor's text exactly as it was sent and splices every incremental change
// into that text before splitting it again, so a change never makes the document drift from the
// editor (an inserted line break splits the line; a trailing line break still counts as a line).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ide/ide_records.h"
#include "ide/member_recompile.h"

namespace voxc {

class Document {
public:
    explicit Document(std::string text = {});

    // Split at "\n", one "\r" before it dropped; a final "\n" adds no empty line; "" has no lines.
    static std::vector<std::string> splitLines(std::string_view text);

    // Split when first asked for after a change: most changes are only followed by text().
    const std::vector<std::string>& lines() const;
    // The lines joined with "\n", without a final line break: what the compiler reads.
    std::string text() const;
    // The text as the editor has it, line breaks and carriage returns included.
    const std::string& editorText() const { return raw_; }

    // Replaces [start, end) with the change's text. Columns count code points; a column past the end of
    // its line means the line's end, a line past the last line means the end of the text. The
    // positions' index is not used.
    void applyChange(const TextChange& change);
    // The editor's whole new text.
    void setText(std::string text);

    // What the file's last recompilation was made of, so the next one can tell what changed.
    CompiledText compiled;

private:
    size_t offsetOf(const Position& position) const;

    std::string raw_;
    mutable std::vector<std::string> lines_;
    mutable bool split_ = false;
};

using DocumentPtr = std::shared_ptr<Document>;

}  // namespace voxc
