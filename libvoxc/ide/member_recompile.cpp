#include "ide/member_recompile.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "code/scope.h"
#include "code/symbol.h"
#include "code/symbol_table.h"
#include "compiler/phases.h"
#include "parse/parser.h"
#include "tree/tree_children.h"
#include "tree/tree_table.h"
#include "util/options.h"
#include "util/source_manager.h"

namespace voxc {

namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Line breaks and characters (code points) of a piece of text.
struct Extent {
    int64_t lines = 0, characters = 0;
};
Extent extentOf(std::string_view s) {
    Extent e;
    for (char c : s) {
        e.lines += c == '\n';
        e.characters += !continuation(c);
    }
    return e;
}

// The unchanged start and end of two texts, cut at character boundaries.
struct Difference {
    size_t prefix = 0;  // bytes both texts start with
    size_t suffix = 0;  // bytes both end with, not overlapping the prefix in either
};
Difference differenceOf(std::string_view a, std::string_view b) {
    Difference d;
    size_t shorter = std::min(a.size(), b.size());
    d.prefix = size_t(std::mismatch(a.begin(), a.begin() + shorter, b.begin()).first - a.begin());
    while (d.prefix > 0 &&
           ((d.prefix < a.size() && continuation(a[d.prefix])) || (d.prefix < b.size() && continuation(b[d.prefix]))))
        --d.prefix;
    size_t room = shorter - d.prefix;
    d.suffix = size_t(std::mismatch(a.rbegin(), a.rbegin() + room, b.rbegin()).first - a.rbegin());
    while (d.suffix > 0 && (continuation(a[a.size() - d.suffix]) || continuation(b[b.size() - d.suffix]))) --d.suffix;
    return d;
}

// The member whose replaceable part holds the old text's edited span: the lines strictly between a
// method's header and its "结束" line, or the characters of a field's initializer (a field with a
// declared type, not a constant, its initializer on one line).
struct Edited {
    std::shared_ptr<ClassTree> cls;
    std::shared_ptr<MethodTree> method;
    std::shared_ptr<VariableTree> field;
    const AnnotatedTree* member() const {
        return method ? static_cast<const AnnotatedTree*>(method.get()) : field.get();
    }
};
Edited memberHolding(const CompilationUnitTree& unit, const Position& first, const Position& last) {
    for (const auto& d : unit.definitions) {
        auto cls = treeAs<ClassTree>(d);
        if (!cls || cls->start.index > first.index || cls->end.index < last.index) continue;
        for (const auto& m : cls->members) {
            if (m->start.index > first.index) break;
            if (auto method = treeAs<MethodTree>(m)) {
                if (method->body && method->methodKind <= METHOD_SETTER && !(method->modifiers & FLAG_ELIDED_BODY) &&
                    method->body->start.line < first.line && last.line < method->end.line)
                    return {cls, method, nullptr};
            } else if (auto field = treeAs<VariableTree>(m)) {
                const ExprPtr& init = field->init;
                if (field->varType && init && !(field->modifiers & FLAG_CONSTANT) &&
                    init->start.line == init->end.line && init->end.line == field->end.line &&
                    init->start.index <= first.index && last.index <= init->end.index + 1 && first.line == last.line)
                    return {cls, nullptr, field};
            }
        }
    }
    return {};
}

// Collects every position of this file that lies after the edited method, to move them once the new
// body is known to end where the old one did.
class Collector {
public:
    Collector(uint32_t after, SourceId source) : after_(after), source_(source) {}

