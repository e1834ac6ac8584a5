// The one JSON writer of the native side: command replies, event payloads and stored files.
//
// Records are written straight from their field tables (record.h); no document tree is built.
// Texts escape only '"', '\\' and U+0000..U+001F; floats use the shortest text that reads back exactly.
#pragma once

#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "lib/record.h"

namespace vx {

class JsonWriter {
public:
    enum class Layout { Compact, Indented };

    // `size_hint`: about how long the text will be, so that a long text is not copied as it grows. It is only
    // reserved: memory is taken as the text reaches it, so a generous hint costs no more than the text.
    explicit JsonWriter(Layout layout = Layout::Compact, std::size_t size_hint = 128);

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view name);
    // A member name that needs no escape (a record's field name), written as it is.
    void plain_key(std::string_view name);

    void null();
    void boolean(bool v);
    void integer(std::int64_t v);
    void unsigned_integer(std::uint64_t v);
    void floating(double v);
    void text(std::string_view v);
    // Inserts text that is already JSON (one complete value), e.g. a reply built elsewhere.
    void raw(std::string_view json);

    std::string take() && {
        out_.resize(used_);
        return std::move(out_);
    }
    // The text so far.
    std::string_view view() const { return {out_.data(), used_}; }

private:
    void before_value();
    void newline_and_indent();
    // At least `n` bytes that may be written at the end of the text; wrote() then says where the writing
    // ended.
    char* room(std::size_t n) {
        if (out_.size() - used_ < n) grow(n);
        return out_.data() + used_;
    }
    void wrote(const char* end) { used_ = static_cast<std::size_t>(end - out_.data()); }
    void grow(std::size_t n);
    void put(char c) {
        *room(1) = c;
        ++used_;
    }
    void put(std::string_view s);
    void text_body(std::string_view v);

    struct Level {
        bool empty = true;
    };
    // The text is written straight into `out_`, whose first `used_` bytes are the text; the rest is room,
    // made a step at a time within the reserved capacity, just before it is written.
    std::string out_;
    std::size_t used_ = 0;
    std::vector<Level> levels_;
    Layout layout_;
    bool after_key_ = false;
};

// A value that is already JSON text (a reply written row by row as it was computed): written as it is, and
// handed to a reply without a copy.
struct JsonText {
    std::string text;
};

// Appends `v` as a JSON string (with the quotes) to `out`.
void append_json_string(std::string& out, std::string_view v);
// Appends the shortest round-trip form: 12.0, 14.4, 0.00001, 1e+16, 1.5e-7; null when not finite.
void append_json_float(std::string& out, double v);

template <class T>
void write_value(JsonWriter& w, const T& v);

namespace detail {
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
struct is_string_map : std::false_type {};
template <class V, class C, class A>
struct is_string_map<std::map<std::string, V, C, A>> : std::true_type {};
template <class V, class H, class E, class A>
struct is_string_map<std::unordered_map<std::string, V, H, E, A>> : std::true_type {};
// No field name of the record needs an escape.
template <class T>
constexpr bool plain_field_names() {
    bool plain = true;
    for_each_field<T>([&](const auto& fd) {
        for (const char c : fd.name)
            if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') plain = false;
    });
    return plain;
}
// Asks for the bytes of a record's texts ahead of writing it: they lie elsewhere in memory, and a list of
// records written one after the other would otherwise wait for each of them in turn.
template <class T>
void prefetch_texts(const T& v) {
    if constexpr (IsRecord<T>) {
        for_each_field<T>([&](const auto& fd) {
            const auto& member = v.*(fd.member);
            if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::string>)
                __builtin_prefetch(member.data());
        });
    }
}
}  // namespace detail

template <class T>
void write_value(JsonWriter& w, const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        w.boolean(v);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        w.integer(static_cast<std::int64_t>(v));
    } else if constexpr (std::is_integral_v<T>) {
        w.unsigned_integer(static_cast<std::uint64_t>(v));
    } else if constexpr (std::is_floating_point_v<T>) {
        w.floating(static_cast<double>(v));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        w.text(std::string_view(v));
    } else if constexpr (std::is_base_of_v<JsonText, T>) {
        w.raw(v.text);
    } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
        w.null();
    } else if constexpr (detail::is_optional<T>::value) {
        if (v) write_value(w, *v);
        else w.null();
    } else if constexpr (detail::is_vector<T>::value) {
        w.begin_array();
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i + 1 < v.size()) detail::prefetch_texts(v[i + 1]);
            write_value(w, v[i]);
        }
        w.end_array();
    } else if constexpr (detail::is_string_map<T>::value) {
        w.begin_object();
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (auto next = std::next(it); next != v.end()) {
                __builtin_prefetch(next->first.data());
                detail::prefetch_texts(next->second);
            }
            w.key(it->first);
            write_value(w, it->second);
        }
        w.end_object();
    } else if constexpr (IsRecord<T>) {
        static_assert(detail::plain_field_names<T>(), "a field name holds a character that JSON escapes");
        w.begin_object();
        for_each_field<T>([&](const auto& fd) {
            const auto& member = v.*(fd.member);
            if constexpr (detail::is_optional<std::decay_t<decltype(member)>>::value) {
                if (fd.omit_when_absent && !member) return;
            }
            w.plain_key(fd.name);
            write_value(w, member);
        });
        w.end_object();
    } else {
        static_assert(sizeof(T) == 0, "no JSON form for this type");
    }
}

// About the length of `v`'s compact text, counting sizes only: each text is taken as unescaped with a
// little room for escapes, each number as a few digits. `per_value` is added for each value and member
// (the line break and indent of the indented layout).
template <class T>
std::size_t json_size_hint(const T& v, std::size_t per_value = 0) {
    if constexpr (std::is_base_of_v<JsonText, T>) {
        return v.text.size() + per_value;
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        const std::size_t size = std::string_view(v).size();
        return size + size / 16 + 2 + per_value;
    } else if constexpr (detail::is_optional<T>::value) {
        return v ? json_size_hint(*v, per_value) : 4 + per_value;
    } else if constexpr (detail::is_vector<T>::value) {
        std::size_t size = 2 + per_value;
        for (const auto& e : v) size += json_size_hint(e, per_value) + 1;
        return size;
    } else if constexpr (detail::is_string_map<T>::value) {
        std::size_t size = 2 + per_value;
        for (const auto& [k, e] : v) size += json_size_hint(k) + json_size_hint(e, per_value) + 2;
        return size;
    } else if constexpr (IsRecord<T>) {
        std::size_t size = 2 + per_value;
        for_each_field<T>(
            [&](const auto& fd) { size += fd.name.size() + 4 + json_size_hint(v.*(fd.member), per_value); });
        return size;
    } else {
        return 8 + per_value;  // a number, a truth value or null
    }
}

template <class T>
std::string write_json_compact(const T& v) {
    JsonWriter w(JsonWriter::Layout::Compact, json_size_hint(v));
    write_value(w, v);
    return std::move(w).take();
}

template <class T>
std::string write_json_indented(const T& v) {
    JsonWriter w(JsonWriter::Layout::Indented, json_size_hint(v, 8));
    write_value(w, v);
    return std::move(w).take();
}

}  // namespace vx
