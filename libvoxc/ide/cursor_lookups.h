#pragma once
// The searches that find "the tree under the cursor" in a compilation unit, and the declaration of
// a symbol. Each cursor search answers the path from the unit to the found tree, or null.
#include <memory>

#include "ide/ide_records.h"
#include "tree/member_lines.h"
#include "tree/tree.h"
#include "tree/tree_visitor.h"

namespace voxc {

// Whether the range holds the position. Lines strictly inside the range hold every column, the start
// line included; on the end line (and on a one-line range) the column must lie in
// [start column, end column], both ends included.
bool rangeContains(const Range& range, const Position& position);


// For completion, hover, definition, references and rename: the innermost identifier, literal,
// field access or declaration name at the cursor; of two children that hit, the later one wins.
struct FindTreePathAtCursor {
    static TreePathPtr search(const std::shared_ptr<CompilationUnitTree>& unit, const CursorParams& params);
};

// For the layout designer: the outermost class whose range holds the cursor.
struct FindClassPathAt {
    static TreePathPtr search(const std::shared_ptr<CompilationUnitTree>& unit, const CursorParams& params);
};

// For event generation: a member variable at the cursor, else the class around it.
struct FindClassOrVarPathAt {
    static TreePathPtr search(const std::shared_ptr<CompilationUnitTree>& unit, const CursorParams& params);
};

// For signature help: the innermost invocation at the cursor and the argument being typed.
struct FindMethodInvokeAtCursor {
    struct Result {
        TreePathPtr path;                // null when no invocation holds the cursor
        std::shared_ptr<Symbol> method;  // the attributed method, when attribution found one
        int32_t argumentIndex = 0;
    };
    static Result search(const std::shared_ptr<CompilationUnitTree>& unit, const CursorParams& params);
};

// The path of the annotation a cursor path stands for: the path itself when its leaf is an annotation, or
// the annotation whose (possibly dotted) name the leaf is or is part of — the cursor search stops at the
// name's identifier. Null for any other leaf.
TreePathPtr annotationPathOf(const TreePathPtr& path);

// The unit, class, method, event, variable or type-parameter tree that declares the symbol, or null.
struct FindTreeBySymbol {
    static TreePtr search(const std::shared_ptr<CompilationUnitTree>& unit, const std::shared_ptr<Symbol>& symbol);
};

}  // namespace voxc
