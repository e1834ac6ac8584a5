// The layout requests of the service.
#include "diag/diagnostic_handler.h"
#include "ide/ide_service_impl.h"
#include "parse/tree_source_parser.h"
#include "util/source.h"

namespace voxc {
namespace {

// Puts a handler in place of the context's own for one scope, and the previous one back on every exit.
class HandlerSwap {
public:
    HandlerSwap(Messages& messages, std::shared_ptr<DiagnosticHandler> handler)
        : messages_(messages), previous_(messages.handler()) {
        messages_.setHandler(std::move(handler));
    }
    ~HandlerSwap() { messages_.setHandler(previous_); }
    HandlerSwap(const HandlerSwap&) = delete;
    HandlerSwap& operator=(const HandlerSwap&) = delete;

private:
    Messages& messages_;
    std::shared_ptr<DiagnosticHandler> previous_;
};

}  // namespace

// No compilation: the text is read on its own, and what it reports stays out of the lint lists.
void IDEServiceImpl::parseKVLEntity(const std::string& text, KVLParsingResult& result) {
    auto collector = std::make_shared<MockingDiagnosticHandler>();
    {
        HandlerSwap swap(*messages_, collector);
        Uri uri = Uri::fromString("tmp:///tmp.kvl");
        auto source = std::make_shared<StringSource>("tmp.kvl", text, uri);
        result.root = TreeSourceParser(context_, source, true).parseKVLEntity();
    }
    result.diagnostics = std::move(collector->diagnostics);
}

}  // namespace voxc
