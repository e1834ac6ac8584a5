// The one JSON writer of the native side: command replies, event payloads and stored files.
//
// Records are written straight from their field tables (record.h); no document tree is built.
// Texts escape only '"', '\\' and U+0000..U+001F; floats use the shortest text that reads back exactly.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib/json_text.h"
#include "lib/record.h"

namespace vx {

namespace detail {
struct CompactWriter;
}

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
    template <class T>
    friend void write_value(JsonWriter& w, const T& v);
    friend struct detail::CompactWriter;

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
    // `n` bytes known when compiling (a field's name with its punctuation).
    template <std::size_t N>
    void put_fixed(const std::array<char, N>& bytes) {
        std::memcpy(room(N), bytes.data(), N);
        used_ += N;
    }
    // The quoted text: a short one with nothing to escape here, the rest in text_body_escaped.
    void text_body(std::string_view v) {
        if (v.size() <= 32) {
            char* p = room(v.size() + 2);
            if (!json_text::copy_short(p + 1, v.data(), v.size())) {
                p[0] = '"';
                p[v.size() + 1] = '"';
                used_ += v.size() + 2;
                return;
            }
        }
        text_body_escaped(v);
    }
    void text_body_escaped(std::string_view v);
    void integer_body(std::int64_t v);
    void unsigned_body(std::uint64_t v);
    void floating_body(double v);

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
// Asking for memory ahead of its use. A record's texts and lists lie elsewhere in memory, and written one
// record after the other each would be waited for in turn; lists and maps are therefore gone through with
// their elements asked for ahead, so that the waits overlap: the texts and lists of the element
// 2 * kPrefetchAhead places on, and the texts in the lists of the one kPrefetchAhead places on (whose
// list itself has arrived by then).
constexpr std::size_t kPrefetchAhead = 6;
template <class T>
void prefetch_near(const T& v) {
    if constexpr (std::is_same_v<T, std::string> || is_vector<T>::value) {
        __builtin_prefetch(v.data());
    } else if constexpr (is_optional<T>::value) {
        if (v) prefetch_near(*v);
    } else if constexpr (IsRecord<T>) {
        for_each_field<T>([&](const auto& fd) { prefetch_near(v.*(fd.member)); });
    }
}
template <class T>
constexpr bool holds_lists() {
    if constexpr (is_vector<T>::value) return true;
    else if constexpr (is_optional<T>::value) return holds_lists<typename T::value_type>();
    else if constexpr (IsRecord<T>) {
        bool lists = false;
        for_each_field<T>(
            [&](const auto& fd) { lists |= holds_lists<std::decay_t<decltype(std::declval<T>().*(fd.member))>>(); });
        return lists;
    } else return false;
}
template <class T>
void prefetch_in_lists(const T& v) {
    if constexpr (is_vector<T>::value) {
        for (std::size_t i = 0; i < std::min<std::size_t>(v.size(), 16); ++i) prefetch_near(v[i]);
    } else if constexpr (is_optional<T>::value) {
        if (v) prefetch_in_lists(*v);
    } else if constexpr (IsRecord<T>) {
        for_each_field<T>([&](const auto& fd) { prefetch_in_lists(v.*(fd.member)); });
    }
}
// Calls visit(e) for each element e of `list` in order, and far(e) and near(e) on the elements
// 2 * kPrefetchAhead and kPrefetchAhead places further before. The list is gone through once (a map's
// nodes are reached one from the other), the elements ahead kept in a ring.
template <class List, class Far, class Near, class Visit>
void for_each_ahead(const List& list, Far far, Near near, Visit visit) {
    constexpr std::size_t kRing = 16;
    static_assert(2 * kPrefetchAhead < kRing);
    const typename List::value_type* ring[kRing];
    auto it = list.begin();
    const auto end = list.end();
    std::size_t loaded = 0;
    const auto load = [&] {
        if (it == end) return;
        ring[loaded++ % kRing] = &*it;
        far(*it);
        ++it;
    };
    for (std::size_t k = 0; k < 2 * kPrefetchAhead; ++k) load();
    for (std::size_t k = 0; k < kPrefetchAhead && k < loaded; ++k) near(*ring[k]);
    for (std::size_t i = 0; i < loaded; ++i) {
        load();
        if (i + kPrefetchAhead < loaded) near(*ring[(i + kPrefetchAhead) % kRing]);
        visit(*ring[i % kRing]);
    }
}
template <class List, class Visit>
void for_each_prefetched(const List& list, Visit visit) {
    using E = typename List::value_type;
    if constexpr (is_string_map<List>::value) {
        for_each_ahead(
            list,
            [](const E& e) {
                prefetch_near(e.first);
                prefetch_near(e.second);
            },
            [](const E& e) {
                if constexpr (holds_lists<typename List::mapped_type>()) prefetch_in_lists(e.second);
            },
            visit);
    } else {
        for_each_ahead(
            list, [](const E& e) { prefetch_near(e); },
            [](const E& e) {
                if constexpr (holds_lists<E>()) prefetch_in_lists(e);
            },
            visit);
    }
}

// For sizing: only the lists of the elements are asked for ahead (the sizes of their texts are in them).
template <class T>
void prefetch_lists(const T& v) {
    if constexpr (is_vector<T>::value) {
        __builtin_prefetch(v.data());
    } else if constexpr (is_optional<T>::value) {
        if (v) prefetch_lists(*v);
    } else if constexpr (IsRecord<T>) {
        for_each_field<T>([&](const auto& fd) { prefetch_lists(v.*(fd.member)); });
    }
}
template <class List, class Visit>
void for_each_sized(const List& list, Visit visit) {
    using E = typename List::value_type;
    if constexpr (is_string_map<List>::value) {
        if constexpr (holds_lists<typename List::mapped_type>())
            return for_each_ahead(
                list, [](const E& e) { prefetch_lists(e.second); }, [](const E&) {}, visit);
    } else if constexpr (holds_lists<E>()) {
        return for_each_ahead(
            list, [](const E& e) { prefetch_lists(e); }, [](const E&) {}, visit);
    }
    for (const auto& e : list) visit(e);
}

// The compact layout written from the types alone: a record's member names with their punctuation are
// texts made when compiling, and lists and maps place their own commas, so no nesting state is kept.
struct CompactWriter {
    // `{"name":` for a record's first field, `,"name":` for the others.
    template <class T, std::size_t I>
    static constexpr auto member_opening = [] {
        constexpr std::string_view name = std::get<I>(Record<T>::fields).name;
        std::array<char, name.size() + 4> bytes{};
        bytes[0] = I == 0 ? '{' : ',';
        bytes[1] = '"';
        for (std::size_t k = 0; k < name.size(); ++k) bytes[k + 2] = name[k];
        bytes[name.size() + 2] = '"';
        bytes[name.size() + 3] = ':';
        return bytes;
    }();

