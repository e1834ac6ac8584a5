/*
 * Turns each class meant for output into a JavaScript module and, for a class derived from the one
 * registered as 网页, also writes an HTML page that imports the module and starts it. Classes come
 * in one at a time through generateClass, which shares files_ with finishOutput. The line map is
 * written by finishOutput, so that call belongs after the last class.
 */
#include "platform/web/web_source_generator.h"

#include "backend/build_files.h"
#include "code/property_values.h"
#include "code/super_chain.h"
#include "code/symbol_table.h"
#include "enter/target_output.h"
#include "platform/web/html_tree_lower.h"
#include "util/name_table.h"

namespace voxc {

// windowName serves both as the exported name and as the file name in the import, so page and
// module must lie in the same folder and share that name.
std::string htmlPage(const std::string& windowName, const std::string& head) {
    return "<!DOCTYPE html>\n"
           "<html lang=\"zh-CN\">\n"
           "<head>\n"
           "    <meta charset=\"UTF-8\">\n"
           "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
           "    " +
           head +
           "\n"
           "</head>\n"
           "\n"
           "<body>\n"
           "<script type=\"module\">\n"
           "    import {" +
           windowName + "} from './" + windowName +
           ".js';\n"
           "    let window = new " +
           windowName +
           "();\n"
           "    window.onInit();\n"
           "</script>\n"
           "</body>\n"
           "</html>\n";
}

WebSourceGenerator::WebSourceGenerator(const ContextPtr& context)
    : PlatformCodeGenerator(TargetOutput::instance(context)), context_(context),
      files_(context, output_->webSourceDir, ".js") {}

void WebSourceGenerator::generateClass(const std::shared_ptr<ClassTree>& cls) {
    auto symbol = symbolAs<ClassSymbol>(cls->symbol);
    if (!symbol || !symbol->forceOutput || symbol->hasFlag(FLAG_FORBID_OUTPUT) || symbol->isTemplate()) return;
    // A class that can't be claimed, or whose module can't be written below, gets no page either.
    if (!files_.claim(cls, *symbol)) return;
    CodeWriter out;
    JsFileGenerator(context_).generate(cls, out);
    if (!files_.write(*symbol, out)) return;

    auto symbols = SymbolTable::instance(context_);
    auto page = symbols->platformClasses.find("网页");
    // The registered page class itself gets no page, only classes that extend it.
    if (page == symbols->platformClasses.end() || page->second == symbol || !classExtends(symbol, page->second)) return;
    std::string head;
    for (const auto& value : propertyValues(*symbol, NameTable::instance(context_)->extraMetadata))
        head += value + "\n";
    writeOutputFile(context_, files_.folder() + "/" + symbol->outputName + ".html", htmlPage(symbol->outputName, head));
}

void WebSourceGenerator::finishOutput() { files_.writeLineMap(); }

}  // namespace voxc
