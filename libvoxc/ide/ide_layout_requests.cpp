// The layout requests of the service: reading layout text, and the layout designer's requests, which
// compile the file of their cursor without a request token, on Android only.
#include "ide/ide_service_impl.h"

namespace voxc {

// No compilation: the text is read on its own, and what it reports stays out of the lint lists.
void IDEServiceImpl::parseKVLEntity(const std::string& text, KVLParsingResult& result) {
    LayoutText read = readLayoutText(context_, text, Uri::fromString("tmp:///tmp.kvl"), "tmp.kvl");
    result.root = std::move(read.root);
    result.diagnostics = std::move(read.diagnostics);
}

void IDEServiceImpl::supportUIBinding(const CursorParams& params, UIBindingSupportInfo& result) {
    result = designerAnswer(params.uri, "IDEViewLayoutProvider::supportViewLayout",
                            [&](const CompiledFile& file) { return viewLayout_.supportUIBinding(file, params); });
}

std::string IDEServiceImpl::getUIBindings(const CursorParams& params, KVLSerializeFormat format) {
    return designerAnswer(params.uri, "IDEViewLayoutProvider::getViewLayoutData",
                          [&](const CompiledFile& file) { return viewLayout_.getUIBindings(file, params, format); });
}

void IDEServiceImpl::editUIBindings(const CursorParams& params, const std::string& newData, KVLSerializeFormat format,
                                    UIBindingEditResult& result) {
    result = designerAnswer(params.uri, "IDEViewLayoutProvider::editViewLayoutData", [&](const CompiledFile& file) {
        return viewLayout_.editUIBindings(file, params, newData, format);
    });
}

void IDEServiceImpl::scanUIClasses(ViewClassInfoResult& result) { result = viewLayout_.scanUIClasses(); }

}  // namespace voxc
