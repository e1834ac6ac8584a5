#pragma once
// The list and set classes of the bound interface. Every list is a std::vector of one element type with the
// same six operations; `Equal` decides which element `remove` takes out.
#include <emscripten/bind.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bind/script_error.h"

namespace voxc::bind {

// A list of shared objects holds objects: a null handle (a script's null) is refused as an element.
template <class T>
void checkElement(const T&) {}
template <class T>
void checkElement(const std::shared_ptr<T>& element) {
    if (!element) throw std::invalid_argument("null is not a valid list element");
}

template <class T, class Equal>
struct ListOps {
    using List = std::vector<T>;

    static T get(const List& list, uint32_t index) {
        if (index >= list.size()) throw std::out_of_range("vector");
        return list[index];
    }
    // An index at or past the end changes nothing.
    static void set(List& list, uint32_t index, const T& element) {
        checkElement(element);
        if (index < list.size()) list[index] = element;
    }
    static void add(List& list, const T& element) {
        checkElement(element);
        list.push_back(element);
    }
    // Takes out the first equal element; the others keep their order.
    static void remove(List& list, const T& element) {
        auto it = std::find_if(list.begin(), list.end(), [&](const T& e) { return Equal{}(e, element); });
        if (it != list.end()) list.erase(it);
    }
    static bool isEmpty(const List& list) { return list.empty(); }
    static uint32_t size(const List& list) { return uint32_t(list.size()); }
};

template <class T, class Equal = std::equal_to<T>>
void bindList(const char* name) {
    using Ops = ListOps<T, Equal>;
    emscripten::class_<std::vector<T>>(name)
        .template constructor<>()
        .function("get", guard<&Ops::get>)
        .function("set", guard<&Ops::set>)
        .function("add", guard<&Ops::add>)
        .function("remove", guard<&Ops::remove>)
        .function("isEmpty", &Ops::isEmpty)
        .function("size", &Ops::size);
}

struct StringSetOps {
    using Set = std::set<std::string>;
    static void add(Set& set, const std::string& text) { set.insert(text); }
    static void remove(Set& set, const std::string& text) { set.erase(text); }
    static bool contains(const Set& set, const std::string& text) { return set.count(text) != 0; }
    static bool isEmpty(const Set& set) { return set.empty(); }
    static uint32_t size(const Set& set) { return uint32_t(set.size()); }
};

inline void bindStringSet(const char* name) {
    emscripten::class_<StringSetOps::Set>(name)
        .constructor<>()
        .function("add", guard<&StringSetOps::add>)
        .function("remove", &StringSetOps::remove)
        .function("contains", &StringSetOps::contains)
        .function("isEmpty", &StringSetOps::isEmpty)
        .function("size", &StringSetOps::size);
}

}  // namespace voxc::bind
