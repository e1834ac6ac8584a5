// The layout requests of the service: reading layout text, and the layout designer's requests, which
// recompile the file of their cursor without a request token.
#include "ide/ide_service_impl.h"

namespace voxc {

// No compilation: the text is read on its own, and what it reports stays out of the lint lists.
void IDEServiceImpl::parseKVLEntity(const std::string& text, KVLParsingResult& result) {
    LayoutText read = readLayoutText(context_, text, Uri::fromString("tmp:///tmp.kvl"), "tmp.kvl");
    result.root = std::move(read.root);
    result.diagnostics = std::move(read.diagnostics);
}

void IDEServiceImpl::supportUIBinding(const CursorParams& params, UIBindingSupportInfo& result) {
    viewLayout_.supportUIBinding(params, result);
}

std::string IDEServiceImpl::getUIBindings(const CursorParams& params, KVLSerializeFormat format) {
    return viewLayout_.getUIBindings(params, format);
}

void IDEServiceImpl::editUIBindings(const CursorParams& params, const std::string& newData, KVLSerializeFormat format,
                                    UIBindingEditResult& result) {
    viewLayout_.editUIBindings(params, newData, format, result);
}

void IDEServiceImpl::scanUIClasses(ViewClassInfoResult& result) { viewLayout_.scanUIClasses(result); }

}  // namespace voxc
