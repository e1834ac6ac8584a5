/*
 * Walks a unit's tree for a place at the cursor where the editor can offer a value, and describes
 * the offer as a kind, a range to replace and a format whose %s takes the chosen text. Each visit
 * method tries its own node before descending, so an outer construct that yields an offer hides
 * those inside it. Variables, assignments and calls hand the expected type to classify, which
 * picks the kind; annotations skip that step and are recognised by name alone.
 */
#include "ide/smart_enter.h"

#include "code/symbol_table.h"
#include "code/type.h"
#include "code/type_relations.h"
#include "ide/cursor_lookups.h"
#include "tree/tree_visitor.h"

namespace voxc {
namespace {

// Annotations whose argument names a file.
constexpr const char* kFileAnnotations[] = {
    "安卓资源.图片", "安卓资源.动画", "安卓资源.布局", "安卓资源.XML", "附加资源",
    "安卓资源",      "外部Java文件",  "外部依赖库",    "外部动态库",   "外部源文件",
};

// "a.b.c" of an annotation's name.
std::string dottedName(const ExprPtr& name) {
    // Recurses down the target, so "a.b.c" grows from "a" over "a.b". Any other expression gives
    // an empty text, and the leading dot this leaves matches no entry of kFileAnnotations.
    if (auto id = treeAs<IdentifierTree>(name)) return id->name ? id->name->getString() : "";
    if (auto access = treeAs<FieldAccessTree>(name)) {
        std::string member = access->member && access->member->name ? access->member->name->getString() : "";
        return dottedName(access->target) + "." + member;
    }
    return {};
}

class Searcher : public TreeSearcher<SmartEnterResult, int> {
public:
    Searcher(const ContextPtr& context, const Position& cursor)
        : symbols_(SymbolTable::instance(context)), cursor_(cursor) {}

    std::optional<SmartEnterResult> visitVariable(const std::shared_ptr<VariableTree>& t, int p) override {
        if (holds(*t)) {
            TypePtr type = t->symbol ? t->symbol->type : t->varType ? t->varType->type : nullptr;
            if (t->init) {
                if (auto r = classify(type, t->init, t->init->range(), "%s")) return r;
            } else {
                // The range runs from the end of the type, or else of the name, to the end of the
                // declaration, so whatever stands between is replaced along with the insertion.
                Position from = t->varType ? t->varType->end : t->name ? t->name->end : t->start;
                if (auto r = classify(type, nullptr, Range{from, t->end}, " = %s")) return r;
            }
        }
        return searchChildren(*t, p);
    }

    std::optional<SmartEnterResult> visitAssign(const std::shared_ptr<AssignTree>& t, int p) override {
        if (holds(*t) && t->target) {
            // Without a value the range starts right after the target, so an "=" already inside
            // the node is replaced, not doubled.
            Range range = t->value ? t->value->range() : Range{t->target->end, t->end};
            if (auto r = classify(t->target->type, t->value, range, t->value ? "%s" : " = %s")) return r;
        }
        return searchChildren(*t, p);
    }

    std::optional<SmartEnterResult> visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, int p) override {
        auto method = symbolAs<MethodSymbol>(t->method);
        if (holds(*t) && method && method->parameters.size() == 1 && method->parameters[0]) {
            const TypePtr& type = method->parameters[0]->type;
            const ExprPtr first = t->arguments.empty() ? nullptr : t->arguments[0];
            if (t->arguments.empty() && t->callee) {
                // The range starts behind the callee and takes in the existing parentheses: in
                // "f()" the "()" is replaced by "(x)".
                if (auto r = classify(type, nullptr, Range{t->callee->end, t->end}, "(%s)")) {
                    // A path goes in as a text; a constant or a truth value as written.
                    if (r->kind == SmartEnterKind::FILE) r->replaceFormat = "(\"%s\")";
                    return r;
                }
            } else if (first && holds(*first)) {
                if (auto r = classify(type, first, first->range(), "%s")) return r;
            }
        }
        return searchChildren(*t, p);
    }

