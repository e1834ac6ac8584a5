/*
 * Writes a component tree as source text, one annotation line and one variable line per component.
 * The visit methods append to a shared buffer and, on a bad name or missing value, only clear a
 * shared flag and carry on; generate resets both first and checks the flag last, so the caller's
 * text is left untouched on failure.
 */
#include "ide/ui_binding_generator.h"

#include <string_view>

#include "ide/kvl_format.h"
#include "parse/lexer.h"

namespace voxc {

namespace {

// Exactly one identifier: no keyword, no blank, nothing else.
bool isIdentifier(std::string_view text) {
    if (text.empty()) return false;
    Lexer lexer{std::string(text)};
    // The first token must span the whole text: "a b" starts with an identifier of length 1, but
    // the text has 3 bytes, so it is refused.
    return lexer.lex() == TokenKind::IDENTIFIER && lexer.length() == text.size();
}

// Identifiers joined by dots.
bool isDottedName(std::string_view text) {
    for (size_t dot; (dot = text.find('.')) != std::string_view::npos; text.remove_prefix(dot + 1))
        if (!isIdentifier(text.substr(0, dot))) return false;
    return isIdentifier(text);
}

std::string nameOf(const NamePtr& name) { return name ? name->getString() : std::string(); }

}  // namespace

bool UIBindingGenerator::generate(const std::shared_ptr<KVLEntity>& root, std::string& out) {
    out_.clear();
    valid_ = root != nullptr;
    if (root) visitEntity(root, std::string());
    if (!valid_) return false;
    out = std::move(out_);
    return true;
}

void UIBindingGenerator::visitEntity(const std::shared_ptr<KVLEntity>& entity, const std::string& parentName) {
    std::string name;
    if (entity->nameProp && entity->nameProp->propValue && entity->nameProp->propValue->value.isText())
        name = entity->nameProp->propValue->value.text;
    if (!isIdentifier(name)) valid_ = false;
    std::string className = entity->entityClass ? nameOf(entity->entityClass->className) : std::string();
    if (!isDottedName(className)) valid_ = false;

    // An empty parent name marks the root, which is why generate starts with one and each child
    // gets its parent's variable name.
    out_ += indent_ + "@组件配置(" + (parentName.empty() ? "根布局 = 真" : "父布局 = " + parentName);
    if (!entity->properties.empty()) {
        out_ += ", {";
        for (size_t i = 0; i < entity->properties.size(); ++i) {
            if (i) out_ += ", ";
            visitNode(entity->properties[i], name);
        }
        out_ += "}";
    }
    out_ += ")\n";
    out_ += indent_ + "变量 " + name + ": " + className + "\n";
    // Children come after the component's own variable line, so a parent is declared before the
    // annotations that refer to it.
    for (const auto& child : entity->children) visitNode(child, name);
}

void UIBindingGenerator::visitProperty(const std::shared_ptr<KVLProperty>& property, const std::string&) {
    std::string name = property->propName ? nameOf(property->propName->name) : std::string();
    if (!isIdentifier(name) || !property->propValue || property->propValue->value.isNone()) valid_ = false;
    if (property->isAt) out_ += "$";
    out_ += name + " = ";
    if (property->propValue) out_ += constantLiteral(property->propValue->value);
}

}  // namespace voxc
