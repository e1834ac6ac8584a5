#include "ide/view_layout_provider.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "annotate/annotation_manager.h"
#include "code/super_chain.h"
#include "code/symbol_table.h"
#include "code/type_relations.h"
#include "diag/diagnostic_handler.h"
#include "ide/cursor_lookups.h"
#include "ide/element_builders.h"
#include "ide/kvl_format.h"
#include "ide/ui_binding_generator.h"
#include "parse/tree_source_parser.h"
#include "platform/android/android_classes.h"
#include "tree/tree_table.h"
#include "util/options.h"
#include "util/source.h"
#include "util/trace.h"

namespace voxc {

namespace {

// Generated layout variables are indented by this many levels of three spaces.
constexpr int kGeneratedIndent = 4;

// Puts a handler in place of the context's own for one scope, and the previous one back on every exit.
class HandlerSwap {
public:
    HandlerSwap(Messages& messages, std::shared_ptr<DiagnosticHandler> handler)
        : messages_(messages), previous_(messages.handler()) {
        messages_.setHandler(std::move(handler));
    }
    ~HandlerSwap() { messages_.setHandler(previous_); }
    HandlerSwap(const HandlerSwap&) = delete;
    HandlerSwap& operator=(const HandlerSwap&) = delete;

private:
    Messages& messages_;
    std::shared_ptr<DiagnosticHandler> previous_;
};

std::shared_ptr<KVLProperty> layoutProperty(const NamePtr& name, ConstValue value, bool isAt) {
    auto property = std::make_shared<KVLProperty>();
    property->propName = std::make_shared<KVLPropertyName>();
    property->propName->name = name;
    property->propValue = std::make_shared<KVLPropertyValue>();
    property->propValue->value = std::move(value);
    property->isAt = isAt;
    return property;
}

// The entity of one binding, without its children.
std::shared_ptr<KVLEntity> entityOf(NameTable& names, const ComponentBinding& binding) {
    auto entity = std::make_shared<KVLEntity>();
    entity->entityClass = std::make_shared<KVLClass>();
    entity->entityClass->className = names.intern(typeName(binding.variable->type));
    entity->nameProp = layoutProperty(names.nameWord, ConstValue::ofText(binding.variable->nameText()), false);
    for (const auto& p : binding.properties)
        entity->properties.push_back(layoutProperty(p.name, p.value, p.layoutProperty));
    return entity;
}

// Whether the class has `base` among its super classes (not counting itself), compared as the IDE compares
// classes compiled at different times.
bool derivesFrom(const std::shared_ptr<ClassSymbol>& cls, const std::shared_ptr<ClassSymbol>& base) {
    if (!cls || !base) return false;
    SymbolComparator same;
    return walkSuperClasses(cls->superClass,
                            [&](const std::shared_ptr<ClassSymbol>& c) { return same.equals(c, base); }) != nullptr;
}
bool isOrDerivesFrom(const std::shared_ptr<ClassSymbol>& cls, const std::shared_ptr<ClassSymbol>& base) {
    return cls && base && (SymbolComparator().equals(cls, base) || derivesFrom(cls, base));
}

// Whether the line holds only blanks before the column (columns in code points), or from it on.
bool blanksOnly(const std::string& line, uint32_t column, bool before) {
    uint32_t at = 0;  // the code point of the byte
    for (unsigned char c : line) {
        if ((c & 0xC0) == 0x80) continue;  // inside a character
        if ((before ? at < column : at >= column) && c != ' ' && c != '\t') return false;
        ++at;
    }
    return true;
}

// A stretch that nothing but blanks shares its lines with is deleted with its lines, so that replacing a
// layout again and again leaves no blank lines behind.
void takeWholeLines(Range& range, const std::vector<std::string>& lines) {
    if (range.start.line >= lines.size() || range.end.line >= lines.size()) return;
    if (!blanksOnly(lines[range.start.line], range.start.column, true) ||
        !blanksOnly(lines[range.end.line], range.end.column, false))
        return;
    range.start.column = 0;
    if (range.end.line + 1 < lines.size()) range.end = Position{range.end.line + 1, 0, 0};
}

// What the designer may set on a component: the basic value types and images.
class EditableProperties {
public:
    explicit EditableProperties(const ContextPtr& context)
        : names_(NameTable::instance(context)), symbols_(SymbolTable::instance(context)) {
        values_ = {
            symbols_->intClass,    symbols_->longClass, symbols_->floatClass,
            symbols_->doubleClass, symbols_->byteClass, symbols_->charClass,
            symbols_->boolClass,   symbols_->textClass, android::platformClass(*symbols_, android::kImageResource)};
    }

