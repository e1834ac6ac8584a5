// The records that IDE requests take and return, with their lists, and the edit map of a rename.
#include <emscripten/bind.h>

#include <stdexcept>

#include "bind/lists.h"
#include "bind/script_error.h"
#include "ide/ide_records.h"
#include "ide/kvl_format.h"

using namespace emscripten;

namespace voxc::bind {
namespace {

// Which fields decide that two list elements are equal, for `remove`.
struct SameTextEdit {
    // An edit has only these two bound fields, so equal edits are interchangeable.
    bool operator()(const TextEdit& a, const TextEdit& b) const { return a.range == b.range && a.newText == b.newText; }
};
// The kind, detail, inserted text and extra edits are left out: two items that differ only in
// insertText count as the same one.
struct SameCompletionItem {
    bool operator()(const CompletionItem& a, const CompletionItem& b) const {
        return a.label == b.label && a.symbolName == b.symbolName && a.sortKey == b.sortKey;
    }
};
// Both bound fields count, so the same range in two files makes two different locations.
struct SameLocation {
    bool operator()(const Location& a, const Location& b) const { return a.uri == b.uri && a.range == b.range; }
};
// Tags are not compared: a static and a non-static highlight of one kind on the same range are
// equal.
struct SameHighlight {
    bool operator()(const SemanticHighlight& a, const SemanticHighlight& b) const {
        return a.range == b.range && a.kind == b.kind;
    }
};
// The name, tags and identifierRange are not compared. Two elements with the same kind, detail and
// range are equal even if their names differ.
struct SameElementInfo {
    bool operator()(const ElementInfo& a, const ElementInfo& b) const {
        return a.kind == b.kind && a.detail == b.detail && a.range == b.range;
    }
};
// Only the element itself is compared, not its children, so two classes with equal element records
// but different members are equal.
struct SameSourceElement {
    bool operator()(const SourceElement& a, const SourceElement& b) const {
        return SameElementInfo{}(a.element, b.element);
    }
};
// The title alone identifies an action; two actions with the same title and different edits are
// equal.
struct SameCodeAction {
    bool operator()(const CodeAction& a, const CodeAction& b) const { return a.title == b.title; }
};
// The type and mangledName play no part, so a name should be unique within one list for a removal
// to be unambiguous.
struct SameViewProperty {
    bool operator()(const ViewEditableProperty& a, const ViewEditableProperty& b) const { return a.name == b.name; }
};
// Compared by name alone, as for properties; the two property lists and isContainer are ignored.
struct SameViewClass {
    bool operator()(const ViewClassInfo& a, const ViewClassInfo& b) const { return a.name == b.name; }
};

using ProjectEditMap = decltype(ProjectEdit::fileEdits);

// Embind can bind a free or static function as a method if the object is its first parameter.
// These functions give the standard map a script interface that way, without a wrapper class
// around it.
struct ProjectEditMapOps {
    // The keys in the map's iteration order.
    static std::vector<Uri> keys(const ProjectEditMap& map) {
        std::vector<Uri> keys;
        keys.reserve(map.size());
        for (const auto& entry : map) keys.push_back(entry.first);
        return keys;
    }
    // The list is returned by value. A script that adds an edit to it changes only its copy and
    // must call put with the same URI to store it.
    static std::vector<TextEdit> get(const ProjectEditMap& map, const Uri& uri) {
        // Operator [] would insert an empty list for an unknown URI and can't be used on a const
        // map; find leaves the map alone, so a missing key can be reported as an error.
        auto it = map.find(uri);
        if (it == map.end()) throw std::out_of_range("unordered_map::at: key not found");
        return it->second;
    }
    // Replaces the whole list of a URI and doesn't append: after put(u, two edits) and put(u, one
    // edit), the map holds one edit for u. An unknown URI is added.
    static void put(ProjectEditMap& map, const Uri& uri, const std::vector<TextEdit>& edits) { map[uri] = edits; }
    // Lets a script test for a URI first, since get throws on a missing one.
    static bool contains(const ProjectEditMap& map, const Uri& uri) { return map.count(uri) != 0; }
    static bool isEmpty(const ProjectEditMap& map) { return map.empty(); }
    // A fixed 32-bit type reaches the script as an ordinary number, whatever the width of size_t
    // in the build.
    static uint32_t size(const ProjectEditMap& map) { return uint32_t(map.size()); }
};

// One template serves the result records that have their own toJson; each binding below names the
// instance it needs, such as toJson<LintResult>.
template <class Record>
std::string toJson(const Record& record) {
    return record.toJson();
}

// A layout entity's JSON is the one with the ranges of its parts. The script keeps the entity alive for
// the call, so the encoder gets a handle that does not own it.
std::string entityJson(KVLEntity& entity) {
    // The aliasing constructor takes its ownership from an empty pointer, so get() is the entity's
    // address while use_count() is 0, and nothing is deleted when the handle goes away. A plain
    // shared_ptr made from the address would delete the script's entity at the end of the call.
    // The handle is valid only as long as the entity, so it must not be kept after the call.
    return kvlJsonText(std::shared_ptr<KVLEntity>(std::shared_ptr<void>(), &entity));
}
std::shared_ptr<KVLEntity> makeEntity() { return std::make_shared<KVLEntity>(); }

}  // namespace
}  // namespace voxc::bind

