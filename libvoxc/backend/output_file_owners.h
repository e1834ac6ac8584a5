#pragma once
// Which class each generated file of a flat output folder belongs to. The output names of classes of
// different packages may meet in one folder; a second class whose file is taken is refused with an
// error rather than silently replacing the first one's file.
#include <map>
#include <string>

#include "code/symbol.h"
#include "tree/tree.h"
#include "util/context.h"

namespace voxc {

class OutputFileOwners {
public:
    explicit OutputFileOwners(ContextPtr context) : context_(std::move(context)) {}

    // True when the file named by `path` is free or already the class's own; otherwise false, with the
    // error "output.file.write-failed" at the class naming the class that holds the file.
    bool claim(const std::string& path, const ClassTree& cls, const ClassSymbol& symbol);

private:
    ContextPtr context_;
    std::map<std::string, std::string> owners_;  // file path → full name of the class written there
};

}  // namespace voxc
