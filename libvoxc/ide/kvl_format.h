#pragma once
// The two written forms of a layout tree: KVL text, which the source parser reads back
// (SourceParser::parseKVLEntity), and JSON, which readKVLJson reads back.
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "tree/kvl_tree.h"
#include "util/name_table.h"

namespace voxc {

// A constant as the literal that reads back as the same value: a text as an escaped string literal,
// a long with its "L" (without it a value past the 32-bit range would read back cut), anything else
// in its text form.
std::string constantLiteral(const ConstValue& value);

// KVL text: each class and property on a line of its own ending in ",", one tab per level, children
// separated by "," and none after the last. The text starts with a line feed.
class KVLStringifier {
public:
    std::string stringify(const std::shared_ptr<KVLEntity>& entity, int indentLevel = 0) const;
};

// JSON objects with their keys in lexicographic order; "range" on every node only when asked for.
class KVLJsonEncoder {
public:
    explicit KVLJsonEncoder(bool withRanges) : withRanges_(withRanges) {}
    nlohmann::json encode(const KVLNodePtr& node) const;

private:
    bool withRanges_;
};

// The compact JSON text of an entity with its ranges, as scripts see it.
std::string kvlJsonText(const std::shared_ptr<KVLEntity>& entity);

// Reads an entity from the encoder's JSON (null for JSON null). Every key may be missing; a key of the wrong type throws
// nlohmann::json::type_error, and children nested deeper than the parser's limit (kMaxNesting) throw
// std::length_error.
std::shared_ptr<KVLEntity> readKVLJson(const nlohmann::json& value, NameTable& names);
// The same from a text; a text that is not JSON throws nlohmann::json::parse_error.
std::shared_ptr<KVLEntity> readKVLJsonText(std::string_view text, NameTable& names);

}  // namespace voxc