// Most result records can be read in two ways: through their properties, or as one string from
// toJson. The string spares the script a separate handle for every nested record, each of which it
// would have to free with delete().
EMSCRIPTEN_BINDINGS(voxc_records) {
    using namespace voxc;
    using namespace voxc::bind;

    enum_<CompletionItemKind>("CompletionItemKind")
        .value("KEYWORD", CompletionItemKind::KEYWORD)
        .value("SNIPPET", CompletionItemKind::SNIPPET)
        .value("CLASS", CompletionItemKind::CLASS)
        .value("VARIABLE", CompletionItemKind::VARIABLE)
        .value("METHOD", CompletionItemKind::METHOD)
        .value("GETTER", CompletionItemKind::GETTER)
        .value("SETTER", CompletionItemKind::SETTER)
        .value("EVENT_DECLARE", CompletionItemKind::EVENT_DECLARE)
        .value("ANNOTATION", CompletionItemKind::ANNOTATION)
        .value("LITERAL", CompletionItemKind::LITERAL)
        .value("FILE", CompletionItemKind::FILE);
    enum_<MarkupKind>("MarkupKind").value("PLAIN_TEXT", MarkupKind::PLAIN_TEXT).value("MARKDOWN", MarkupKind::MARKDOWN);
    // A separate enumeration from CompletionItemKind: members with the same name, such as CLASS,
    // are different script values and can't be swapped.
    enum_<ElementKind>("ElementKind")
        .value("UNDEFINED", ElementKind::UNDEFINED)
        .value("CLASS", ElementKind::CLASS)
        .value("VARIABLE", ElementKind::VARIABLE)
        .value("COMMON_METHOD", ElementKind::COMMON_METHOD)
        .value("GETTER", ElementKind::GETTER)
        .value("SETTER", ElementKind::SETTER)
        .value("EVENT_DECLARE", ElementKind::EVENT_DECLARE)
        .value("EVENT", ElementKind::EVENT)
        .value("PARAMETER", ElementKind::PARAMETER)
        .value("ANNOTATION", ElementKind::ANNOTATION);
    enum_<ElementTag>("ElementTag")
        .value("UNDEFINED", ElementTag::UNDEFINED)
        .value("STATIC", ElementTag::STATIC)
        .value("DEPRECATED", ElementTag::DEPRECATED);
    enum_<SmartEnterKind>("SmartEnterKind")
        .value("UNDEFINED", SmartEnterKind::UNDEFINED)
        .value("FILE", SmartEnterKind::FILE)
        .value("ENUMS", SmartEnterKind::ENUMS)
        .value("SWITCH", SmartEnterKind::SWITCH);
    enum_<KVLSerializeFormat>("KVLSerializeFormat")
        .value("KVL_FORMAT", KVLSerializeFormat::KVL_FORMAT)
        .value("JSON_FORMAT", KVLSerializeFormat::JSON_FORMAT);

    // Same shape as TextEdit but the opposite direction: a script builds a TextChange to tell the
    // service about an edit, while TextEdit carries edits that the service proposes.
    class_<TextChange>("TextChange")
        .constructor<>()
        .property("range", &TextChange::range)
        .property("newText", &TextChange::newText);
    class_<TextEdit>("TextEdit")
        .constructor<>()
        .property("range", &TextEdit::range)
        .property("newText", &TextEdit::newText);
    // The second template argument supplies the equality for the list; without it the element's
    // own equality would be used.
    bindList<TextEdit, SameTextEdit>("TextEditList");

    // The methods that build or copy lists, or can throw on a missing key, go through guard; the
    // three simple queries are bound directly.
    class_<ProjectEditMap>("ProjectEditMap")
        .constructor<>()
        .function("keys", guard<&ProjectEditMapOps::keys>)
        .function("get", guard<&ProjectEditMapOps::get>)
        .function("put", guard<&ProjectEditMapOps::put>)
        .function("contains", &ProjectEditMapOps::contains)
        .function("isEmpty", &ProjectEditMapOps::isEmpty)
        .function("size", &ProjectEditMapOps::size);
    // Reading fileEdits copies the whole map. To add a file's edits, a script reads the map, calls
    // put on that copy and assigns it back to fileEdits.
    class_<ProjectEdit>("ProjectEdit").constructor<>().property("fileEdits", &ProjectEdit::fileEdits);

    // No constructor is bound. A script builds one of the two derived records below, sets the
    // inherited uri, position and lineText on it, and can pass it wherever CursorParams is
    // expected, for example to hover.
    class_<CursorParams>("CursorParams")
        .property("uri", &CursorParams::uri)
        .property("position", &CursorParams::position)
        .property("lineText", &CursorParams::lineText);
    // Without the base named here, the script class would lack the cursor's properties and could
    // not stand in for CursorParams.
    class_<CompletionParams, base<CursorParams>>("CompletionParams")
        .constructor<>()
        .property("partial", &CompletionParams::partial)
        .property("triggerChar", &CompletionParams::triggerChar);
    class_<SignatureHelpParams, base<CursorParams>>("SignatureHelpParams")
        .constructor<>()
        .property("triggerChar", &SignatureHelpParams::triggerChar);

    // Bound without a constructor: a script receives items from a completion result and doesn't
    // create them.
    class_<CompletionItem>("CompletionItem")
        .property("kind", &CompletionItem::kind)
        .property("label", &CompletionItem::label)
        .property("detail", &CompletionItem::detail)
        .property("sortKey", &CompletionItem::sortKey)
        .property("symbolName", &CompletionItem::symbolName)
        .property("insertText", &CompletionItem::insertText)
        .property("extraEdits", &CompletionItem::extraEdits);
    bindList<CompletionItem, SameCompletionItem>("CompletionItemList");
    class_<CompletionResult>("CompletionResult")
        .constructor<>()
        .property("items", &CompletionResult::items)
        .function("toJson", guard<&toJson<CompletionResult>>);

    class_<MarkupContent>("MarkupContent")
        .constructor<>()
        .property("kind", &MarkupContent::kind)
        .property("text", &MarkupContent::text)
        .function("toJson", guard<&toJson<MarkupContent>>);

    // A range alone doesn't say which file it belongs to, so results that can point into other
    // files use this pair.
    class_<Location>("Location").constructor<>().property("uri", &Location::uri).property("range", &Location::range);
    bindList<Location, SameLocation>("LocationList");

    class_<LintResult>("LintResult")
        .constructor<>()
        .property("diagnostics", &LintResult::diagnostics)
        .function("toJson", guard<&toJson<LintResult>>);

    // One element can be both STATIC and DEPRECATED, so tags travel as a list. Enum values compare
    // by themselves and need no comparator.
    bindList<ElementTag>("ElementTagList");
    class_<SemanticHighlight>("SemanticHighlight")
        .constructor<>()
        .property("range", &SemanticHighlight::range)
        .property("kind", &SemanticHighlight::kind)
        .property("tags", &SemanticHighlight::tags);
    bindList<SemanticHighlight, SameHighlight>("SemanticHighlightList");
    class_<HighlightResult>("HighlightResult")
        .constructor<>()
        .property("highlights", &HighlightResult::highlights)
        .function("toJson", guard<&toJson<HighlightResult>>);

    // Holds only the proposed edits; the format request returns no new text, so the caller has to
    // apply them.
    class_<FormattingResult>("FormattingResult")
        .constructor<>()
        .property("edits", &FormattingResult::edits)
        .function("toJson", guard<&toJson<FormattingResult>>);

    class_<ElementInfo>("ElementInfo")
        .constructor<>()
        .property("kind", &ElementInfo::kind)
        .property("tags", &ElementInfo::tags)
        .property("name", &ElementInfo::name)
        .property("detail", &ElementInfo::detail)
        .property("range", &ElementInfo::range)
        .property("identifierRange", &ElementInfo::identifierRange);
    bindList<ElementInfo, SameElementInfo>("ElementInfoList");
    // The outline is a tree: each node pairs its own record with a list of child nodes. Reading
    // children copies that list, so toJson is the cheaper way to take a large outline across.
    class_<SourceElement>("SourceElement")
        .constructor<>()
        .property("element", &SourceElement::element)
        .property("children", &SourceElement::children);
    bindList<SourceElement, SameSourceElement>("SourceElementList");
    class_<SourceElementsResult>("SourceElementsResult")
        .constructor<>()
        .property("elements", &SourceElementsResult::elements)
        .function("toJson", guard<&toJson<SourceElementsResult>>);
    // Its map of elements is read through toJson.
    class_<WorkspaceElementsResult>("WorkspaceElementsResult")
        .constructor<>()
        .function("toJson", guard<&toJson<WorkspaceElementsResult>>);

    class_<SignatureHelpResult>("SignatureHelpResult")
        .constructor<>()
        .property("signature", &SignatureHelpResult::signature)
        .property("activeParameter", &SignatureHelpResult::activeParameter)
        .function("toJson", guard<&toJson<SignatureHelpResult>>);
    // Has one location where ReferenceResult, below, has a list; both also carry an
    // identifierRange.
    class_<DefinitionResult>("DefinitionResult")
        .constructor<>()
        .property("identifierRange", &DefinitionResult::identifierRange)
        .property("location", &DefinitionResult::location)
        .function("toJson", guard<&toJson<DefinitionResult>>);
    class_<ReferenceResult>("ReferenceResult")
        .constructor<>()
        .property("identifierRange", &ReferenceResult::identifierRange)
        .property("locations", &ReferenceResult::locations)
        .function("toJson", guard<&toJson<ReferenceResult>>);
    class_<RenameSymbolInfo>("RenameSymbolInfo")
        .constructor<>()
        .property("name", &RenameSymbolInfo::name)
        .property("range", &RenameSymbolInfo::range)
        .property("kind", &RenameSymbolInfo::kind)
        .function("toJson", guard<&toJson<RenameSymbolInfo>>);
    // The edits lie two levels down, as projectEdit.fileEdits, and each step gives the script a
    // new copy that it has to free.
    class_<RenameResult>("RenameResult")
        .constructor<>()
        .property("projectEdit", &RenameResult::projectEdit)
        .function("toJson", guard<&toJson<RenameResult>>);
    class_<SmartEnterResult>("SmartEnterResult")
        .constructor<>()
        .property("kind", &SmartEnterResult::kind)
        .property("range", &SmartEnterResult::range)
        .property("replaceFormat", &SmartEnterResult::replaceFormat)
        .property("enums", &SmartEnterResult::enums)
        .property("isTrue", &SmartEnterResult::isTrue)
        .function("toJson", guard<&toJson<SmartEnterResult>>);

    class_<CodeAction>("CodeAction")
        .constructor<>()
        .property("title", &CodeAction::title)
        .property("edits", &CodeAction::edits);
    bindList<CodeAction, SameCodeAction>("CodeActionList");
    // The type that generateEvent returns; each action in the list carries its own title and
    // edits.
    class_<CodeActionResult>("CodeActionResult")
        .constructor<>()
        .property("actions", &CodeActionResult::actions)
        .function("toJson", guard<&toJson<CodeActionResult>>);

    // A script holds a shared handle; a new entity is empty. The root of a result may be null.
    class_<KVLEntity>("KVLEntity")
        .smart_ptr_constructor("KVLEntity", guard<&makeEntity>)
        .function("toJson", guard<&entityJson>);
    // Unlike the copied records, root is a shared handle to an entity, so a script must test it
    // for null before it calls toJson on it.
    class_<KVLParsingResult>("KVLParsingResult")
        .constructor<>()
        .property("root", &KVLParsingResult::root)
        .property("diagnostics", &KVLParsingResult::diagnostics)
        .function("toJson", guard<&toJson<KVLParsingResult>>);

    class_<UIBindingSupportInfo>("UIBindingSupportInfo")
        .constructor<>()
        .property("isSupport", &UIBindingSupportInfo::isSupport)
        .property("element", &UIBindingSupportInfo::element)
        .function("toJson", guard<&toJson<UIBindingSupportInfo>>);
    class_<UIBindingEditResult>("UIBindingEditResult")
        .constructor<>()
        .property("edits", &UIBindingEditResult::edits)
        .function("toJson", guard<&toJson<UIBindingEditResult>>);

    class_<ViewEditableProperty>("ViewEditableProperty")
        .constructor<>()
        .property("name", &ViewEditableProperty::name)
        .property("type", &ViewEditableProperty::type)
        .property("mangledName", &ViewEditableProperty::mangledName);
    // Both property lists of a view class use this comparator, which looks at names only.
    bindList<ViewEditableProperty, SameViewProperty>("ViewEditablePropertyList");
    class_<ViewClassInfo>("ViewClassInfo")
        .constructor<>()
        .property("name", &ViewClassInfo::name)
        .property("mangledName", &ViewClassInfo::mangledName)
        .property("isContainer", &ViewClassInfo::isContainer)
        .property("viewProperties", &ViewClassInfo::viewProperties)
        .property("containerProperties", &ViewClassInfo::containerProperties);
    bindList<ViewClassInfo, SameViewClass>("ViewClassInfoList");
    // Keeps basicProperties beside the list of classes, apart from the properties that each class
    // lists itself.
    class_<ViewClassInfoResult>("ViewClassInfoResult")
        .constructor<>()
        .property("viewClasses", &ViewClassInfoResult::viewClasses)
        .property("basicProperties", &ViewClassInfoResult::basicProperties)
        .function("toJson", guard<&toJson<ViewClassInfoResult>>);
}
