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
    reportAt(*messages_, uri, range, int32_t(warning ? LogLevel::WARNING : LogLevel::ERROR), key, args);
}

size_t AttrDiagnostics::errorCount() const { return size_t(messages_->errorCount()); }

bool AttrDiagnostics::lintOff(const char* check) const { return options_->lintDisable.count(check) != 0; }

}  // namespace voxc