    std::optional<SmartEnterResult> visitAnnotation(const std::shared_ptr<AnnotationTree>& t, int p) override {
        if (!holds(*t)) return searchChildren(*t, p);
        const std::string name = dottedName(t->name);
        bool fileAnnotation = false;
        for (const char* n : kFileAnnotations) fileAnnotation |= name == n;
        if (!fileAnnotation) return searchChildren(*t, p);
        SmartEnterResult r;
        r.kind = SmartEnterKind::FILE;
        r.replaceFormat = "%s";
        for (const auto& argument : t->arguments) {
            if (!argument || !holds(*argument)) continue;
            auto named = treeAs<AssignTree>(argument);
            // For a named argument only the value is replaced; the name and its "=" stay.
            r.range = named && named->value ? named->value->range() : argument->range();
            return r;
        }
        // With several arguments and the cursor on none of them, nothing tells which one to
        // replace.
        if (t->arguments.size() > 1) return std::nullopt;
        const Position nameEnd = t->name ? t->name->end : t->start;
        // An annotation that ends with its name has no parentheses yet, so the range is empty and
        // the text is inserted. Otherwise the whole annotation is written anew, which drops a
        // single argument the cursor is not on.
        if (t->arguments.empty() && t->end.line == nameEnd.line && t->end.column == nameEnd.column) {
            r.range = Range{nameEnd, t->end};
            r.replaceFormat = "(\"%s\")";
        } else {
            r.range = t->range();
            r.replaceFormat = "@" + name + "(\"%s\")";
        }
        return r;
    }

private:
    bool holds(const Tree& t) const { return rangeContains(t.range(), cursor_); }

    // The order of the tests decides: the image class first, then static constants, then the truth
    // value, so a class with such constants never reaches the switch.
    std::optional<SmartEnterResult> classify(const TypePtr& type, const ExprPtr& value, const Range& range,
                                             const std::string& format) const {
        auto cls = classOf(type);
        if (!cls) return std::nullopt;
        SmartEnterResult r;
        r.range = range;
        r.replaceFormat = format;
        auto image = symbols_->platformClasses.find("图片资源");
        if (image != symbols_->platformClasses.end() && image->second &&
            IDETypeEqualityComparator().equals(type, image->second->type)) {
            r.kind = SmartEnterKind::FILE;
            return r;
        }
        auto templ = typeAs<TemplateType>(type);
        if (!templ || templ->typeArguments.empty()) {
            // Only constants among the class's own members count, each written behind the class
            // name, as in "A.B". With none found, the truth value test still runs.
            if (cls->members)
                for (const auto& member : cls->members->symbols())
                    if (member && member->getKind() == SymbolKind::VAR && member->hasFlag(FLAG_STATIC) &&
                        member->hasFlag(FLAG_CONSTANT))
                        r.enums.push_back(cls->nameText() + "." + member->nameText());
            if (!r.enums.empty()) {
                r.kind = SmartEnterKind::ENUMS;
                return r;
            }
        }
        // A truth value: the switch flips a literal, or puts one where there is none.
        if (symbols_->boolClass && SymbolComparator().equals(cls, symbols_->boolClass)) {
            if (!value) {
                r.kind = SmartEnterKind::SWITCH;
                return r;
            }
            // A literal of another kind counts as false; a value that is no literal, such as a
            // call, gets no switch.
            if (auto literal = treeAs<LiteralTree>(value)) {
                r.kind = SmartEnterKind::SWITCH;
                r.isTrue = literal->value.kind == ConstValue::Kind::BOOL && literal->value.integer != 0;
                return r;
            }
        }
        return std::nullopt;
    }

    std::shared_ptr<SymbolTable> symbols_;
    Position cursor_;
};

}  // namespace

std::optional<SmartEnterResult> FindSmartEnterAtCursor::search(const ContextPtr& context,
                                                               const std::shared_ptr<CompilationUnitTree>& unit,
                                                               const CursorParams& params) {
    if (!unit) return std::nullopt;
    Searcher searcher(context, params.position);
    return searcher.visitTree(unit, 0);
}

}  // namespace voxc
