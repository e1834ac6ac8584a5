#pragma once
// Smart enter: at a place that takes a file path, a constant of an enumeration-like class or a
// true/false value, the editor offers a picker, a choice list or a switch.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ide/ide_records.h"
#include "tree/tree.h"
#include "util/context.h"

namespace voxc {

// The first construct, outer before inner and in source order, that holds the cursor and takes a
// value the editor can offer.
class FindSmartEnterAtCursor {
public:
    static std::optional<SmartEnterResult> search(const ContextPtr& context,
                                                  const std::shared_ptr<CompilationUnitTree>& unit,
                                                  const CursorParams& params);
};

}  // namespace voxc
