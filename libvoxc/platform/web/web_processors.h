#pragma once
// The web target's annotations ("附加元数据", "导入JS模块", "外部JS文件", "外部依赖库"), the reference
// analyzer that hands a used member's page metadata and module imports to the class that uses it, and the
// value output rules of style sheets ("@html/css") and images ("@html/image").
#include <map>
#include <memory>
#include <string>

#include "enter/platform_hooks.h"
#include "enter/value_output_rule.h"
#include "util/context.h"

namespace voxc {

class AnnotationManager;

// Registers the four processors and the two value rules.
void registerWebProcessors(AnnotationManager& manager, const ContextPtr& context);

class HtmlReferenceAnalyzer : public PlatformReferenceAnalyzer {
public:
    explicit HtmlReferenceAnalyzer(const ContextPtr& context);
    void visitVar(const std::shared_ptr<VarSymbol>& s, TraceNode& trace) override { receive(s, trace); }
    void visitMethod(const std::shared_ptr<MethodSymbol>& s, TraceNode& trace) override { receive(s, trace); }
    void visitEvent(const std::shared_ptr<EventSymbol>& s, TraceNode& trace) override { receive(s, trace); }

private:
    void receive(const SymbolPtr& member, const TraceNode& trace);
    std::shared_ptr<NameTable> names_;
};

// Each distinct style text becomes one class of vox_user.css; a value beginning with "." names a class
// of the page's own style sheets.
class CSSStyleOutputRule : public ValueOutputRule {
public:
    ExprPtr convertValue(const ConstValue& value, const ValueRuleContext& where) override;
    void emitResources(const ContextPtr& context) override;
    // The rules in the order their styles were first met: (class name, style text).
    const std::vector<std::pair<std::string, std::string>>& rules() const { return rules_; }

private:
    std::map<std::string, std::string> classByStyle_;
    std::vector<std::pair<std::string, std::string>> rules_;
};

// An image of the "res" search scope, copied once into the output's "res" folder.
class ImageResOutputRule : public ValueOutputRule {
public:
    ExprPtr convertValue(const ConstValue& value, const ValueRuleContext& where) override;

private:
    std::map<std::string, std::string> copied_;  // found path → file name in "res"
};

}  // namespace voxc
