/*
 * Callers enter through make, which dispatches on the kind of type to one of the visit overrides.
 * These create their nodes with placed, and the origin travels by reference through the recursion,
 * so a whole expression gets one source and range.
 */
#pragma once
// A type written back as a type expression, with trees at a given place.
#include "code/type.h"
#include "tree/tree.h"

namespace voxc {

// Declared only, since a shared_ptr member does not need the complete type here.
class NameTable;

struct Origin {
    SourceId source = kNoSource;
    Range range;
};

class MakeTreeByType : public TypeVisitor<ExprPtr, const Origin&> {
public:
    // Shares ownership of the table, which the visits read for the names they write and for
    // interning.
    explicit MakeTreeByType(std::shared_ptr<NameTable> names) : names_(std::move(names)) {}
    ExprPtr make(const TypePtr& type, const Origin& at) { return visitType(type, at); }

    ExprPtr visitClassType(const std::shared_ptr<ClassType>& t, const Origin& at) override;
    ExprPtr visitArrayType(const std::shared_ptr<ArrayType>& t, const Origin& at) override;
    ExprPtr visitTypeVariable(const std::shared_ptr<TypeVariable>& t, const Origin& at) override;
    ExprPtr visitTemplateType(const std::shared_ptr<TemplateType>& t, const Origin& at) override;
    ExprPtr visitVariantType(const std::shared_ptr<VariantType>& t, const Origin& at) override;
    ExprPtr visitVoidType(const std::shared_ptr<VoidType>& t, const Origin& at) override;
    ExprPtr visitNullType(const std::shared_ptr<NullType>& t, const Origin& at) override;

private:
    std::shared_ptr<IdentifierTree> identifier(const std::string& name, const Origin& at);
    std::shared_ptr<NameTable> names_;
};

// Creates a node of any tree type with its source, start and end set; everything else keeps its
// default.
template <class T>
std::shared_ptr<T> placed(const Origin& at) {
    auto t = std::make_shared<T>();
    t->source = at.source;
    t->start = at.range.start;
    t->end = at.range.end;
    return t;
}

}  // namespace voxc