    // False when the file holds what this path cannot move (annotations keep ranges of their own).
    bool unit(CompilationUnitTree& unit, const Tree& skipped, uint32_t before) {
        skipped_ = &skipped;
        before_ = before;
        walk(unit);
        addSymbol(unit.packageSymbol);
        return movable_;
    }
    void classes(const SymbolTable& symbols) {
        for (const auto& cls : symbols.allClasses()) {
            if (cls->origin.source != source_) continue;
            addSymbol(cls);
            if (cls->members)
                for (const auto& member : cls->members->symbols()) addSymbol(member);
        }
    }
    void move(int64_t lines, int64_t characters) {
        for (Position* p : positions_) {
            p->line = uint32_t(int64_t(p->line) + lines);
            p->index = uint32_t(int64_t(p->index) + characters);
        }
    }

private:
    void add(Position& p) {
        if (p.index > after_) positions_.push_back(&p);
    }
    void walk(Tree& t) {
        if (&t == skipped_) return;
        // Members and classes wholly before the edited method keep their places.
        TreeKind kind = t.getKind();
        if ((kind == TreeKind::CLASS || kind == TreeKind::VARIABLE || kind == TreeKind::METHOD ||
             kind == TreeKind::EVENT) &&
            t.end.index < before_)
            return;
        add(t.start);
        add(t.end);
        symbolsOf(t);
        forEachChild(t, ChildOrder::COPY, [&](auto& child) {
            if (child) walk(*child);
            return false;
        });
    }
    void annotated(AnnotatedTree& t) {
        if (!t.annotations.empty()) movable_ = false;
        if (t.docComment) {
            add(t.docComment->start);
            add(t.docComment->end);
        }
    }
    void symbolsOf(Tree& t) {
        switch (t.getKind()) {
            case TreeKind::COMPILATION_UNIT: annotated(static_cast<AnnotatedTree&>(t)); break;
            case TreeKind::CLASS: {
                auto& c = static_cast<ClassTree&>(t);
                annotated(c);
                addSymbol(c.symbol);
                break;
            }
            case TreeKind::VARIABLE: {
                auto& v = static_cast<VariableTree&>(t);
                annotated(v);
                addSymbol(v.symbol);
                break;
            }
            case TreeKind::METHOD:
            case TreeKind::EVENT: {
                auto& m = static_cast<MethodTree&>(t);
                annotated(m);
                addSymbol(m.symbol);
                break;
            }
            case TreeKind::IDENTIFIER: addSymbol(static_cast<IdentifierTree&>(t).symbol); break;
            case TreeKind::FIELD_ACCESS: addSymbol(static_cast<FieldAccessTree&>(t).symbol); break;
            case TreeKind::METHOD_INVOKE: addSymbol(static_cast<MethodInvokeTree&>(t).method); break;
            case TreeKind::ARRAY_ACCESS: addSymbol(static_cast<ArrayAccessTree&>(t).accessMethod); break;
            default: break;
        }
    }
    void addSymbol(const SymbolPtr& s) {
        // Most names refer to declarations before the edit, which stay.
        if (!s || s->origin.source != source_ || s->origin.range.end.index <= after_ ||
            !symbols_.insert(s.get()).second)
            return;
        add(s->origin.range.start);
        add(s->origin.range.end);
        if (auto cls = symbolAs<ClassSymbol>(s)) {
            for (const auto& p : cls->typeParameters) addSymbol(p);
            addSymbol(cls->thisVariable);
        } else if (auto method = std::dynamic_pointer_cast<MethodSymbol>(s)) {
            for (const auto& p : method->parameters) addSymbol(p);
        }
    }

    uint32_t after_, before_ = 0;
    SourceId source_;
    const Tree* skipped_ = nullptr;
    bool movable_ = true;
    std::vector<Position*> positions_;
    std::unordered_set<const Symbol*> symbols_;
};

}  // namespace

