/*
 * Turns plain text and catalogue messages into Diagnostic values and passes them through one gate,
 * Messages::report, which counts, filters by level, limits reports per file and then calls the
 * handler. The counters, the fatal flag and the per-file tallies are shared by all reports until
 * beginCompilation clears them. The default handler prints each diagnostic as one tagged line.
 */
#include "diag/messages.h"

#include <cstdio>

#include "util/options.h"

namespace voxc {

Messages::Messages(const ContextPtr& context)
    : minLevel_(static_cast<int32_t>(Options::instance(context)->logLevel)),
      handler_(std::make_shared<StdOutDiagnosticHandler>()) {}

std::shared_ptr<Messages> Messages::instance(const ContextPtr& context) { return Context::instance<Messages>(context); }

void Messages::plain(const std::string& text, int32_t level) {
    Diagnostic d;
    d.message = text;
    d.level = level;
    report(d);
}

void Messages::info(const std::string& text) { plain(text, int32_t(LogLevel::INFO)); }
void Messages::warning(const std::string& text) { plain(text, int32_t(LogLevel::WARNING)); }
void Messages::error(const std::string& text) { plain(text, int32_t(LogLevel::ERROR)); }
void Messages::fatal(const std::string& text) { plain(text, kLevelFatal); }

void Messages::report(const Diagnostic& diagnostic) {
    if (!handler_) return;
    if (diagnostic.level == int32_t(LogLevel::WARNING)) ++warnings_;
    else if (diagnostic.level == int32_t(LogLevel::ERROR)) ++errors_;
    else if (diagnostic.level == kLevelFatal) {
        // A fatal diagnostic raises the error count as well, so errorCount() alone already shows
        // that the compilation failed.
        fatal_ = true;
        ++errors_;
    }
    if (diagnostic.level < minLevel_) return;
    const bool placed = !diagnostic.uri.scheme.empty() || !diagnostic.uri.path.empty();
    if (!placed) return handler_->report(diagnostic);
    // Reached only by diagnostics at or above the minimum level, so filtered ones use up none of
    // the file's quota. Reports 1 to 1000 are forwarded, the 1001st goes out as the too-many
    // notice, and from the 1002nd on nothing is sent.
    const int32_t reported = ++reportedPerFile_[diagnostic.uri];
    if (reported <= kMaxReportsPerFile) return handler_->report(diagnostic);
    if (reported > kMaxReportsPerFile + 1) return;
    // The copy keeps the place and level of the diagnostic it replaces; only key and message
    // change.
    Diagnostic tooMany = diagnostic;
    tooMany.key = "diagnostic.too-many";
    tooMany.message = Catalogue::instance().format(tooMany.key, {static_cast<unsigned>(kMaxReportsPerFile)});
    handler_->report(tooMany);
}

void Messages::beginCompilation() {
    errors_ = 0;
    warnings_ = 0;
    fatal_ = false;
    reportedPerFile_.clear();
}

void Messages::beginFile(const Uri& uri) { reportedPerFile_.erase(uri); }

void reportAt(Messages& messages, const Uri& uri, const Range& range, int32_t level, const std::string& key,
              FormatArgs args) {
    Diagnostic d;
    d.uri = uri;
    d.range = range;
    d.key = key;
    d.message = Catalogue::instance().format(key, args);
    d.level = level;
    messages.report(d);
}

std::string StdOutDiagnosticHandler::line(const Diagnostic& d) {
    const Catalogue& cat = Catalogue::instance();
    bool placed = !d.uri.scheme.empty() && (!d.uri.authority.empty() || !d.uri.path.empty());
    unsigned line = d.range.start.line + 1, column = d.range.start.column + 1;
    if (d.level >= int32_t(LogLevel::ERROR))
        return "[ERROR] " + (placed ? cat.format("diagnostic.error.full", {d.uri.path, line, column, d.message})
                                    : cat.format("diagnostic.error", {d.message}));
    if (d.level == int32_t(LogLevel::WARNING))
        return "[WARNING] " + (placed ? cat.format("diagnostic.warning.full", {d.uri.path, line, column, d.message})
                                      : cat.format("diagnostic.warning", {d.message}));
    return "[INFO] " + (placed ? cat.format("diagnostic.info.full", {d.uri.path, line, column, d.message}) : d.message);
}

void StdOutDiagnosticHandler::report(const Diagnostic& d) {
    FILE* stream = d.level >= int32_t(LogLevel::ERROR) ? stderr : stdout;
    std::string text = line(d) + "\n";
    // Written by length and flushed at once, so lines on the two streams come out in report order.
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace voxc
