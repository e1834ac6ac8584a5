/*
 * Builds the Markdown shown when hovering over a name and the signature help shown inside a call.
 * hover() finds the tree path at the cursor, tries an annotation first, then the symbol the path
 * stands for, and adds the declaration's doc comment when there is one. signatureHelp() uses a
 * search of its own that yields the called method and the index of the argument. Names and types
 * placed outside a code fence go through escapeMarkdown(); fenced signatures stay as written.
 */
#include "ide/ide_hover_provider.h"

#include <cstdio>

#include "annotate/annotation_manager.h"
#include "code/type_relations.h"
#include "ide/cursor_lookups.h"
#include "ide/signature_text.h"
#include "tree/tree_api.h"
#include "util/trace.h"

namespace voxc {
namespace {

constexpr const char* kFence = "```";

// "\n`label`: " — the start of every labelled line.
std::string label(const char* name) { return std::string("\n`") + name + "`: "; }

// "`隐藏`" or "`公开`", then "|`静态`" for a static member.
std::string visibility(const Symbol& symbol, bool withStatic) {
    std::string out = symbol.hasFlag(FLAG_HIDDEN) ? "`隐藏`" : "`公开`";
    if (withStatic && symbol.hasFlag(FLAG_STATIC)) out += "|`静态`";
    return out;
}

std::string annotationText(const std::string& name, const AnnotationProcessor& processor) {
    // The fence opens before the name, so the parameter list is shown as code too.
    std::string out = std::string("**注解属性**\n") + kFence + "vexorin\n@" + name;
    if (processor.parameters().empty()) {
        out += "\n无参数";
    } else {
        out += "\n**参数**";
        for (const auto& p : processor.parameters())
            out += "\n`" + (p.name ? p.name->getString() : std::string()) + "`: " + annotationArgTypeName(p.type);
    }
    return out + "\n" + kFence;
}

std::string classText(const ClassSymbol& cls) {
    std::string out =
        "**类**" + label("类名") + escapeMarkdown(cls.nameText()) + label("属性") + visibility(cls, false);
    // visibility() has already written one attribute, so each further one can start with the "|"
    // separator.
    if (cls.hasFlag(FLAG_FORBID_EXTENDS)) out += "|`禁止继承`";
    if (cls.hasFlag(FLAG_FORBID_NEW)) out += "|`禁止创建对象`";
    return out;
}

std::string variableText(const VarSymbol& variable) {
    return std::string(variable.hasFlag(FLAG_CONSTANT) ? "**常量**" : "**变量**") + label("名称") +
           escapeMarkdown(variable.nameText()) + label("属性") + visibility(variable, true) + label("类型") +
           escapeMarkdown(typeName(variable.type));
}

std::string methodText(const MethodSymbol& method) {
    const char* title = "**方法**";
    const char* keyword = "方法 ";
    switch (method.methodKind) {
        // The comma joins both assignments into one statement, so heading and keyword change
        // together; an ordinary method keeps the defaults above.
        case METHOD_GETTER: title = "**属性读**", keyword = "属性读 "; break;
        case METHOD_SETTER: title = "**属性写**", keyword = "属性写 "; break;
        case METHOD_EVENT_DECL: title = "**定义事件**", keyword = "定义事件 "; break;
        default: break;
    }
    // Inside the fence nothing is interpreted, and no identifier or type text can hold a backtick or a
    // line break that would close it, so the signature stays as written.
    return std::string(title) + label("名称") + escapeMarkdown(method.nameText()) + label("属性") +
           visibility(method, true) + "\n" + kFence + "vexorin\n" + keyword + methodSignature(method, true) + "\n" +
           kFence;
}

// The annotation the cursor is on, or null.
std::shared_ptr<AnnotationTree> annotationAt(const TreePathPtr& path) {
    // A null path means the cursor is not on an annotation, and hover() then goes on to look for a
    // symbol.
    auto annotation = annotationPathOf(path);
    return annotation ? treeAs<AnnotationTree>(annotation->leaf()) : nullptr;
}

// The comment without its delimiters: leading "/" and "*", trailing "*" and "/".
std::string commentBody(const std::string& text) {
    size_t begin = text.find_first_not_of("/*");
    if (begin == std::string::npos) return {};
    size_t end = text.find_last_not_of("*/");
    return text.substr(begin, end + 1 - begin);
}

}  // namespace

std::string escapeMarkdown(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Plain char may be signed, so the byte is made unsigned before the comparisons. The
        // ranges cover ASCII punctuation only: "a_b" becomes "a\_b", while the bytes of a Chinese
        // character in UTF-8 are all 0x80 or above and pass unchanged.
        const auto u = static_cast<unsigned char>(c);
        const bool punctuation = (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) ||
                                 (u >= 0x7B && u <= 0x7E);
        if (punctuation) out += '\\';
        out += c;
    }
    return out;
}

