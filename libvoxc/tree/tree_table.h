#pragma once
// The compilation units of every source of a context, and the index of classes by full name.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "code/const_value.h"
#include "tree/tree.h"
#include "util/component.h"
#include "util/context.h"
#include "util/source.h"

namespace voxc {

// What a layout annotation recorded for one component variable of a window or component: whether it is
// the root layout, the layout it is put into, its properties with the method that sets each, and the
// statements that apply them, which the target's lowering places after the components are created.
struct ComponentBinding {
    struct Property {
        NamePtr name;                    // as the layout names it, without the "$" of a layout property
        bool layoutProperty = false;     // set through a method of the parent layout
        std::shared_ptr<Symbol> method;  // the setter, or the parent's layout-property method
        ConstValue value;                // a text as it reads, its escapes decoded
    };
    bool root = false;
    std::shared_ptr<Symbol> variable;
    std::shared_ptr<Symbol> parent;  // none for a variable no layout holds
    std::vector<Property> properties;
    std::vector<StmtPtr> statements;
};

class TreeTable : public Component {
public:
    static std::shared_ptr<TreeTable> instance(const ContextPtr& context);
    std::string getName() const override { return "TreeTable"; }

    struct UnitEntry {
        SourcePtr source;
        std::shared_ptr<CompilationUnitTree> unit;
    };
    struct ClassEntry {
        std::string fullName;
        std::shared_ptr<ClassTree> cls;
        std::shared_ptr<CompilationUnitTree> unit;
        std::vector<ComponentBinding> bindings;  // in the order they were recorded
    };

    // Replaces the unit of a source with an equal URI; new sources keep their insertion order.
    void putUnit(const SourcePtr& source, std::shared_ptr<CompilationUnitTree> unit);
    std::shared_ptr<CompilationUnitTree> unitOf(const Uri& uri) const;
    const std::vector<UnitEntry>& units() const { return units_; }

    // A class entered again starts without component bindings.
    void putClass(const std::string& fullName, std::shared_ptr<ClassTree> cls,
                  std::shared_ptr<CompilationUnitTree> unit);
    const ClassEntry* findClass(const std::string& fullName) const;
    const std::vector<ClassEntry>& classes() const { return classes_; }

    // Appends a component binding to the class's; false when the class has no entry.
    bool addBinding(const std::string& classFullName, ComponentBinding binding);
    // The class's component bindings; empty for a class without an entry.
    const std::vector<ComponentBinding>& bindingsOf(const std::string& classFullName) const;

    // Drops the source's unit and every class entry of that unit, with one log line each.
    void removeTreesBySource(const SourcePtr& source);

    // The default value written for a parameter (keyed by the parameter's symbol).
    void putDefaultValue(const std::shared_ptr<Symbol>& parameter, ExprPtr value) {
        defaultValues_[parameter.get()] = {parameter, std::move(value)};
    }
    ExprPtr defaultValueOf(const std::shared_ptr<Symbol>& parameter) const {
        auto it = defaultValues_.find(parameter.get());
        if (it == defaultValues_.end() || it->second.first.lock() != parameter) return nullptr;
        return it->second.second;
    }

private:
    std::vector<UnitEntry> units_;
    std::vector<ClassEntry> classes_;
    std::unordered_map<const Symbol*, std::pair<std::weak_ptr<Symbol>, ExprPtr>> defaultValues_;
};

// Gives the top-level variables, methods and events of a unit a class of their own, named after the
// source file, inserted as the unit's first definition.
class CompilationUnitMerger : public Component {
public:
    explicit CompilationUnitMerger(const ContextPtr& context) : context_(context) {}
    static std::shared_ptr<CompilationUnitMerger> instance(const ContextPtr& context);
    std::string getName() const override { return "CompilationUnitMerger"; }

    void merge(const std::shared_ptr<CompilationUnitTree>& unit);

private:
    std::weak_ptr<Context> context_;
};

}  // namespace voxc
