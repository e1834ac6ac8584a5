/*
 * Builds a located message from a tree, a catalogue key and its arguments and hands it to the
 * shared message log, dropping one equal to an earlier message while repeats are being skipped.
 */
#include "attr/attr_diagnostics.h"

#include "diag/messages.h"
#include "util/options.h"
#include "util/source_manager.h"

namespace voxc {

AttrDiagnostics::AttrDiagnostics(const ContextPtr& context)
    : messages_(Messages::instance(context)), sources_(SourceManager::instance(context)),
      options_(Options::instance(context)) {}

void AttrDiagnostics::report(const TreePtr& at, const char* key, FormatArgs args, bool warning) const {
    Uri uri;
    Range range;
    if (at) {
        if (at->source != kNoSource) uri = sources_->uriOf(at->source);
        range = at->range();
    }
    int32_t level = int32_t(warning ? LogLevel::WARNING : LogLevel::ERROR);
    std::string seen = uri.toString() + ":" + std::to_string(range.start.line) + ":" +
                       std::to_string(range.start.column) + ":" + std::to_string(range.end.line) + ":" +
                       std::to_string(range.end.column) + ":" + std::to_string(level) + ":" +
                       Catalogue::instance().format(key, args);
    // The insertion comes first in the condition, so messages are remembered even while
    // skipRepeats_ is off. What a template reported earlier is therefore known once skipping is
    // turned on for its instances.
    if (!reported_.insert(std::move(seen)).second && skipRepeats_) return;
    reportAt(*messages_, uri, range, level, key, args);
}

bool AttrDiagnostics::lintOff(const char* check) const { return options_->lintDisable.count(check) != 0; }

}  // namespace voxc
