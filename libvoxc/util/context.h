#pragma once
// The compilation context: one shared component per component type.
//
// Components are fetched with `X::instance(context)`, which creates the component on first use;
// `context->lookup<X>()` answers the component or nothing. A component that needs the context keeps
// a weak reference, so context and components never keep each other alive.
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "util/component.h"

namespace voxc {

class Options;
class Context;
using ContextPtr = std::shared_ptr<Context>;

class Context : public std::enable_shared_from_this<Context> {
public:
    // Stores `options` as the context's Options; every other component comes later.
    static ContextPtr create(std::shared_ptr<Options> options);

    template <class T>
    std::shared_ptr<T> lookup() const {
        auto it = components_.find(std::type_index(typeid(T)));
        if (it == components_.end()) return nullptr;
        return std::static_pointer_cast<T>(it->second);
    }

    template <class T>
    void put(std::shared_ptr<T> component) {
        components_[std::type_index(typeid(T))] = std::move(component);
    }

    // The get-or-create accessor behind every `X::instance(context)`.
    template <class T>
    static std::shared_ptr<T> instance(const ContextPtr& context) {
        if (auto found = context->lookup<T>()) return found;
        std::shared_ptr<T> made;
        if constexpr (std::is_constructible_v<T, const ContextPtr&>) made = std::make_shared<T>(context);
        else made = std::make_shared<T>();
        // A constructor may already have registered the component through a nested accessor.
        if (auto found = context->lookup<T>()) return found;
        context->put<T>(made);
        return made;
    }

    size_t componentCount() const { return components_.size(); }

private:
    Context() = default;
    std::unordered_map<std::type_index, std::shared_ptr<Component>> components_;
};

}  // namespace voxc
