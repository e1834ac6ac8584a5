#pragma once
// The base of the Android processors that take more than the one text "参数": each names its phase and
// declaration levels and fills in its parameters.
#include <memory>
#include <vector>

#include "annotate/annotation_processor.h"
#include "util/name_table.h"

namespace voxc {

class AndroidProcessor : public AnnotationProcessor {
public:
    AndroidProcessor(const ContextPtr& context, int32_t phase, uint64_t levels)
        : names_(NameTable::instance(context)), phase_(phase), levels_(levels) {}
    int32_t phase() const override { return phase_; }
    uint64_t levels() const override { return levels_; }
    const std::vector<AnnotationParameter>& parameters() const override { return parameters_; }

protected:
    std::shared_ptr<NameTable> names_;
    std::vector<AnnotationParameter> parameters_;

private:
    int32_t phase_;
    uint64_t levels_;
};

}  // namespace voxc
