// The engine's front object: configuration, style registry, compiled rules and the document table.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document.h"
#include "line_analyzer.h"
#include "syntax_rule.h"

namespace lumatrace {

class TextAnalyzer {
public:
    TextAnalyzer(std::shared_ptr<const SyntaxRule> rule, HighlightConfig config) : analyzer_(std::move(rule), config) {}

    LineAnalyzeResult analyzeLine(std::string_view text, const TextLineInfo& info) const {
        return analyzer_.analyzeLine(text, info);
    }
    // Every line of the text in turn, each starting in the state the one before ended in.
    std::shared_ptr<DocumentHighlight> analyzeText(std::string_view text) const;

private:
    LineAnalyzer analyzer_;
};

// The extension of a URI's file name, "." included; empty when it has none.
std::string extensionOfUri(std::string_view uri);

class HighlightEngine {
public:
    explicit HighlightEngine(HighlightConfig config) : config_(config) {}

    void registerStyleName(const std::string& name, std::int32_t id) { styles_.registerStyle(name, id); }
    std::string getStyleName(std::int32_t id) const { return styles_.getStyleName(id); }

    std::shared_ptr<SyntaxRule> compileSyntaxFromJson(std::string_view json);
    std::shared_ptr<SyntaxRule> compileSyntaxFromFile(const std::string& path);
    std::shared_ptr<SyntaxRule> getSyntaxRuleByName(std::string_view name) const;
    std::shared_ptr<SyntaxRule> getSyntaxRuleByExtension(std::string_view extension) const;
    std::shared_ptr<TextAnalyzer> createAnalyzerByName(std::string_view name) const;
    std::shared_ptr<TextAnalyzer> createAnalyzerByExtension(std::string_view extension) const;

    // The analyzer already held under the document's URI, else a new one when a rule claims its extension.
    std::shared_ptr<DocumentAnalyzer> loadDocument(const std::shared_ptr<Document>& document);
    void removeDocument(const std::string& uri) { documents_.erase(uri); }

    const HighlightConfig& config() const { return config_; }

private:
    HighlightConfig config_;
    std::vector<std::shared_ptr<SyntaxRule>> rules_;
    std::unordered_map<std::string, std::shared_ptr<DocumentAnalyzer>> documents_;
    StyleMapping styles_;
};

}  // namespace lumatrace
