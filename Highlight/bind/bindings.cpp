// The module surface the page sees: shared objects behind shared_ptr handles, records as copied values.
// Engine errors cross as thrown values; the binding layer refuses arguments of the wrong class itself.
#include <emscripten/bind.h>

#include "engine.h"

using namespace emscripten;
using namespace lumatrace;

namespace {

// Taking the configuration by value gives the engine settings of its own: changes the script makes
// to its HighlightConfig object after construction don't reach it.
std::shared_ptr<HighlightEngine> makeEngine(HighlightConfig config) {
    return std::make_shared<HighlightEngine>(config);
}
// The first string is moved into the document, while the content is only viewed during
// construction, because splitLines copies each line out of it. Nothing in the document points into
// the arguments once the call returns.
std::shared_ptr<Document> makeDocument(std::string uri, std::string content) {
    return std::make_shared<Document>(std::move(uri), content);
}

// The spans of a line range as one Int32Array of the script's own (a copy, so it outlives the next call).
val packedSpans(const DocumentHighlight& result, std::uint32_t firstLine, std::uint32_t lineCount) {
    // Kept between calls so that its capacity is reused. It has to be cleared each time, because
    // packSpans appends and would leave the previous call's spans in front.
    static std::vector<std::int32_t> words;
    static const val copy = val::global("Int32Array");
    words.clear();
    result.packSpans(firstLine, lineCount, words);
    // The memory view points straight into the WebAssembly heap and goes stale when the vector
    // reallocates or the memory grows. Building a new Int32Array from it copies the words while
    // the view still holds. Two spans give 14 words, which the script steps through by seven.
    return copy.new_(typed_memory_view(words.size(), words.data()));
}

// Gives a list type the same script methods under a name of its own, so that the lists read alike
// on the page. Because class_<List> depends on a template parameter, the first chained call needs
// the template keyword.
template <class List, class Item>
void bindList(const char* name) {
    class_<List>(name)
        .template constructor<>()
        .function("get", &List::get)
        .function("set", &List::set)
        .function("add", &List::add)
        .function("remove", &List::remove)
        .function("isEmpty", &List::isEmpty)
        .function("size", &List::size);
}

}  // namespace

