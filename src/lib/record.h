// Field tables for the records that cross the command boundary or live in stored files.
//
// A record type declares its fields once, in order, and both the JSON writer and the strict reader use
// that table, so field order, names and the array-form length can never disagree between them:
//
//   struct RecentProject { std::string name, path, opened_at; };
//   template <> struct vx::Record<RecentProject> {
//       static constexpr std::string_view name = "RecentProject";
//       static constexpr auto fields = std::make_tuple(vx::field("name", &RecentProject::name),
//                                                      vx::field("path", &RecentProject::path),
//                                                      vx::field("opened_at", &RecentProject::opened_at));
//   };
#pragma once

#include <string_view>
#include <tuple>

namespace vx {

template <class T>
struct Record;  // specialised per record type

template <class T, class M>
struct Field {
    std::string_view name;
    M T::*member;
    // When set, an absent optional is left out instead of written as null (only the tree's `children`).
    bool omit_when_absent = false;
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view name, M T::*member) {
    return Field<T, M>{name, member, false};
}

template <class T, class M>
constexpr Field<T, M> field_omitted_when_absent(std::string_view name, M T::*member) {
    return Field<T, M>{name, member, true};
}

template <class T>
concept IsRecord = requires {
    Record<T>::fields;
    Record<T>::name;
};

template <class T, class F>
constexpr void for_each_field(F&& f) {
    std::apply([&](const auto&... fd) { (f(fd), ...); }, Record<T>::fields);
}

template <class T>
constexpr std::size_t field_count() {
    return std::tuple_size_v<std::decay_t<decltype(Record<T>::fields)>>;
}

}  // namespace vx
