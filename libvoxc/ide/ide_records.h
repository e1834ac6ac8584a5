/*
 * Plain value types that carry a request's parameters into the IDE service and its answer back
 * out. Small records such as ranges with new text, element descriptions and completion items nest
 * inside the result records, whose toJson members produce the text form. A default-constructed
 * result stands for no answer, which is why kinds and flags have initialisers. The enums fix their
 * numbers because those numbers are what the JSON carries.
 */
#pragma once
// The records that IDE requests take and fill, and the JSON form of each result.
//
// JSON objects come out with their keys in lexicographic order, compact, numbers as integers;
// positions inside ranges carry line and column only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "diag/diagnostic.h"
#include "tree/kvl_tree.h"
#include "util/position.h"
#include "util/source_manager.h"
#include "util/uri.h"

namespace voxc {

// The numbering is separate from ElementKind's, so the two cannot be cast into each other: GETTER
// is 5 here and 4 there.
enum class CompletionItemKind : int32_t {
    KEYWORD = 0,
    SNIPPET = 1,
    CLASS = 2,
    VARIABLE = 3,
    METHOD = 4,
    GETTER = 5,
    SETTER = 6,
    EVENT_DECLARE = 7,
    ANNOTATION = 8,
    LITERAL = 9,
    FILE = 10
};
enum class MarkupKind : int32_t { PLAIN_TEXT = 0, MARKDOWN = 1 };
// Zero is kept for UNDEFINED, the value that records start with, so an element nobody filled in
// can be told from a class.
enum class ElementKind : int32_t {
    UNDEFINED = 0,
    CLASS = 1,
    VARIABLE = 2,
    COMMON_METHOD = 3,
    GETTER = 4,
    SETTER = 5,
    EVENT_DECLARE = 6,
    EVENT = 7,
    PARAMETER = 8,
    ANNOTATION = 9
};
enum class ElementTag : int32_t { UNDEFINED = 0, STATIC = 1, DEPRECATED = 2 };
enum class SmartEnterKind : int32_t { UNDEFINED = 0, FILE = 1, ENUMS = 2, SWITCH = 3 };
// Given both to the request that returns a layout and to the one that takes a new layout.
enum class KVLSerializeFormat : int32_t { KVL_FORMAT = 0, JSON_FORMAT = 1 };

// Names no file: the URI comes from the request, or from the map key in ProjectEdit when edits
// span several files.
struct TextEdit {
    Range range;
    std::string newText;
};

// An incremental change sent by the editor (input only).
struct TextChange {
    Range range;
    std::string newText;
};

struct Location {
    Uri uri;
    Range range;
};

// Shared by the outline of one file, the workspace search and the layout designer's support check.
struct ElementInfo {
    ElementKind kind = ElementKind::UNDEFINED;
    std::vector<ElementTag> tags;
    std::string name;
    std::string detail;
    Range range;  // the whole definition
    Range identifierRange;
};

// Holds its own type by value, which std::vector allows for a type still incomplete since C++17.
// Copying an element therefore copies its whole subtree.
struct SourceElement {
    ElementInfo element;
    std::vector<SourceElement> children;
};

struct CompletionItem {
    // There is no undefined kind here, so an item whose kind is never set is reported as a
    // keyword, number 0.
    CompletionItemKind kind = CompletionItemKind::KEYWORD;
    std::string label, detail, sortKey, symbolName, insertText;
    std::vector<TextEdit> extraEdits;
};

struct SemanticHighlight {
    Range range;
    ElementKind kind = ElementKind::UNDEFINED;
    std::vector<ElementTag> tags;
};

struct CodeAction {
    std::string title;
    std::vector<TextEdit> edits;
};

struct ViewEditableProperty {
    std::string name, type, mangledName;
};

struct ViewClassInfo {
    std::string name, mangledName;
    bool isContainer = false;
    std::vector<ViewEditableProperty> viewProperties, containerProperties;
};

// Request parameters. The source identity of the URI is kept once a request has computed it.
struct CursorParams {
    Uri uri;
    Position position;
    std::string lineText;
    // Mutable because requests take their parameters by const reference and still store the
    // identity here. Nothing ties it to uri, so a record reused for another URI needs this reset.
    mutable std::optional<SourceId> sourceId;
};

// Derives from the cursor record, so it can be passed wherever CursorParams is expected.
struct CompletionParams : CursorParams {
    std::string partial;
    std::string triggerChar;
};

struct SignatureHelpParams : CursorParams {
    std::string triggerChar;
};

// Result records.

struct CompletionResult {
    std::vector<CompletionItem> items;
    std::string toJson() const;
};

// An empty answer serialises as kind 0 with empty text.
struct MarkupContent {
    MarkupKind kind = MarkupKind::PLAIN_TEXT;
    std::string text;
    std::string toJson() const;
};

// Both fields are text; activeParameter is no index into the signature.
struct SignatureHelpResult {
    std::string signature;
    std::string activeParameter;
    std::string toJson() const;
};

struct LintResult {
    std::vector<Diagnostic> diagnostics;
    std::string toJson() const;
};

struct HighlightResult {
    std::vector<SemanticHighlight> highlights;
    std::string toJson() const;
};

struct FormattingResult {
    std::vector<TextEdit> edits;
    std::string toJson() const;
};

struct SourceElementsResult {
    std::vector<SourceElement> elements;
    std::string toJson() const;
};

// Keyed by URI, so the matches of one file stay together in a single list.
struct WorkspaceElementsResult {
    std::unordered_map<Uri, std::vector<ElementInfo>, UriHash> elements;
    std::string toJson() const;
};

struct DefinitionResult {
    Range identifierRange;
    Location location;
    std::string toJson() const;
};

struct ReferenceResult {
    Range identifierRange;
    std::vector<Location> locations;
    std::string toJson() const;
};

struct RenameSymbolInfo {
    std::string name;
    Range range;
    ElementKind kind = ElementKind::UNDEFINED;
    std::string toJson() const;
};

// One list of edits per file, since a rename can touch files other than the one under the cursor.
struct ProjectEdit {
    std::unordered_map<Uri, std::vector<TextEdit>, UriHash> fileEdits;
};

struct RenameResult {
    ProjectEdit projectEdit;
    std::string toJson() const;
};

// The kind says how to read the rest; the other members are always there, at their defaults when
// unused.
struct SmartEnterResult {
    SmartEnterKind kind = SmartEnterKind::UNDEFINED;
    Range range;
    std::string replaceFormat;  // holds one "%s"
    std::vector<std::string> enums;
    bool isTrue = false;
    std::string toJson() const;
};

struct CodeActionResult {
    std::vector<CodeAction> actions;
    std::string toJson() const;
};

// The root is null until a parse fills it in, while the diagnostics are held by value.
struct KVLParsingResult {
    std::shared_ptr<KVLEntity> root;
    std::vector<Diagnostic> diagnostics;
    std::string toJson() const;
};

// Starts as unsupported, so an unanswered request reads as a refusal.
struct UIBindingSupportInfo {
    bool isSupport = false;
    ElementInfo element;
    std::string toJson() const;
};

struct UIBindingEditResult {
    std::vector<TextEdit> edits;
    std::string toJson() const;
};

struct ViewClassInfoResult {
    std::vector<ViewClassInfo> viewClasses;
    std::vector<ViewEditableProperty> basicProperties;
    std::string toJson() const;
};

// A diagnostic on its own, in the form LintResult uses for each element.
std::string toJson(const Diagnostic& diagnostic);

}  // namespace voxc
