/*
 * Writes a layout tree as KVL text or as JSON and builds a tree again from the JSON. The two
 * writers are visitors that hand their setting down as the visit argument: the indent level for
 * the text, the wish for ranges for the JSON. The reader descends through the JSON in place,
 * creates a node for each object it finds and interns names in the caller's table. Constants are
 * the delicate part, since JSON keeps less of their kind than KVL text does.
 */
#include "ide/kvl_format.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "parse/literals.h"
#include "parse/parser.h"

namespace voxc {
namespace {

using Json = nlohmann::json;  // std::map underneath: keys come out sorted

// Appends to one buffer in visiting order. Each line begins with its line feed instead of ending
// in one, so a parent can put the comma right behind a child's closing brace. An entity of class A
// with two children at level 0 starts with a line feed and "{", then "A," after one tab, and its
// children's braces stand at one tab as well.
class Stringifier final : public KVLNodeVisitor<void, int> {
public:
    std::string out;

    void visitEntity(const std::shared_ptr<KVLEntity>& e, int level) override {
        line(level);
        out += '{';
        visitNode(e->entityClass, level + 1);
        visitNode(e->nameProp, level + 1);
        for (const auto& p : e->properties) visitNode(p, level + 1);
        // The comma goes before every child but the first, which leaves none after the last;
        // properties differ, as each writes its own.
        for (size_t i = 0; i < e->children.size(); ++i) {
            if (i) out += ',';
            visitNode(e->children[i], level + 1);
        }
        line(level);
        out += '}';
    }
    void visitClass(const std::shared_ptr<KVLClass>& c, int level) override {
        line(level);
        // A class without a name still gets its line, holding only the comma.
        if (c->className) out += c->className->getString();
        out += ',';
    }
    void visitProperty(const std::shared_ptr<KVLProperty>& p, int level) override {
        line(level);
        if (p->isAt) out += '@';
        // Name and value ignore the level, because they continue the line begun above.
        visitNode(p->propName, level);
        out += '=';
        visitNode(p->propValue, level);
        out += ',';
    }
    void visitPropertyName(const std::shared_ptr<KVLPropertyName>& n, int) override {
        if (n->name) out += n->name->getString();
    }
    void visitPropertyValue(const std::shared_ptr<KVLPropertyValue>& v, int) override {
        out += constantLiteral(v->value);
    }

private:
    void line(int level) {
        out += '\n';
        // A negative level counts as 0; cast directly to size_t it would ask for an enormous
        // number of tabs.
        out.append(size_t(level > 0 ? level : 0), '\t');
    }
};

// The position's index is not written, so a position read back has only its line and column set.
Json json(const Position& p) { return Json{{"line", p.line}, {"column", p.column}}; }
Json json(const Range& r) { return Json{{"start", json(r.start)}, {"end", json(r.end)}}; }

// INT and LONG both become a plain JSON number, so the width is lost: a long 5 reads back as an
// int. A float likewise comes back as a double, and the kinds left to the default case come back
// as text.
Json json(const ConstValue& v) {
    switch (v.kind) {
        case ConstKind::NONE: return nullptr;
        case ConstKind::BOOL: return v.asBool();
        case ConstKind::INT:
        case ConstKind::LONG: return v.integer;
        case ConstKind::FLOAT:
        case ConstKind::DOUBLE: return v.real;
        default: return v.toString();
    }
}

// Holds no state; whether ranges are wanted travels with each visit, so a whole tree is written
// the same way.
class Encoder final : public KVLNodeVisitor<Json, bool> {
public:
    Json visitEntity(const std::shared_ptr<KVLEntity>& e, bool ranges) override {
        Json properties = Json::array(), children = Json::array();
        for (const auto& p : e->properties) properties.push_back(visitNode(p, ranges));
        for (const auto& c : e->children) children.push_back(visitNode(c, ranges));
        return node(*e, ranges,
                    {{"class", visitNode(e->entityClass, ranges)},
                     {"nameProp", visitNode(e->nameProp, ranges)},
                     {"properties", std::move(properties)},
                     {"children", std::move(children)}});
    }
    Json visitClass(const std::shared_ptr<KVLClass>& c, bool ranges) override {
        return node(*c, ranges, {{"className", text(c->className)}});
    }
    Json visitProperty(const std::shared_ptr<KVLProperty>& p, bool ranges) override {
        return node(*p, ranges,
                    {{"propName", visitNode(p->propName, ranges)},
                     {"propValue", visitNode(p->propValue, ranges)},
                     {"isAt", p->isAt}});
    }
    Json visitPropertyName(const std::shared_ptr<KVLPropertyName>& n, bool ranges) override {
        return node(*n, ranges, {{"name", text(n->name)}});
    }
    Json visitPropertyValue(const std::shared_ptr<KVLPropertyValue>& v, bool ranges) override {
        return node(*v, ranges, {{"value", json(v->value)}});
    }

private:
    // A missing name is written as an empty string, not as null, so the reader interns an empty
    // text instead of leaving the name unset.
    static std::string text(const NamePtr& name) { return name ? name->getString() : std::string(); }
    // The range can be added last because the object sorts its keys: in an entity it lands after
    // "properties" whatever the order of insertion.
    static Json node(const KVLNode& n, bool ranges, Json members) {
        if (ranges) members["range"] = json(n.range);
        return members;
    }
};

// The reader: a missing or null member stays at its default.
class Reader {
public:
    explicit Reader(NameTable& names) : names_(names) {}

