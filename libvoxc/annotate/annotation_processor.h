#pragma once
// Annotation processors: one per annotation name, run by the AnnotationManager in their phase on the
// declarations of their levels, with arguments already checked against their parameters.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "code/const_value.h"
#include "code/symbol.h"
#include "code/type.h"
#include "tree/tree.h"
#include "util/context.h"

namespace voxc {

// When a processor runs.
enum AnnotationPhase : int32_t { PHASE_PARSE = 0, PHASE_ENTER = 1, PHASE_ATTRIBUTE = 2, PHASE_GENERATE = 4 };

// Declaration levels, as a bit set.
inline constexpr uint64_t LEVEL_PACKAGE = 1;
inline constexpr uint64_t LEVEL_CLASS = 2;
inline constexpr uint64_t LEVEL_METHOD = 4;
inline constexpr uint64_t LEVEL_EVENT = 8;
inline constexpr uint64_t LEVEL_VARIABLE = 16;
inline constexpr uint64_t LEVEL_OTHER = 32;

// The level of a declaration tree (LEVEL_OTHER for a tree no processor accepts).
uint64_t annotationLevel(const Tree& tree);
// "包名", "类", "方法", "事件", "变量"; "非法" for anything that is not one of those single levels.
const char* annotationLevelName(uint64_t level);

enum class AnnotationArgType : int32_t {
    TEXT = 1,
    INT = 2,
    BOOL = 3,
    TYPE_NAME = 4,
    MEMBER_NAME = 5,
    PROPERTY_LIST = 6
};
// "文本", "整数", "真/假", "类型名称", "成员名称"; "" for a property list.
const char* annotationArgTypeName(AnnotationArgType type);

struct AnnotationParameter {
    AnnotationArgType type;
    NamePtr name;
    bool optional = false;
};

// One name = value pair of a property list; `value` is empty when the value was not a constant.
struct AnnotationProperty {
    NamePtr name;
    std::optional<ConstValue> value;
    Range range;
    ExprPtr expression;  // the value's expression
};

struct AnnotationArgument {
    AnnotationArgType type = AnnotationArgType::TEXT;
    ConstValue constant;                         // TEXT, INT, BOOL
    TypePtr typeValue;                           // TYPE_NAME
    SymbolPtr member;                            // MEMBER_NAME
    std::vector<AnnotationProperty> properties;  // PROPERTY_LIST
    NamePtr name;
    Range range;
    ExprPtr expression;  // the argument's expression (the value of a name = value pair)
};

struct AnnotationArgumentMap {
    std::unordered_map<NamePtr, AnnotationArgument, NameHash> arguments;
    Range range;  // of the annotation
    std::shared_ptr<AnnotationTree> annotation;

    const AnnotationArgument* find(const NamePtr& name) const {
        auto it = arguments.find(name);
        return it == arguments.end() ? nullptr : &it->second;
    }
    // The text of a text argument, or the empty text.
    std::string text(const NamePtr& name) const {
        auto a = find(name);
        return a && a->constant.isText() ? a->constant.text : std::string();
    }
};

class AnnotationProcessor {
public:
    virtual ~AnnotationProcessor() = default;
    virtual int32_t phase() const = 0;
    virtual uint64_t levels() const = 0;
    virtual const std::vector<AnnotationParameter>& parameters() const = 0;
    virtual int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                            const ContextPtr& context) = 0;
    // Compile-time processing of a call of the annotated method; nothing for the generic processors.
    virtual void processCallSite(const std::shared_ptr<MethodTree>& /*method*/,
                                 const std::vector<ConstValue>& /*arguments*/, const ContextPtr& /*context*/,
                                 const std::shared_ptr<MethodInvokeTree>& /*invocation*/,
                                 const std::shared_ptr<ClassSymbol>& /*currentClass*/) {}
};
using AnnotationProcessorPtr = std::shared_ptr<AnnotationProcessor>;

// The symbol a declaration tree was entered as, or empty.
SymbolPtr declarationSymbol(const Tree& tree);

}  // namespace voxc