    // The setters of the class's own scope with one parameter the designer can edit.
    std::vector<ViewEditableProperty> of(const ClassSymbol& cls) const {
        static const std::vector<std::string> positionAndFont = {"横坐标", "纵坐标", "字体"};
        // Sizes and spacings are edited as numbers whatever type the setter takes.
        static const std::vector<std::string> sizes = {"宽度",     "高度",     "横向偏移", "纵向偏移", "内边距",
                                                       "左内边距", "上内边距", "右内边距", "下内边距", "字体大小",
                                                       "外边距",   "左外边距", "上外边距", "右外边距", "下外边距"};
        auto among = [](const std::vector<std::string>& list, const std::string& name) {
            return std::find(list.begin(), list.end(), name) != list.end();
        };
        std::vector<ViewEditableProperty> out;
        if (!cls.members) return out;
        for (const auto& s : cls.members->symbols()) {
            auto m = symbolAs<MethodSymbol>(s);
            if (!m || s->getKind() != SymbolKind::METHOD || m->methodKind != METHOD_SETTER || m->parameters.size() != 1)
                continue;
            const std::string& name = m->nameText();
            TypePtr type = m->parameters[0] ? m->parameters[0]->type : nullptr;
            if (name.starts_with("支持") && isValueType(type, symbols_->boolClass)) continue;
            if (among(positionAndFont, name)) continue;
            if (!isEditableType(type) && !among(sizes, name)) continue;
            out.push_back(property(*m, type));
        }
        return out;
    }

    // The methods marked 布局属性 that take the component and a value the designer can edit.
    std::vector<ViewEditableProperty> layoutOf(const ClassSymbol& cls) const {
        std::vector<ViewEditableProperty> out;
        if (!cls.members) return out;
        for (const auto& s : cls.members->symbols()) {
            auto m = symbolAs<MethodSymbol>(s);
            if (!m || s->getKind() != SymbolKind::METHOD || m->methodKind != METHOD_COMMON ||
                !m->hasProperty(names_->layoutProperty) || m->parameters.size() != 2)
                continue;
            TypePtr type = m->parameters[1] ? m->parameters[1]->type : nullptr;
            if (isEditableType(type)) out.push_back(property(*m, type));
        }
        return out;
    }

    // The class's or member's name in the output: its 输出名, else its own name.
    std::string mangledName(const Symbol& s) const {
        return s.hasProperty(names_->outputName) ? s.property(names_->outputName) : s.nameText();
    }

private:
    ViewEditableProperty property(const MethodSymbol& m, const TypePtr& type) const {
        return {m.nameText(), typeName(type), mangledName(m)};
    }
    bool isEditableType(const TypePtr& type) const {
        for (const auto& cls : values_)
            if (isValueType(type, cls)) return true;
        return false;
    }
    static bool isValueType(const TypePtr& type, const std::shared_ptr<ClassSymbol>& cls) {
        return cls && typeAs<ClassType>(type) && SymbolComparator().equals(classOf(type), cls);
    }

