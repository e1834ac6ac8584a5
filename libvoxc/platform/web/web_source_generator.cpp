#include "platform/web/web_source_generator.h"

#include <cstdio>

#include "backend/binary_io.h"
#include "backend/build_files.h"
#include "code/symbol_table.h"
#include "diag/messages.h"
#include "enter/target_output.h"
#include "platform/web/html_tree_lower.h"
#include "platform/web/web_properties.h"
#include "util/name_table.h"
#include "util/options.h"
#include "util/source_manager.h"

namespace voxc {

std::string htmlPage(const std::string& windowName, const std::string& head) {
    return "<!DOCTYPE html>\n"
           "<html lang=\"zh-CN\">\n"
           "<head>\n"
           "    <meta charset=\"UTF-8\">\n"
           "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
           "    " + head + "\n"
           "</head>\n"
           "\n"
           "<body>\n"
           "<script type=\"module\">\n"
           "    import {" + windowName + "} from './" + windowName + ".js';\n"
           "    let window = new " + windowName + "();\n"
           "    window.onInit();\n"
           "</script>\n"
           "</body>\n"
           "</html>\n";
}

WebSourceGenerator::WebSourceGenerator(const ContextPtr& context)
    : PlatformCodeGenerator(TargetOutput::instance(context)), context_(context) {}

bool WebSourceGenerator::claimFileName(const std::shared_ptr<ClassTree>& cls, const ClassSymbol& symbol) {
    std::string fullName = symbol.fullName ? symbol.fullName->getString() : symbol.nameText();
    auto [it, fresh] = fileOwners_.emplace(symbol.outputName, fullName);
    if (fresh || it->second == fullName) return true;
    auto sources = SourceManager::instance(context_);
    // The file is refused, as a write that cannot be done; the reason names the class that holds it.
    reportAt(*Messages::instance(context_), sources->uriOf(cls->source), cls->range(), int32_t(LogLevel::ERROR),
             "output.file.write-failed",
             {output_->webSourceDir + "/" + symbol.outputName + ".js", "类\"" + it->second + "\"已写入同名文件"});
    return false;
}

void WebSourceGenerator::generateClass(const std::shared_ptr<ClassTree>& cls) {
    auto symbol = symbolAs<ClassSymbol>(cls->symbol);
    if (!symbol || !symbol->forceOutput || symbol->hasFlag(FLAG_FORBID_OUTPUT) || symbol->isTemplate()) return;
    if (!claimFileName(cls, *symbol)) return;
    CodeWriter out;
    JsFileGenerator(context_).generate(cls, out);
    const std::string& folder = output_->webSourceDir;
    if (folder.empty()) return;
    std::string fileName = symbol->outputName + ".js";
    if (!writeOutputFile(context_, folder + "/" + fileName, out.text())) return;

    auto& lines = lineMap_.files[fileName];
    auto sources = SourceManager::instance(context_);
    for (const auto& entry : out.lineMap()) {
        lines[entry.outputLine] = {int64_t(entry.source), entry.sourceLine};
        if (!lineMap_.sourcePaths.count(int64_t(entry.source)))
            if (auto source = sources->sourceOf(entry.source))
                lineMap_.sourcePaths[int64_t(entry.source)] = source->getPath();
    }

    auto symbols = SymbolTable::instance(context_);
    auto page = symbols->platformClasses.find("网页");
    if (page == symbols->platformClasses.end() || page->second == symbol || !derivesFrom(symbol, page->second)) return;
    std::string head;
    for (const auto& value : propertyValues(*symbol, NameTable::instance(context_)->extraMetadata)) head += value + "\n";
    writeOutputFile(context_, folder + "/" + symbol->outputName + ".html", htmlPage(symbol->outputName, head));
}

void WebSourceGenerator::finishOutput() {
    const std::string& path = Options::instance(context_)->lineMapPath;
    if (path.empty()) return;
    ByteWriter out;
    out.bytes("VSM");
    out.integer(uint32_t(1));
    out.integer(uint32_t(lineMap_.sourcePaths.size()));
    for (const auto& [id, sourcePath] : lineMap_.sourcePaths) {
        out.integer(id);
        out.text(sourcePath);
    }
    out.integer(uint32_t(lineMap_.files.size()));
    for (const auto& [file, lines] : lineMap_.files) {
        out.text(file);
        out.integer(uint32_t(lines.size()));
        for (const auto& [outputLine, source] : lines) {
            out.integer(outputLine);
            out.integer(source.first);
            out.integer(source.second);
        }
    }
    out.integer(uint32_t(0));
    if (!replaceFile(path, out.data()).empty()) std::printf("Failed to write source mapping to: %s\n", path.c_str());
}

}  // namespace voxc
