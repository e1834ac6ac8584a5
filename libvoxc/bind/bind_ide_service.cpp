// The bound IDE service: a shared object on one context, bound without a base class. Requests return their
// result record by value, so a script always receives an object.
#include <emscripten/bind.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "bind/compile_files.h"
#include "bind/ide_service_bindings.h"
#include "bind/script_error.h"

using namespace emscripten;

namespace voxc::bind {
namespace {

std::shared_ptr<IDEService> makeService(ContextPtr context) {
    if (!context) throw std::invalid_argument("null is not a valid Context");
    return IDEService::create(std::move(context));
}

bool compileSources(IDEService& service, const SourceList& sources) { return service.compileSources(sources); }
bool compileServiceFiles(IDEService& service, const val& files) { return compileFiles(service, files); }
void didChangeSource(IDEService& service, const Uri& uri, const std::string& text) {
    service.didChangeSource(uri, text);
}
void didChangeSourceIncremental(IDEService& service, const Uri& uri, const TextChange& change) {
    service.didChangeSourceIncremental(uri, change);
}

// The UTF-8 bytes at `at` in `text` that hold `units` UTF-16 code units (a four-byte sequence is two).
size_t bytesOfUnits(const std::string& text, size_t at, uint32_t units) {
    size_t end = at;
    while (units > 0 && end < text.size()) {
        auto lead = static_cast<unsigned char>(text[end]);
        size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (units < (length == 4 ? 2u : 1u)) break;
        units -= length == 4 ? 2 : 1;
        end = std::min(text.size(), end + length);
    }
    if (units > 0) throw std::invalid_argument("the changes' texts are shorter than their lengths");
    return end - at;
}

// A pause's changes in one call, without a handle per change: `ranges` holds five numbers a change (start
// line, start column, end line, end column, and the length of its new text in UTF-16 code units, as a
// script counts it), `texts` their new texts one after another.
void didChangeSourceEdits(IDEService& service, const Uri& uri, const val& ranges, const std::string& texts) {
    constexpr size_t kNumbers = 5;
    std::vector<uint32_t> numbers = convertJSArrayToNumberVector<uint32_t>(ranges);
    if (numbers.size() % kNumbers != 0) throw std::invalid_argument("ranges holds five numbers a change");
    std::vector<TextChange> changes(numbers.size() / kNumbers);
    size_t at = 0;
    for (size_t i = 0; i < changes.size(); ++i) {
        const uint32_t* n = &numbers[i * kNumbers];
        TextChange& change = changes[i];
        change.range.start.line = n[0];
        change.range.start.column = n[1];
        change.range.end.line = n[2];
        change.range.end.column = n[3];
        size_t bytes = bytesOfUnits(texts, at, n[4]);
        change.newText.assign(texts, at, bytes);
        at += bytes;
    }
    if (at != texts.size()) throw std::invalid_argument("the changes' texts are longer than their lengths");
    service.didChangeSourceEdits(uri, changes);
}
void didCreateSource(IDEService& service, const Uri& uri, const std::string& text) {
    service.didCreateSource(uri, text);
}
void didDeleteSource(IDEService& service, const Uri& uri) { service.didDeleteSource(uri); }
void didRenameSource(IDEService& service, const Uri& uri, const Uri& newUri) { service.didRenameSource(uri, newUri); }
void cancel(IDEService& service) { service.cancel(); }

LintResult lintFile(IDEService& service, const Uri& uri) {
    LintResult result;
    service.lintFile(uri, result);
    return result;
}
LintResult lintAll(IDEService& service) {
    LintResult result;
    service.lintAll(result);
    return result;
}

}  // namespace

void bindCompileRequests(const IDEServiceClass& service) {
    service.function("compileFiles", guard<&compileServiceFiles>)
        .function("compileSources", guard<&compileSources>)
        .function("didChangeSource", guard<&didChangeSource>)
        .function("didChangeSourceIncremental", guard<&didChangeSourceIncremental>)
        .function("didChangeSourceEdits", guard<&didChangeSourceEdits>)
        .function("didCreateSource", guard<&didCreateSource>)
        .function("didDeleteSource", guard<&didDeleteSource>)
        .function("didRenameSource", guard<&didRenameSource>)
        .function("cancel", guard<&cancel>);
}

void bindLintRequests(const IDEServiceClass& service) {
    service.function("lintFile", guard<&lintFile>).function("lintAll", guard<&lintAll>);
}

}  // namespace voxc::bind

EMSCRIPTEN_BINDINGS(voxc_ide_service) {
    using namespace voxc::bind;
    IDEServiceClass service("IDEService");
    service.smart_ptr_constructor("IDEService", guard<&makeService>);
    bindCompileRequests(service);
    bindLintRequests(service);
    bindEditingRequests(service);
    bindCompletionRequests(service);
    bindHoverRequests(service);
    bindElementRequests(service);
    bindNavigationRequests(service);
    bindTextFunctions(service);
    bindLayoutRequests(service);
}
