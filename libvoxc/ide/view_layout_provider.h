#pragma once
// The layout designer's requests: whether the class at the cursor can be designed, its layout as layout
// text or JSON, the edits that replace its layout variables by a new layout, and the component classes
// with the properties the designer may edit. They answer only for the Android target; elsewhere every
// answer is empty.
#include <memory>
#include <string>
#include <vector>

#include "diag/diagnostic.h"
#include "ide/ide_provider_base.h"
#include "ide/ide_records.h"

namespace voxc {

class IDEViewLayoutProvider : public IDEProviderBase {
public:
    using IDEProviderBase::IDEProviderBase;

    // Whether the requests answer at all: elsewhere than on Android nothing is compiled for them.
    bool onAndroid() const;

    UIBindingSupportInfo supportUIBinding(const CompiledFile& file, const CursorParams& params) const;
    std::string getUIBindings(const CompiledFile& file, const CursorParams& params, KVLSerializeFormat format) const;
    // No edits at all when the new layout cannot be read or written as source, or when a layout variable
    // of the class is missing from the layout getUIBindings answers (its deletion would lose it unseen).
    UIBindingEditResult editUIBindings(const CompiledFile& file, const CursorParams& params, const std::string& newData,
                                       KVLSerializeFormat format) const;
    ViewClassInfoResult scanUIClasses() const;
};

// Layout text read by the source parser with a handler of its own, so that its reports reach only the
// caller.
struct LayoutText {
    std::shared_ptr<KVLEntity> root;
    std::vector<Diagnostic> diagnostics;
};
LayoutText readLayoutText(const ContextPtr& context, const std::string& text, const Uri& uri, const std::string& path);

}  // namespace voxc
