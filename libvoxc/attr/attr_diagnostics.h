#pragma once
// How attribution reports: catalogue messages at the range of a tree, and the lint checks the options
// switch off. Whether a step failed is told by the error type it leaves on what it attributed.
#include <memory>
#include <string>
#include <unordered_set>

#include "diag/catalogue.h"
#include "tree/tree.h"
#include "util/context.h"

namespace voxc {

class Messages;
class Options;
class SourceManager;

class AttrDiagnostics {
public:
    explicit AttrDiagnostics(const ContextPtr& context);

    // An error, or with `warning` a warning, at the tree's range; at no place for an empty tree.
    void report(const TreePtr& at, const char* key, FormatArgs args = {}, bool warning = false) const;
    void warn(const TreePtr& at, const char* key, FormatArgs args = {}) const { report(at, key, args, true); }
    // A lint check the options list as disabled ("var.shadowed", …).
    bool lintOff(const char* check) const;
    // While on, a diagnostic equal to one reported before (same place, level and text) is not reported
    // again: a template instance's trees are copies of its template's, at the template's places.
    void skipRepeats(bool on) { skipRepeats_ = on; }

private:
    bool skipRepeats_ = false;
    mutable std::unordered_set<std::string> reported_;
    std::shared_ptr<Messages> messages_;
    std::shared_ptr<SourceManager> sources_;
    std::shared_ptr<Options> options_;
};

}  // namespace voxc
