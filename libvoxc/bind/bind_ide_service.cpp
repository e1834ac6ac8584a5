// The bound IDE service: a shared object on one context, bound without a base class. Requests return their
// result record by value, so a script always receives an object.
#include <emscripten/bind.h>

#include <stdexcept>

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