    template <class T>
    static void value(JsonWriter& w, const T& v);

    template <class T, std::size_t... I>
    static void record(JsonWriter& w, const T& v, std::index_sequence<I...>) {
        static_assert(!std::get<0>(Record<T>::fields).omit_when_absent, "a record's first field is always written");
        (field<T, I>(w, v), ...);
        w.put('}');
    }

    template <class T, std::size_t I>
    static void field(JsonWriter& w, const T& v) {
        constexpr auto fd = std::get<I>(Record<T>::fields);
        const auto& member = v.*(fd.member);
        if constexpr (fd.omit_when_absent) {
            if (!member) return;
        }
        w.put_fixed(member_opening<T, I>);
        value(w, member);
    }
};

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
    } else if (w.layout_ == JsonWriter::Layout::Compact) {
        w.before_value();
        detail::CompactWriter::value(w, v);
    } else if constexpr (detail::is_vector<T>::value) {
        w.begin_array();
        detail::for_each_prefetched(v, [&](const auto& e) { write_value(w, e); });
        w.end_array();
    } else if constexpr (detail::is_string_map<T>::value) {
        w.begin_object();
        detail::for_each_prefetched(v, [&](const auto& e) {
            w.key(e.first);
            write_value(w, e.second);
        });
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

template <class T>
void detail::CompactWriter::value(JsonWriter& w, const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        w.put(v ? std::string_view("true") : std::string_view("false"));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        w.integer_body(static_cast<std::int64_t>(v));
    } else if constexpr (std::is_integral_v<T>) {
        w.unsigned_body(static_cast<std::uint64_t>(v));
    } else if constexpr (std::is_floating_point_v<T>) {
        w.floating_body(static_cast<double>(v));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        w.text_body(std::string_view(v));
    } else if constexpr (std::is_base_of_v<JsonText, T>) {
        w.put(v.text);
    } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
        w.put("null");
    } else if constexpr (is_optional<T>::value) {
        if (v) value(w, *v);
        else w.put("null");
    } else if constexpr (is_vector<T>::value) {
        w.put('[');
        bool first = true;
        for_each_prefetched(v, [&](const auto& e) {
            if (!first) w.put(',');
            first = false;
            value(w, e);
        });
        w.put(']');
    } else if constexpr (is_string_map<T>::value) {
        w.put('{');
        bool first = true;
        for_each_prefetched(v, [&](const auto& e) {
            if (!first) w.put(',');
            first = false;
            w.text_body(e.first);
            w.put(':');
            value(w, e.second);
        });
        w.put('}');
    } else if constexpr (IsRecord<T>) {
        static_assert(plain_field_names<T>(), "a field name holds a character that JSON escapes");
        record(w, v, std::make_index_sequence<field_count<T>()>());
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
        // A long list is sized from a sample of its elements, spread over it, with a margin.
        constexpr std::size_t kSample = 32;
        std::size_t size = 2 + per_value;
        if (v.size() <= 2 * kSample) {
            for (const auto& e : v) size += json_size_hint(e, per_value) + 1;
            return size;
        }
        std::size_t sample = 0;
        for (std::size_t k = 0; k < kSample; ++k) sample += json_size_hint(v[k * v.size() / kSample], per_value) + 1;
        return size + sample / kSample * v.size() * 5 / 4;
    } else if constexpr (detail::is_string_map<T>::value) {
        constexpr std::size_t kSample = 32;
        std::size_t size = 2 + per_value;
        std::size_t count = 0;
        for (auto it = v.begin(); it != v.end() && count < kSample; ++it, ++count)
            size += json_size_hint(it->first) + json_size_hint(it->second, per_value) + 2;
        if (count == v.size()) return size;
        return size / count * v.size() * 5 / 4;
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
