#pragma once
// The class files a code generator writes into one flat folder, and the line map of the build. Classes of
// every package share the folder, so a second class whose file name is taken is refused with an error
// rather than silently replacing the first one's file.
#include <map>
#include <memory>
#include <string>

#include "backend/source_mapping.h"
#include "backend/target_printer.h"
#include "code/symbol.h"
#include "tree/tree.h"
#include "util/context.h"

namespace voxc {

class GeneratedFiles {
public:
    // Files are named output name + `extension` in `folder` (empty: nothing is written).
    GeneratedFiles(ContextPtr context, std::string folder, std::string extension);

    // Takes the class's file name; false, with an error at the class, when another class has it.
    bool claim(const std::shared_ptr<ClassTree>& cls, const ClassSymbol& symbol);
    // Writes the file of a claimed class and records its lines in the line map; false when it was not
    // written (an error diagnostic says why, unless there is no output folder).
    bool write(const ClassSymbol& symbol, const CodeWriter& file) { return write(fileName(symbol), file); }
    // The same for a file of any name in the folder, for a target that writes more than one file a class.
    bool write(const std::string& name, const CodeWriter& file);
    // The line-map file, when the `lineMapPath` option names one; a failure is logged on standard output.
    void writeLineMap() const;

    const std::string& folder() const { return folder_; }
    std::string fileName(const ClassSymbol& symbol) const { return symbol.outputName + extension_; }

private:
    ContextPtr context_;
    std::string folder_, extension_;
    std::map<std::string, std::string> owners_;  // output name → full name of the class written there
    LineMapTables lineMap_;
};

}  // namespace voxc
