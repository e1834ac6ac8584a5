/*
 * Guards a shared output folder against name clashes and collects the line map as files are
 * written. A class passes claim before its file goes to write; a successful write adds its lines
 * to lineMap_, which writeLineMap saves once the files are done.
 */
#include "backend/generated_files.h"

#include <cstdio>

#include "backend/build_files.h"
#include "diag/messages.h"
#include "util/options.h"
#include "util/source_manager.h"

namespace voxc {

GeneratedFiles::GeneratedFiles(ContextPtr context, std::string folder, std::string extension)
    : context_(std::move(context)), folder_(std::move(folder)), extension_(std::move(extension)) {}

bool GeneratedFiles::claim(const std::shared_ptr<ClassTree>& cls, const ClassSymbol& symbol) {
    std::string fullName = symbol.fullName ? symbol.fullName->getString() : symbol.nameText();
    // emplace leaves an existing owner in place, so the same class may claim twice: with A held by
    // p.A, p.A passes again and q.A is refused.
    auto [it, fresh] = owners_.emplace(symbol.outputName, fullName);
    if (fresh || it->second == fullName) return true;
    auto sources = SourceManager::instance(context_);
    // The file is refused, as a write that cannot be done; the reason names the class that holds it.
    reportAt(*Messages::instance(context_), sources->uriOf(cls->source), cls->range(), int32_t(LogLevel::ERROR),
             "output.file.write-failed", {folder_ + "/" + fileName(symbol), "类\"" + it->second + "\"已写入同名文件"});
    return false;
}

bool GeneratedFiles::write(const std::string& name, const CodeWriter& file) {
    if (folder_.empty()) return false;
    // A failed write returns before the map is touched, so the map lists no file that was not
    // written.
    if (!writeOutputFile(context_, folder_ + "/" + name, file.text())) return false;
    auto& lines = lineMap_.files[name];
    auto sources = SourceManager::instance(context_);
    for (const auto& entry : file.lineMap()) {
        lines[entry.outputLine] = {int64_t(entry.source), entry.sourceLine};
        if (!lineMap_.sourcePaths.count(int64_t(entry.source)))
            if (auto source = sources->sourceOf(entry.source))
                lineMap_.sourcePaths[int64_t(entry.source)] = source->getPath();
    }
    return true;
}

void GeneratedFiles::writeLineMap() const {
    const std::string& path = Options::instance(context_)->lineMapPath;
    if (path.empty()) return;
    // The qualifier is needed because the member of the same name hides the free function; a
    // non-empty result means failure.
    if (!voxc::writeLineMap(path, lineMap_).empty())
        std::printf("Failed to write source mapping to: %s\n", path.c_str());
}

}  // namespace voxc