MarkupContent IDEHoverProvider::hover(const CompiledFile& file, const CursorParams& params) const {
    TreePathPtr path = FindTreePathAtCursor::search(file.unit, params);
    if (!path || !path->leaf()) {
        traceLine(std::string(file.request) + ", path or leaf is nullptr");
        return {};
    }
    MarkupContent result;
    result.kind = MarkupKind::MARKDOWN;

    // An annotation settles the request even when no processor is known for it: the answer is then
    // empty Markdown, and no symbol is looked up.
    if (auto annotation = annotationAt(path)) {
        auto manager = AnnotationManager::instance(context_);
        NamePtr name = manager->annotationName(annotation->name);
        auto processor = name ? manager->findProcessor(name) : nullptr;
        if (processor) result.text = annotationText(name->getString(), *processor);
        return result;
    }

    SymbolPtr symbol = getSymbolFromTreePath(path);
    if (!symbol) return result;
    std::string text;
    // The kinds are tried in turn. A symbol of another kind, such as a package, leaves the text
    // empty.
    if (auto cls = symbolAs<ClassSymbol>(symbol)) text = classText(*cls);
    else if (auto variable = symbolAs<VarSymbol>(symbol)) text = variableText(*variable);
    else if (symbol->getKind() == SymbolKind::METHOD) text = methodText(static_cast<const MethodSymbol&>(*symbol));

    // A symbol without a declaration tree, or with one that cannot carry annotations, casts to
    // null and simply gets no remark line.
    auto declaration = std::dynamic_pointer_cast<AnnotatedTree>(TreeApi::instance(context_)->declarationOf(symbol));
    if (declaration && declaration->docComment)
        text += "\n`备注`:" + escapeMarkdown(commentBody(declaration->docComment->text));
    result.text = std::move(text);
    return result;
}

SignatureHelpResult IDEHoverProvider::signatureHelp(const CompiledFile& file, const SignatureHelpParams& params) const {
    auto found = FindMethodInvokeAtCursor::search(file.unit, params);
    auto method = symbolAs<MethodSymbol>(found.method);
    if (!method) {
        traceLine(std::string(file.request) + ": not found invoke method");
        return {};
    }
    // For a method with two parameters the indexes 0 and 1 pass and 2 is turned away; a method
    // without parameters has no valid index and ends here too. This check is what makes the
    // element access below valid.
    if (found.argumentIndex < 0 || size_t(found.argumentIndex) >= method->parameters.size()) {
        std::fprintf(stderr, "%s: arg index > param count\n", std::string(file.request).c_str());
        std::fflush(stderr);
        return {};
    }
    const auto& parameter = method->parameters[size_t(found.argumentIndex)];
    SignatureHelpResult result;
    result.signature = methodSignature(*method, true);
    result.activeParameter = parameter->nameText() + ": " + typeName(parameter->type);
    return result;
}

}  // namespace voxc
