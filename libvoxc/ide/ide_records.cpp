/*
 * Writes the IDE result records as JSON text. Overloads of json turn one value each into a JSON
 * value, list maps a vector through them, and the toJson members wrap the outcome in an object
 * that dump turns into a string. Field names are spelled out here, so renaming a record's member
 * leaves the output alone, while a new member stays out of it until it is added here.
 */
#include "ide/ide_records.h"

#include <nlohmann/json.hpp>

#include "ide/kvl_format.h"

namespace voxc {
namespace {

using Json = nlohmann::json;  // std::map underneath: keys come out sorted

// Texts that are not valid UTF-8 (a file read as bytes) are written with replacement characters
// instead of failing the whole answer.
std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// In these initialisers a list of pairs that each start with a string becomes a JSON object, not
// an array.
Json json(const Position& p) { return Json{{"line", p.line}, {"column", p.column}}; }
Json json(const Range& r) { return Json{{"start", json(r.start)}, {"end", json(r.end)}}; }
Json json(const TextEdit& e) { return Json{{"range", json(e.range)}, {"newText", e.newText}}; }
Json json(const Location& l) { return Json{{"uri", l.uri.toString()}, {"range", json(l.range)}}; }
// This overload and the one for strings exist so that list can also take vectors of tags and of
// plain strings.
Json json(ElementTag t) { return int32_t(t); }
Json json(const std::string& s) { return s; }

Json json(const Diagnostic& d) {
    return Json{{"uri", d.uri.toString()},
                {"range", json(d.range)},
                {"key", d.key},
                {"message", d.message},
                {"level", d.level}};
}

// Declared ahead of list because the call inside that template finds only the overloads visible
// where it is defined: lookup through the argument's type searches voxc but not the unnamed
// namespace within it. An overload for a new element type has to be declared up here too.
Json json(const ElementInfo& e);
Json json(const SourceElement& e);
Json json(const CompletionItem& c);
Json json(const SemanticHighlight& h);
Json json(const CodeAction& a);
Json json(const ViewEditableProperty& p);
Json json(const ViewClassInfo& v);

template <class T>
Json list(const std::vector<T>& items) {
    // Starts as an array because a default Json is null: an empty vector must come out as [] and
    // not as null.
    Json out = Json::array();
    for (const auto& item : items) out.push_back(json(item));
    return out;
}

// Enums go out as their numbers: a variable tagged STATIC and then DEPRECATED has kind 2 and tags
// [1,2].
Json json(const ElementInfo& e) {
    return Json{{"kind", int32_t(e.kind)}, {"tags", list(e.tags)},   {"name", e.name},
                {"detail", e.detail},      {"range", json(e.range)}, {"identifierRange", json(e.identifierRange)}};
}
// Recursive through list: children are written by this same overload, and the descent ends at
// elements whose children are empty, written as [].
Json json(const SourceElement& e) { return Json{{"element", json(e.element)}, {"children", list(e.children)}}; }
Json json(const CompletionItem& c) {
    return Json{{"kind", int32_t(c.kind)},
                {"label", c.label},
                {"detail", c.detail},
                {"sortKey", c.sortKey},
                {"symbolName", c.symbolName},
                {"insertText", c.insertText},
                {"extraEdits", list(c.extraEdits)}};
}
Json json(const SemanticHighlight& h) {
    return Json{{"range", json(h.range)}, {"kind", int32_t(h.kind)}, {"tags", list(h.tags)}};
}
Json json(const CodeAction& a) { return Json{{"title", a.title}, {"edits", list(a.edits)}}; }
Json json(const ViewEditableProperty& p) {
    return Json{{"name", p.name}, {"type", p.type}, {"mangledName", p.mangledName}};
}
Json json(const ViewClassInfo& v) {
    return Json{{"name", v.name},
                {"mangledName", v.mangledName},
                {"isContainer", v.isContainer},
                {"viewProperties", list(v.viewProperties)},
                {"containerProperties", list(v.containerProperties)}};
}
}  // namespace

std::string toJson(const Diagnostic& diagnostic) { return dump(json(diagnostic)); }

std::string CompletionResult::toJson() const { return dump(Json{{"items", list(items)}}); }
std::string MarkupContent::toJson() const { return dump(Json{{"kind", int32_t(kind)}, {"text", text}}); }
// The active parameter is text in the record, so it is a JSON string here and not an index.
std::string SignatureHelpResult::toJson() const {
    return dump(Json{{"signature", signature}, {"activeParameter", activeParameter}});
}
std::string LintResult::toJson() const { return dump(Json{{"diagnostics", list(diagnostics)}}); }
std::string HighlightResult::toJson() const { return dump(Json{{"highlights", list(highlights)}}); }
std::string FormattingResult::toJson() const { return dump(Json{{"edits", list(edits)}}); }
std::string SourceElementsResult::toJson() const { return dump(Json{{"elements", list(elements)}}); }

std::string WorkspaceElementsResult::toJson() const {
    // Starts as an object so that no matches give {} instead of null. The URIs become keys, which
    // the JSON object sorts, so the order of the unordered map does not show.
    Json map = Json::object();
    for (const auto& [uri, infos] : elements) map[uri.toString()] = list(infos);
    return dump(Json{{"elements", map}});
}

std::string DefinitionResult::toJson() const {
    return dump(Json{{"identifierRange", json(identifierRange)}, {"location", json(location)}});
}
std::string ReferenceResult::toJson() const {
    return dump(Json{{"identifierRange", json(identifierRange)}, {"locations", list(locations)}});
}
std::string RenameSymbolInfo::toJson() const {
    return dump(Json{{"name", name}, {"range", json(range)}, {"kind", int32_t(kind)}});
}

std::string RenameResult::toJson() const {
    // Here the files are array entries rather than keys, so they come out in the iteration order
    // of the unordered map, which is unspecified. A reader must find a file by its uri, not by its
    // position.
    Json files = Json::array();
    for (const auto& [uri, edits] : projectEdit.fileEdits)
        files.push_back(Json{{"uri", uri.toString()}, {"edits", list(edits)}});
    return dump(Json{{"projectEdit", Json{{"fileEdits", files}}}});
}

// All five fields are written whatever the kind is, so a default record still carries an empty
// enums array and isTrue as false.
std::string SmartEnterResult::toJson() const {
    return dump(Json{{"kind", int32_t(kind)},
                     {"range", json(range)},
                     {"replaceFormat", replaceFormat},
                     {"enums", list(enums)},
                     {"isTrue", isTrue}});
}

std::string CodeActionResult::toJson() const { return dump(Json{{"actions", list(actions)}}); }

// The layout tree has an encoder of its own; only the diagnostics go through the overloads above.
std::string KVLParsingResult::toJson() const {
    return dump(Json{{"root", KVLJsonEncoder(true).encode(root)}, {"diagnostics", list(diagnostics)}});
}

// The element is written even when isSupport is false; a default one then shows kind 0, no tags
// and empty strings.
std::string UIBindingSupportInfo::toJson() const {
    return dump(Json{{"isSupport", isSupport}, {"element", json(element)}});
}
std::string UIBindingEditResult::toJson() const { return dump(Json{{"edits", list(edits)}}); }
std::string ViewClassInfoResult::toJson() const {
    return dump(Json{{"viewClasses", list(viewClasses)}, {"basicProperties", list(basicProperties)}});
}

}  // namespace voxc