    std::shared_ptr<KVLEntity> entity(const Json& j, int depth) {
        // Checked before anything is created, so deep input ends in an exception instead of
        // exhausting the stack. The root has depth 0, so a child at depth kMaxNesting is still
        // read and the next one down throws.
        if (depth > kMaxNesting)
            throw std::length_error("layout entities nested deeper than " + std::to_string(kMaxNesting) + " levels");
        auto e = std::make_shared<KVLEntity>();
        const auto& members = object(j);
        range(members, *e);
        // Without "class" the entity has no class node at all; with a "class" that lacks
        // "className" it has a node whose name is unset.
        if (const Json* c = member(members, "class")) {
            e->entityClass = std::make_shared<KVLClass>();
            const auto& cm = object(*c);
            range(cm, *e->entityClass);
            if (const Json* name = member(cm, "className")) e->entityClass->className = intern(*name);
        }
        if (const Json* p = member(members, "nameProp")) e->nameProp = property(*p);
        if (const Json* ps = member(members, "properties"))
            for (const auto& p : array(*ps)) e->properties.push_back(property(p));
        // A null "children" counts as missing, but a null inside the array is passed on as an
        // entity and throws the type error.
        if (const Json* cs = member(members, "children"))
            for (const auto& c : array(*cs)) e->children.push_back(entity(c, depth + 1));
        return e;
    }

private:
    std::shared_ptr<KVLProperty> property(const Json& j) {
        auto p = std::make_shared<KVLProperty>();
        const auto& members = object(j);
        range(members, *p);
        // Only a JSON boolean is accepted; a number such as 1 throws the type error.
        if (const Json* at = member(members, "isAt")) p->isAt = at->get<bool>();
        if (const Json* n = member(members, "propName")) {
            p->propName = std::make_shared<KVLPropertyName>();
            const auto& nm = object(*n);
            range(nm, *p->propName);
            if (const Json* name = member(nm, "name")) p->propName->name = intern(*name);
        }
        if (const Json* v = member(members, "propValue")) {
            p->propValue = std::make_shared<KVLPropertyValue>();
            const auto& vm = object(*v);
            range(vm, *p->propValue);
            // A null value leaves the constant as constructed, which is also how a NONE constant
            // comes back.
            if (const Json* value = member(vm, "value")) p->propValue->value = constant(*value);
        }
        return p;
    }