    std::shared_ptr<NameTable> names_;
    std::shared_ptr<SymbolTable> symbols_;
    std::vector<std::shared_ptr<ClassSymbol>> values_;
};

// The class's layout as the designer sees it: the entity of its root binding with the entities below it,
// or null (with a log line under the request's name) when no binding is the root or one names a parent
// outside the bindings. `shown` receives the variables the layout holds.
std::shared_ptr<KVLEntity> layoutTree(const ContextPtr& context, const ClassTree& tree, std::string_view request,
                                      std::unordered_set<const Symbol*>* shown) {
    auto cls = symbolAs<ClassSymbol>(tree.symbol);
    if (!cls || !cls->fullName) return nullptr;
    const auto& bindings = TreeTable::instance(context)->bindingsOf(cls->fullName->getString());
    auto names = NameTable::instance(context);

    // Each binding's entity goes under the first binding of its parent variable.
    std::vector<std::shared_ptr<KVLEntity>> entities;
    std::unordered_map<const Symbol*, size_t> byVariable;
    for (size_t i = 0; i < bindings.size(); ++i) {
        entities.push_back(entityOf(*names, bindings[i]));
        byVariable.emplace(bindings[i].variable.get(), i);
    }
    std::vector<std::vector<size_t>> children(bindings.size());
    std::optional<size_t> root;
    for (size_t i = 0; i < bindings.size(); ++i) {
        if (bindings[i].root) root = i;
        if (!bindings[i].parent) continue;
        auto parent = byVariable.find(bindings[i].parent.get());
        if (parent == byVariable.end()) {
            traceLine(std::string(request) + ", parent_entity or entity is nullptr");
            return nullptr;
        }
        children[parent->second].push_back(i);
    }
    if (!root) {
        traceLine(std::string(request) + ", root_entity is nullptr");
        return nullptr;
    }
    // Attached from the root down, each entity once: variables that name each other as parents form no loop.
    std::vector<bool> placed(bindings.size());
    std::vector<size_t> pending{*root};
    placed[*root] = true;
    while (!pending.empty()) {
        size_t at = pending.back();
        pending.pop_back();
        if (shown) shown->insert(bindings[at].variable.get());
        for (size_t child : children[at]) {
            if (placed[child]) continue;
            placed[child] = true;
            entities[at]->children.push_back(entities[child]);
            pending.push_back(child);
        }
    }
    return entities[*root];
}

// The outermost class whose range holds the cursor; null, with a log line under the request's name,
// when there is none.
std::shared_ptr<ClassTree> classAt(const CompiledFile& file, const CursorParams& params) {
    auto path = FindClassPathAt::search(file.unit, params);
    auto cls = path ? treeAs<ClassTree>(path->leaf()) : nullptr;
    if (!cls) traceLine(std::string(file.request) + ", path is nullptr");
    return cls;
}

}  // namespace

LayoutText readLayoutText(const ContextPtr& context, const std::string& text, const Uri& uri, const std::string& path) {
    auto collector = std::make_shared<MockingDiagnosticHandler>();
    LayoutText read;
    {
        HandlerSwap swap(*Messages::instance(context), collector);
        read.root = TreeSourceParser(context, std::make_shared<StringSource>(path, text, uri), true).parseKVLEntity();
    }
    read.diagnostics = std::move(collector->diagnostics);
    return read;
}

bool IDEViewLayoutProvider::onAndroid() const {
    return Options::instance(context_)->platform == TargetPlatform::ANDROID;
}

UIBindingSupportInfo IDEViewLayoutProvider::supportUIBinding(const CompiledFile& file,
                                                             const CursorParams& params) const {
    auto tree = classAt(file, params);
    auto cls = tree ? symbolAs<ClassSymbol>(tree->symbol) : nullptr;
    if (!cls) return {};
    auto symbols = SymbolTable::instance(context_);
    for (const char* base : {android::kActivity, android::kContainer, android::kCustomComponent})
        if (derivesFrom(cls, android::platformClass(*symbols, base))) {
            UIBindingSupportInfo info;
            info.isSupport = true;
            info.element = classElement(*tree);
            return info;
        }
    return {};
}

std::string IDEViewLayoutProvider::getUIBindings(const CompiledFile& file, const CursorParams& params,
                                                 KVLSerializeFormat format) const {
    auto tree = classAt(file, params);
    auto root = tree ? layoutTree(context_, *tree, file.request, nullptr) : nullptr;
    if (!root) return {};
    if (format == KVLSerializeFormat::JSON_FORMAT) return kvlJsonText(root);
    return KVLStringifier().stringify(root, 0);
}

UIBindingEditResult IDEViewLayoutProvider::editUIBindings(const CompiledFile& file, const CursorParams& params,
                                                          const std::string& newData, KVLSerializeFormat format) const {
    auto tree = classAt(file, params);
    if (!tree) return {};
    auto annotations = AnnotationManager::instance(context_);
    auto names = NameTable::instance(context_);
    // Only variables the designer was shown may go: a layout variable outside the class's layout (its
    // binding failed, or no root reaches it) would be lost with the edit.
    std::unordered_set<const Symbol*> shown;
    layoutTree(context_, *tree, file.request, &shown);

    // The layout variables go, annotations included; variables on consecutive lines go as one stretch.
    std::vector<TextEdit> edits;
    std::vector<uint32_t> lastLines;  // the line each stretch ends on
    for (const auto& member : tree->members) {
        auto variable = treeAs<VariableTree>(member);
        if (!variable) continue;
        bool layout = false;
        for (const auto& a : variable->annotations) {
            NamePtr name = a ? annotations->annotationName(a->name) : nullptr;
            layout = layout || name == names->componentConfig || name == names->layoutConfig;
        }
        if (!layout) continue;
        if (!shown.count(variable->symbol.get())) {
            traceLine(std::string(file.request) + ", layout variable outside the layout");
            return {};
        }
        Position start = variable->annotations.empty() || !variable->annotations.front()
                             ? variable->start
                             : variable->annotations.front()->start;
        if (!edits.empty() && start.line == lastLines.back() + 1) edits.back().range.end = variable->end;
        else edits.push_back({Range{start, variable->end}, ""}), lastLines.push_back(0);
        lastLines.back() = variable->end.line;
    }
    for (auto& e : edits) takeWholeLines(e.range, file.document->lines());

    std::shared_ptr<KVLEntity> root;
    if (format == KVLSerializeFormat::JSON_FORMAT) {
        try {
            root = readKVLJsonText(newData, *names);
        } catch (const nlohmann::json::exception&) {
        } catch (const std::length_error&) {}
    } else {
        LayoutText read = readLayoutText(context_, newData, Uri::fromString("tmp:///tmp-layout.kvl"), "tmp-layout.kvl");
        // A layout read only in part would lose the rest of the user's layout.
        bool failed = false;
        for (const auto& d : read.diagnostics) failed = failed || d.level >= int32_t(LogLevel::ERROR);
        if (!failed) root = read.root;
    }
    std::string code;
    if (!root || !UIBindingGenerator(kGeneratedIndent).generate(root, code)) {
        traceLine(std::string(file.request) + ", parse kvl error");
        return {};
    }
    const ExprPtr& header = tree->superclass ? tree->superclass : ExprPtr(tree->name);
    Position at{(header ? header->end.line : tree->start.line) + 1, 0, 0};
    edits.push_back({Range{at, at}, std::move(code)});
    return {std::move(edits)};
}

ViewClassInfoResult IDEViewLayoutProvider::scanUIClasses() const {
    if (!onAndroid()) return {};
    auto names = NameTable::instance(context_);
    auto symbols = SymbolTable::instance(context_);
    auto visual = symbols->findClass(names->intern("岚枢.组件"), names->intern("可视化组件"));
    if (!visual) return {};
    ViewClassInfoResult result;
    auto layout = android::platformClass(*symbols, android::kLayoutComponent);
    EditableProperties editable(context_);
    result.basicProperties = editable.of(*visual);
    for (const auto& cls : symbols->allClasses()) {
        if (!derivesFrom(cls, visual)) continue;
        ViewClassInfo info;
        auto package = cls->getOwner();
        info.name = (package ? package->nameText() + "." : std::string()) + cls->nameText();
        info.mangledName = editable.mangledName(*cls);
        info.isContainer = isOrDerivesFrom(cls, layout);
        info.viewProperties = editable.of(*cls);
        if (info.isContainer) info.containerProperties = editable.layoutOf(*cls);
        result.viewClasses.push_back(std::move(info));
    }
    return result;
}

}  // namespace voxc
