/*
 * Turns source text into styled spans by way of compiled syntax rules. Compiled rules collect in
 * one list, which the name and extension lookups scan, so a rule has to be compiled before an
 * analyzer can be made for it. Whole texts are then run line by line, while documents get an
 * analyzer that is kept under their URI.
 */
#include "engine.h"

namespace lumatrace {

std::shared_ptr<DocumentHighlight> TextAnalyzer::analyzeText(std::string_view text) const {
    auto result = std::make_shared<DocumentHighlight>();
    std::int32_t state = 0;
    std::uint32_t index = 0;
    std::uint32_t number = 0;
    for (const DocumentLine& line : splitLines(text)) {
        // Lines can't be analysed alone or out of order: each needs the end state and the running
        // character offset left by those before it.
        LineAnalyzeResult analysed = analyzer_.analyzeLine(line.text, {number++, state, index});
        index += analysed.charCount + endingLength(line.ending);
        state = analysed.endState;
        result->lines.items().push_back(std::move(analysed.highlight));
    }
    return result;
}

std::string extensionOfUri(std::string_view uri) {
    const auto slash = uri.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? uri : uri.substr(slash + 1);
    if (file.empty() || file == "." || file == "..") return {};
    const auto dot = file.rfind('.');
    // A dot in first place marks a hidden file, not an extension: "a/.rc" gives nothing, while
    // "a/b.tar.gz" gives ".gz".
    if (dot == std::string_view::npos || dot == 0) return {};
    return std::string(file.substr(dot));
}

std::shared_ptr<SyntaxRule> HighlightEngine::compileSyntaxFromJson(std::string_view json) {
    auto rule = SyntaxRuleCompiler(styles_, config_.inlineStyle).compile(json);
    rules_.push_back(rule);
    return rule;
}

std::shared_ptr<SyntaxRule> HighlightEngine::compileSyntaxFromFile(const std::string& path) {
    auto rule = SyntaxRuleCompiler(styles_, config_.inlineStyle).compileFromFile(path);
    rules_.push_back(rule);
    return rule;
}

std::shared_ptr<SyntaxRule> HighlightEngine::getSyntaxRuleByName(std::string_view name) const {
    // The scan runs in compile order, so of two rules with the same name the earlier one wins.
    for (const auto& rule : rules_)
        if (rule->name == name) return rule;
    return nullptr;
}

std::shared_ptr<SyntaxRule> HighlightEngine::getSyntaxRuleByExtension(std::string_view extension) const {
    // Without this check an empty extension would become "." below; "cpp" becomes ".cpp".
    if (extension.empty()) return nullptr;
    std::string wanted(extension);
    if (wanted[0] != '.') wanted.insert(0, 1, '.');
    for (const auto& rule : rules_)
        if (rule->fileExtensions.count(wanted)) return rule;
    return nullptr;
}

std::shared_ptr<TextAnalyzer> HighlightEngine::createAnalyzerByName(std::string_view name) const {
    auto rule = getSyntaxRuleByName(name);
    return rule ? std::make_shared<TextAnalyzer>(rule, config_) : nullptr;
}

std::shared_ptr<TextAnalyzer> HighlightEngine::createAnalyzerByExtension(std::string_view extension) const {
    auto rule = getSyntaxRuleByExtension(extension);
    return rule ? std::make_shared<TextAnalyzer>(rule, config_) : nullptr;
}

std::shared_ptr<DocumentAnalyzer> HighlightEngine::loadDocument(const std::shared_ptr<Document>& document) {
    if (!document) return nullptr;
    if (auto known = documents_.find(document->getUri()); known != documents_.end()) return known->second;
    auto rule = getSyntaxRuleByExtension(extensionOfUri(document->getUri()));
    // Nothing is stored on this path, so a later call can succeed once a fitting rule is compiled.
    if (!rule) return nullptr;
    auto analyzer = std::make_shared<DocumentAnalyzer>(document, rule, config_);
    documents_.emplace(document->getUri(), analyzer);
    return analyzer;
}

}  // namespace lumatrace