MemberRecompile recompileEditedMember(const ContextPtr& context, const SourcePtr& source, const std::string& text,
                                      const std::function<bool()>& nothingReported, const CompiledText& compiled,
                                      uint64_t generation) {
    auto options = Options::instance(context);
    auto trees = TreeTable::instance(context);
    auto unit = compiled.unit.lock();
    // Tree sources merge several texts into one unit, tabs count apart outside IDE mode, and old
    // language versions let a body declare class members.
    if (!compiled.clean || compiled.generation != generation || !unit || unit != trees->unitOf(source->getUri()) ||
        unit->level != CLASS_LEVEL || options->treeSources || !options->ideMode ||
        int32_t(options->sourceVersion) <= int32_t(SourceVersion::VERSION_4_6) || !nothingReported())
        return MemberRecompile::NOT_APPLICABLE;
    const std::string& old = compiled.text;
    // A lone carriage return breaks a line too; such texts take the whole path.
    if (old.find('\r') != std::string::npos || text.find('\r') != std::string::npos)
        return MemberRecompile::NOT_APPLICABLE;
    if (old == text) {
        trees->putUnit(source, unit);
        return MemberRecompile::DONE;
    }

    Difference diff = differenceOf(old, text);
    std::string_view before(old.data(), diff.prefix);
    std::string_view removed(old.data() + diff.prefix, old.size() - diff.suffix - diff.prefix);
    std::string_view inserted(text.data() + diff.prefix, text.size() - diff.suffix - diff.prefix);
    Extent head = extentOf(before), gone = extentOf(removed), added = extentOf(inserted);
    Position first{uint32_t(head.lines), 0, uint32_t(head.characters)};
    Position last{uint32_t(head.lines + gone.lines), 0, uint32_t(head.characters + gone.characters)};
    Edited edited = memberHolding(*unit, first, last);
    const AnnotatedTree* member = edited.member();
    if (!member || !member->annotations.empty()) return MemberRecompile::NOT_APPLICABLE;
    int64_t lines = added.lines - gone.lines, characters = added.characters - gone.characters;
    if (edited.field && lines != 0) return MemberRecompile::NOT_APPLICABLE;

    // The member's first byte: walk back from the edit to its first character.
    size_t start = diff.prefix;
    for (int64_t at = head.characters; at > int64_t(member->start.index);) {
        --start;
        if (!continuation(old[start])) --at;
    }
    SourceId id = SourceManager::instance(context)->identityOf(source);
    Collector moved(member->end.index, id);
    // An edit that keeps the lengths of lines and text (a character typed over another) moves nothing.
    if (lines != 0 || characters != 0) {
        if (!moved.unit(*unit, *member, member->start.index)) return MemberRecompile::NOT_APPLICABLE;
        moved.classes(*SymbolTable::instance(context));
    }

    auto fresh = SourceParser(context, source, text.substr(start), member->start).parseClassMember();
    if (!nothingReported()) return MemberRecompile::REPORTED;
    // Where the member must end for the rest of the file to be read as before: a method's "结束" line
    // moves by the added lines, a field's end by the added characters.
    Position end = member->end;
    end.line = uint32_t(int64_t(end.line) + lines);
    end.index = uint32_t(int64_t(end.index) + characters);
    if (edited.field) end.column = uint32_t(int64_t(end.column) + characters);
    if (!fresh || fresh->getKind() != member->getKind() || fresh->modifiers != member->modifiers ||
        fresh->end.line != end.line || fresh->end.column != end.column || fresh->end.index != end.index)
        return MemberRecompile::NOT_APPLICABLE;
    auto freshMethod = treeAs<MethodTree>(fresh);
    auto freshField = treeAs<VariableTree>(fresh);
    if (edited.method ? !freshMethod->body || freshMethod->methodKind != edited.method->methodKind : !freshField->init)
        return MemberRecompile::NOT_APPLICABLE;

    AnnotatedTree& target = edited.method ? static_cast<AnnotatedTree&>(*edited.method) : *edited.field;
    const SymbolPtr& symbol = edited.method ? edited.method->symbol : edited.field->symbol;
    if (symbol && symbol->origin.source == id && symbol->origin.range.end.index == target.end.index)
        symbol->origin.range.end = fresh->end;
    target.end = fresh->end;
    moved.move(lines, characters);
    trees->putUnit(source, unit);
    if (edited.method) {
        edited.method->body = freshMethod->body;
        phases::attributeMethodAgain(context, unit, edited.cls, edited.method);
    } else {
        edited.field->init = freshField->init;
        phases::attributeFieldInitializerAgain(context, unit, edited.cls, edited.field);
    }
    return nothingReported() ? MemberRecompile::DONE : MemberRecompile::REPORTED;
}

}  // namespace voxc