// Types registered with smart_ptr but no constructor can't be created by the script; it receives
// them from calls such as analyze. A record read through a property is a copy, so changing a
// nested one, such as the start of a range, takes effect once it is assigned back to its owner.
EMSCRIPTEN_BINDINGS(lumatrace) {
    class_<HighlightConfig>("HighlightConfig")
        .constructor<>()
        .property("showIndex", &HighlightConfig::showIndex)
        .property("inlineStyle", &HighlightConfig::inlineStyle);

    // Document counts columns and indexes in code points, while script strings count UTF-16 units.
    // A character outside the basic plane is one column here but adds two to the string's length,
    // so the page has to convert before it slices its own text.
    class_<TextPosition>("TextPosition")
        .constructor<>()
        .property("line", &TextPosition::line)
        .property("column", &TextPosition::column)
        .property("index", &TextPosition::index);

    class_<TextRange>("TextRange")
        .constructor<>()
        .property("start", &TextRange::start)
        .property("end", &TextRange::end);

    class_<InlineStyle>("InlineStyle")
        .constructor<>()
        .property("foreground", &InlineStyle::foreground)
        .property("background", &InlineStyle::background)
        .property("isBold", &InlineStyle::isBold)
        .property("isItalic", &InlineStyle::isItalic)
        .property("isStrikethrough", &InlineStyle::isStrikethrough);

    class_<TokenSpan>("TokenSpan")
        .constructor<>()
        .property("range", &TokenSpan::range)
        .property("styleId", &TokenSpan::styleId)
        .property("inlineStyle", &TokenSpan::inlineStyle);

    bindList<TokenSpanList, TokenSpan>("TokenSpanList");

    class_<LineHighlight>("LineHighlight")
        .constructor<>()
        .property("spans", &LineHighlight::spans)
        .function("toJson", &LineHighlight::toJson);

    bindList<LineHighlightList, LineHighlight>("LineHighlightList");

    // To analyse line by line, a script fills this in as DocumentAnalyzer::analyze does: state 0
    // and offset 0 for the first line, then the end state of the line before and the sum of all
    // characters and breaks so far.
    class_<TextLineInfo>("TextLineInfo")
        .constructor<>()
        .property("line", &TextLineInfo::line)
        .property("startState", &TextLineInfo::startState)
        .property("startCharOffset", &TextLineInfo::startCharOffset);

    class_<LineAnalyzeResult>("LineAnalyzeResult")
        .constructor<>()
        .property("highlight", &LineAnalyzeResult::highlight)
        .property("endState", &LineAnalyzeResult::endState)
        .property("charCount", &LineAnalyzeResult::charCount);

    // An analyzer returns the same DocumentHighlight object from each analysis, so a handle the
    // script kept from an earlier call shows the newer result. The two change counters have
    // getters and no setters, which makes them read-only for the page.
    class_<DocumentHighlight>("DocumentHighlight")
        .smart_ptr<std::shared_ptr<DocumentHighlight>>("DocumentHighlight")
        .property("lines", &DocumentHighlight::lines)
        .property("firstChangedLine",
                  optional_override([](const DocumentHighlight& result) { return result.firstChangedLine; }))
        .property("changedLineCount",
                  optional_override([](const DocumentHighlight& result) { return result.changedLineCount; }))
        .function("lineCount", optional_override([](const DocumentHighlight& result) { return result.lines.size(); }))
        .function("spans", &packedSpans)
        .function("toJson", &DocumentHighlight::toJson);

    class_<SyntaxRule>("SyntaxRule")
        .smart_ptr<std::shared_ptr<SyntaxRule>>("SyntaxRule")
        .function("getName", optional_override([](const SyntaxRule& rule) { return rule.name; }));

    class_<TextAnalyzer>("TextAnalyzer")
        .smart_ptr<std::shared_ptr<TextAnalyzer>>("TextAnalyzer")
        .function("analyzeText", optional_override([](const TextAnalyzer& analyzer, const std::string& text) {
                      return analyzer.analyzeText(text);
                  }))
        .function("analyzeLine",
                  optional_override([](const TextAnalyzer& analyzer, const std::string& text,
                                       const TextLineInfo& info) { return analyzer.analyzeLine(text, info); }));

    // Cutting a text yields none, LF or CRLF; a lone "\r" stays inside the text of its line.
    enum_<LineEnding>("LineEnding")
        .value("none", LineEnding::none)
        .value("LF", LineEnding::LF)
        .value("CRLF", LineEnding::CRLF)
        .value("CR", LineEnding::CR);

    class_<DocumentLine>("DocumentLine")
        .constructor<>()
        .property("text", &DocumentLine::text)
        .property("ending", &DocumentLine::ending);

    // The lambdas for getUri and getLine return by value although the methods return references.
    // The script thus holds its own copy, not a reference into lines that an edit may move or
    // erase.
    class_<Document>("Document")
        .smart_ptr_constructor("Document", &makeDocument)
        .function("getUri", optional_override([](const Document& document) { return document.getUri(); }))
        .function("getText", &Document::getText)
        .function("totalChars", &Document::totalChars)
        .function("getLineCharCount", &Document::getLineCharCount)
        .function("getLineCount", &Document::getLineCount)
        .function("getLine", optional_override(
                                 [](const Document& document, std::uint32_t line) { return document.getLine(line); }))
        .function("charIndexOfLine", &Document::charIndexOfLine)
        .function("charIndexToPosition", &Document::charIndexToPosition);

    // Embind tells overloads apart by their number of arguments: two select the form with a range,
    // three the form with character offsets. Another overload would need a different count.
    class_<DocumentAnalyzer>("DocumentAnalyzer")
        .smart_ptr<std::shared_ptr<DocumentAnalyzer>>("DocumentAnalyzer")
        .function("analyze", &DocumentAnalyzer::analyze)
        .function("analyzeIncremental",
                  optional_override([](DocumentAnalyzer& analyzer, const TextRange& range, const std::string& text) {
                      return analyzer.analyzeIncremental(range, text);
                  }))
        .function("analyzeIncremental", optional_override([](DocumentAnalyzer& analyzer, std::uint32_t start,
                                                             std::uint32_t end, const std::string& text) {
                      return analyzer.analyzeIncremental(start, end, text);
                  }))
        .function("getDocument",
                  optional_override([](const DocumentAnalyzer& analyzer) { return analyzer.getDocument(); }));

    class_<HighlightEngine>("HighlightEngine")
        .smart_ptr_constructor("HighlightEngine", &makeEngine)
        .function("registerStyleName", &HighlightEngine::registerStyleName)
        .function("getStyleName", &HighlightEngine::getStyleName)
        .function("compileSyntaxFromJson", optional_override([](HighlightEngine& engine, const std::string& json) {
                      return engine.compileSyntaxFromJson(json);
                  }))
        .function("compileSyntaxFromFile", optional_override([](HighlightEngine& engine, const std::string& path) {
                      return engine.compileSyntaxFromFile(path);
                  }))
        .function("getSyntaxRuleByName", optional_override([](const HighlightEngine& engine, const std::string& name) {
                      return engine.getSyntaxRuleByName(name);
                  }))
        .function("getSyntaxRuleByExtension",
                  optional_override([](const HighlightEngine& engine, const std::string& extension) {
                      return engine.getSyntaxRuleByExtension(extension);
                  }))
        .function("createAnalyzerByName", optional_override([](const HighlightEngine& engine, const std::string& name) {
                      return engine.createAnalyzerByName(name);
                  }))
        .function("createAnalyzerByExtension",
                  optional_override([](const HighlightEngine& engine, const std::string& extension) {
                      return engine.createAnalyzerByExtension(extension);
                  }))
        .function("loadDocument", optional_override([](HighlightEngine& engine, std::shared_ptr<Document> document) {
                      // The document arrives as a shared pointer, so the script's handle and the
                      // engine refer to one object, not to two copies of the lines.
                      return engine.loadDocument(document);
                  }))
        .function("removeDocument", &HighlightEngine::removeDocument);
}
