#include "backend/output_file_owners.h"

#include "diag/messages.h"
#include "util/options.h"
#include "util/source_manager.h"

namespace voxc {

bool OutputFileOwners::claim(const std::string& path, const ClassTree& cls, const ClassSymbol& symbol) {
    std::string fullName = symbol.fullName ? symbol.fullName->getString() : symbol.nameText();
    auto [it, fresh] = owners_.emplace(path, fullName);
    if (fresh || it->second == fullName) return true;
    auto sources = SourceManager::instance(context_);
    // The file is refused, as a write that cannot be done; the reason names the class that holds it.
    reportAt(*Messages::instance(context_), sources->uriOf(cls.source), cls.range(), int32_t(LogLevel::ERROR),
             "output.file.write-failed", {path, "类\"" + it->second + "\"已写入同名文件"});
    return false;
}

}  // namespace voxc