    // Integers keep every digit: a value past the 32-bit range becomes a long, one past the 64-bit
    // range a double; a fraction is read as a double, not narrowed to single precision.
    static ConstValue constant(const Json& v) {
        if (v.is_boolean()) return ConstValue::ofBool(v.get<bool>());
        // Must come before the is_number_integer test, which is true for unsigned numbers too and
        // would read large ones as negative. The steps are 2147483647 as an int, 2147483648 as a
        // long and 9223372036854775808 as a double.
        if (v.is_number_unsigned()) {
            auto u = v.get<uint64_t>();
            if (u <= uint64_t(std::numeric_limits<int32_t>::max())) return ConstValue::ofInt(int32_t(u));
            if (u <= uint64_t(std::numeric_limits<int64_t>::max())) return ConstValue::ofLong(int64_t(u));
            return ConstValue::ofDouble(double(u));
        }
        // Reached by negative numbers from parsed text and by values stored as signed, so both
        // bounds are tested: -2147483648 stays an int, -2147483649 becomes a long.
        if (v.is_number_integer()) {
            auto i = v.get<int64_t>();
            if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
                return ConstValue::ofInt(int32_t(i));
            return ConstValue::ofLong(i);
        }
        if (v.is_number_float()) return ConstValue::ofDouble(v.get<double>());
        return ConstValue::ofText(v.get<std::string>());  // an object or an array throws the type error
    }

    NamePtr intern(const Json& name) { return names_.intern(name.get<std::string>()); }

    // A reference into the input, with no copy made; any other JSON type throws the type error.
    static const Json::object_t& object(const Json& j) { return j.get_ref<const Json::object_t&>(); }
    static const Json::array_t& array(const Json& j) { return j.get_ref<const Json::array_t&>(); }
    // Treats a null member like an absent one, so callers test a single pointer. The pointer leads
    // into the caller's JSON and is good only while that lives.
    static const Json* member(const Json::object_t& members, const char* key) {
        auto it = members.find(key);
        return it == members.end() || it->second.is_null() ? nullptr : &it->second;
    }
    // Start and end are independent: if one is missing, the other is still set.
    static void range(const Json::object_t& members, KVLNode& node) {
        const Json* r = member(members, "range");
        if (!r) return;
        const auto& rm = object(*r);
        position(rm, "start", node.range.start);
        position(rm, "end", node.range.end);
    }
    static void position(const Json::object_t& members, const char* key, Position& p) {
        const Json* j = member(members, key);
        if (!j) return;
        const auto& pm = object(*j);
        if (const Json* line = member(pm, "line")) p.line = line->get<uint32_t>();
        if (const Json* column = member(pm, "column")) p.column = column->get<uint32_t>();
    }

    NameTable& names_;
};

}  // namespace

std::string constantLiteral(const ConstValue& value) {
    // Quoted from the text field itself, so quotes and line breaks inside it are escaped.
    if (value.kind == ConstKind::TEXT) return quoteStringLiteral(value.text);
    if (value.kind == ConstKind::LONG) return value.toString() + "L";
    return value.toString();
}

std::string KVLStringifier::stringify(const std::shared_ptr<KVLEntity>& entity, int indentLevel) const {
    Stringifier s;
    s.visitNode(entity, indentLevel);
    // The move is written out because a member of a local object is not moved on return by itself.
    return std::move(s.out);
}

Json KVLJsonEncoder::encode(const KVLNodePtr& node) const { return Encoder().visitNode(node, withRanges_); }

// An indent of -1 puts everything on one line, and the false leaves non-ASCII characters as they
// are instead of escaping them.
std::string kvlJsonText(const std::shared_ptr<KVLEntity>& entity) {
    // Texts that are not valid UTF-8 are written with replacement characters instead of failing.
    return KVLJsonEncoder(true).encode(entity).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Only here does null mean no entity.
std::shared_ptr<KVLEntity> readKVLJson(const Json& value, NameTable& names) {
    if (value.is_null()) return nullptr;
    return Reader(names).entity(value, 0);
}

std::shared_ptr<KVLEntity> readKVLJsonText(std::string_view text, NameTable& names) {
    return readKVLJson(Json::parse(text), names);
}

}  // namespace voxc
