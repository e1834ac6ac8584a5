#pragma once
// Recompilation of one class member instead of its whole file.
//
// Typing mostly changes the inside of one method, or the value a field starts with. When the last
// compilation of the file reported nothing and every difference from its text lies between a method's
// header line and the line of its "结束" (or inside the initializer of a field with a declared type),
// only that member is read again from its first token on (so it ends where a whole reading would end
// it), its new body (or initializer) takes the old one's place, the trees and symbols after it move by
// the lines and characters the edit added, and the body (or initializer) alone is attributed again.
// Anything else, and any report during those steps, is left to the whole file's recompilation, so the
// answers stay those of a whole compilation.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tree/tree.h"
#include "util/context.h"
#include "util/source.h"
#include "util/uri.h"

namespace voxc {

// What a file's last compilation was made of.
struct CompiledText {
    std::weak_ptr<CompilationUnitTree> unit;
    std::string text;
    bool clean = false;  // nothing was reported for the file
    // The workspace's generation after that compilation: a later one means other files changed,
    // and the file's other members may answer otherwise now.
    uint64_t generation = 0;
};

enum class MemberRecompile {
    DONE,            // the unit holds the new text's trees, attributed, nothing reported
    NOT_APPLICABLE,  // nothing was changed: the edit is not of that kind
    REPORTED,        // the member's new part reported something; the file must be recompiled whole
};

// `source` carries the new text (`text`) under the URI of the unit `compiled` was made of;
// `nothingReported` tells whether the file's diagnostics are still none; `generation` is the
// workspace's now.
MemberRecompile recompileEditedMember(const ContextPtr& context, const SourcePtr& source, const std::string& text,
                                      const std::function<bool()>& nothingReported, const CompiledText& compiled,
                                      uint64_t generation);

}  // namespace voxc
