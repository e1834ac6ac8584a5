// Template body of read_json_strict; include json_reader.h instead.
#pragma once
#include <cstring>
#include <map>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib/json_reader.h"
#include "lib/json_text.h"

namespace vx::json_detail {

// Thrown inside the reader only; read_json_strict turns it into its JsonReadError result.
struct Failure {
    JsonReadError error;
};

// One pass over the text. Positions are byte offsets; an error's offset is the one just after the last
// byte read (or peeked, for syntax errors) and becomes a line and column only when it is raised.
class Cursor {
public:
    static constexpr int kEnd = -1;

    explicit Cursor(std::string_view text) : p_(text.data()), begin_(text.data()), end_(text.data() + text.size()) {}

    // Skips whitespace and returns the next byte without reading it, or kEnd.
    int peek_ws() {
        while (p_ != end_) {
            const char c = *p_;
            if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
            ++p_;
        }
        return kEnd;
    }
    void eat() { ++p_; }

    // A value must follow: skips whitespace and returns its first byte; fails at the end of the text.
    int peek_value() {
        const int c = peek_ws();
        if (c == kEnd) fail_after_peek("EOF while parsing a value");
        return c;
    }

    // After '"': the string's text, escapes decoded, as a view into the text when it has none, else into
    // the cursor's own buffer (until the next string is read).
    std::string_view read_string_view() {
        const char* start = p_;
        const char* q = scan_plain(p_);
        if (q != end_ && *q == '"') {
            p_ = q + 1;
            return {start, static_cast<std::size_t>(q - start)};
        }
        p_ = q;
        return read_string_slow(start);
    }
    // After '"' of a member name: takes the name when it is `name` as it is, with no escape (the next
    // member of a record written in field order).
    bool take_plain_key(std::string_view name) {
        if (static_cast<std::size_t>(end_ - p_) <= name.size() || p_[name.size()] != '"' ||
            std::memcmp(p_, name.data(), name.size()) != 0)
            return false;
        p_ += name.size() + 1;
        return true;
    }
    // The same into `out`, which is allocated once, at the text's length.
    void read_string(std::string& out) { out.assign(read_string_view()); }

    // After '[': how many texts the list starts with (at most `most`), counted ahead without reading them
    // and without failing, so that their list is made once at its length.
    std::size_t count_texts(std::size_t most) const {
        const auto blank = [](char ch) { return ch == ' ' || ch == '\n' || ch == '\t' || ch == '\r'; };
        std::size_t count = 0;
        for (const char* q = p_; count < most;) {
            while (q != end_ && blank(*q)) ++q;
            if (q == end_ || *q != '"') break;
            for (q = json_text::next_special(q + 1, end_); q != end_ && *q == '\\' && end_ - q > 2;)
                q = json_text::next_special(q + 2, end_);
            if (q == end_ || *q != '"') break;
            ++count;
            for (++q; q != end_ && blank(*q);) ++q;
            if (q == end_ || *q != ',') break;
            ++q;
        }
        return count;
    }

    // Between a member name and its value.
    void colon() {
        const int c = peek_ws();
        if (c == ':') {
            eat();
            return;
        }
        fail_after_peek(c == kEnd ? "EOF while parsing an object" : "expected `:`");
    }

    // Array elements: call after '[' with first = true. True when an element follows (not yet read).
    bool next_element(bool& first) {
        int c = peek_ws();
        if (c == ']') return false;
        if (c == kEnd) fail_after_peek("EOF while parsing a list");
        if (first) {
            first = false;
        } else if (c == ',') {
            eat();
            c = peek_ws();
            if (c == ']') fail_after_peek("trailing comma");
            if (c == kEnd) fail_after_peek("EOF while parsing a value");
        } else {
            fail_after_peek("expected `,` or `]`");
        }
        return true;
    }
    // Object members: call after '{' with first = true. True when a member name follows, with its
    // opening quotation mark already read.
    bool next_key(bool& first) {
        int c = peek_ws();
        if (c == '}') return false;
        if (c == kEnd) fail_after_peek("EOF while parsing an object");
        if (first) {
            first = false;
        } else if (c == ',') {
            eat();
            c = peek_ws();
            if (c == '}') fail_after_peek("trailing comma");
            if (c == kEnd) fail_after_peek("EOF while parsing a value");
        } else {
            fail_after_peek("expected `,` or `}`");
        }
        if (c != '"') fail_after_peek("key must be a string");
        eat();
        return true;
    }
    // The closing bracket of a list whose elements next_element has exhausted.
    void end_list() { eat(); }
    // After the last field of a record in array form.
    void end_record_array();
    // The closing brace of an object whose members next_key has exhausted.
    void end_object() { eat(); }

    // A count: an integer from 0 to 2^64-1.
    std::uint64_t read_count();

    // Skips one well-formed value of any kind and depth, without recursion.
    void skip_value();

    // Reads the value that is there (if scalar) and fails with "invalid type: <found>, expected <what>".
    [[noreturn]] void invalid_type(std::string_view expected);

    // The top-level value is done: only whitespace may follow.
    void end_of_text() {
        if (peek_ws() != kEnd) fail_after_peek("trailing characters");
    }

    [[noreturn]] void fail_here(std::string message) const { fail_at(p_, std::move(message)); }
    [[noreturn]] void fail_after_peek(std::string message) const {
        fail_at(p_ == end_ ? p_ : p_ + 1, std::move(message));
    }
    [[noreturn]] void fail_at(const char* at, std::string message) const;

private:
    // The end of the run of bytes that a string copies unchanged.
    const char* scan_plain(const char* q) const { return json_text::next_special(q, end_); }
    std::string_view read_string_slow(const char* start);
    void skip_string();
    void skip_word();
    char* read_escape(char* out);
    std::uint32_t read_hex4();

    enum class NumberKind { Unsigned, Negative, Float };
    struct Number {
        NumberKind kind;
        std::uint64_t u = 0;
        std::int64_t i = 0;
        double f = 0;
    };
    // Validates a number's text and returns where it ends; `value` also converts it.
    Number read_number(bool value);
    std::string found_part(int c);

    const char* p_;
    const char* begin_;
    const char* end_;
    // Where texts with escapes are decoded; kept from one to the next.
    std::string decoded_;
};

template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
struct is_text_map : std::false_type {};
template <class V, class C, class A>
struct is_text_map<std::map<std::string, V, C, A>> : std::true_type {};
template <class V, class H, class E, class A>
struct is_text_map<std::unordered_map<std::string, V, H, E, A>> : std::true_type {};

template <class T>
void read_value(Cursor& c, T& out);

template <class T>
std::string struct_word() {
    return "struct " + std::string(Record<T>::name);
}

// Reads the field with index `index` of `out`.
template <class T>
void read_field(Cursor& c, T& out, std::size_t index) {
    std::size_t i = 0;
    for_each_field<T>([&](const auto& fd) {
        if (i++ == index) read_value(c, out.*(fd.member));
    });
}

template <class T>
void read_record(Cursor& c, T& out) {
    constexpr std::size_t n = field_count<T>();
    static_assert(n <= 64, "a record has at most 64 fields");
    const int first_byte = c.peek_value();
    if (first_byte == '[') {
        c.eat();
        bool first = true;
        for (std::size_t i = 0; i < n; ++i) {
            if (!c.next_element(first)) {
                c.end_list();
                c.fail_here("invalid length " + std::to_string(i) + ", expected " + struct_word<T>() + " with " +
                            std::to_string(n) + (n == 1 ? " element" : " elements"));
            }
            read_field(c, out, i);
        }
        c.end_record_array();
        return;
    }
    if (first_byte != '{') c.invalid_type(struct_word<T>());
    c.eat();
    std::uint64_t seen = 0;
    bool first = true;
    std::size_t expected = 0;  // the field that follows the last one read, in field order
    while (c.next_key(first)) {
        std::size_t index = n;
        std::string_view key;
        std::size_t i = 0;
        for_each_field<T>([&](const auto& fd) {
            if (i++ == expected && c.take_plain_key(fd.name)) {
                index = expected;
                key = fd.name;
            }
        });
        if (index == n) {
            key = c.read_string_view();
            i = 0;
            for_each_field<T>([&](const auto& fd) {
                if (index == n && fd.name == key) index = i;
                ++i;
            });
        }
        if (index == n) {
            c.colon();
            c.skip_value();
            continue;
        }
        const std::uint64_t bit = std::uint64_t{1} << index;
        if (seen & bit) {
            c.peek_ws();
            c.fail_here("duplicate field `" + std::string(key) + "`");
        }
        seen |= bit;
        c.colon();
        read_field(c, out, index);
        expected = index + 1;
    }
    c.end_object();
    std::size_t i = 0;
    std::string_view missing;
    for_each_field<T>([&](const auto& fd) {
        if (missing.empty() && !(seen & (std::uint64_t{1} << i))) missing = fd.name;
        ++i;
    });
    if (!missing.empty()) c.fail_here("missing field `" + std::string(missing) + "`");
}

template <class T>
void read_value(Cursor& c, T& out) {
    if constexpr (std::is_same_v<T, std::string>) {
        if (c.peek_value() != '"') c.invalid_type("a string");
        c.eat();
        c.read_string(out);
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T> && sizeof(T) == 8) {
        out = c.read_count();
    } else if constexpr (is_vector<T>::value) {
        if (c.peek_value() != '[') c.invalid_type("a sequence");
        c.eat();
        out.clear();
        if constexpr (std::is_same_v<typename T::value_type, std::string>) out.reserve(c.count_texts(1024));
        bool first = true;
        while (c.next_element(first)) read_value(c, out.emplace_back());
        c.end_list();
    } else if constexpr (is_text_map<T>::value) {
        if (c.peek_value() != '{') c.invalid_type("a map");
        c.eat();
        out.clear();
        bool first = true;
        std::string key;
        while (c.next_key(first)) {
            c.read_string(key);
            c.colon();
            typename T::mapped_type value{};
            read_value(c, value);
            // A repeated key keeps its later entry. Keys written from an ordered map come in order, so the end
            // is where each one goes.
            if constexpr (requires { out.lower_bound(key); }) out.insert_or_assign(out.end(), key, std::move(value));
            else out.insert_or_assign(key, std::move(value));
        }
        c.end_object();
    } else if constexpr (IsRecord<T>) {
        read_record(c, out);
    } else {
        static_assert(sizeof(T) == 0, "stored records hold texts, counts, lists, maps and records only");
    }
}

}  // namespace vx::json_detail

namespace vx {

template <class T>
JsonRead<T> read_json_strict(std::string_view text) {
    json_detail::Cursor cursor(text);
    // Editors on other systems may start a file with a byte-order mark; it is no part of the value, and
    // error positions still count it.
    if (text.starts_with("\xEF\xBB\xBF"))
        for (int i = 0; i < 3; ++i) cursor.eat();
    try {
        T value{};
        json_detail::read_value(cursor, value);
        cursor.end_of_text();
        return JsonRead<T>(std::in_place_index<0>, std::move(value));
    } catch (json_detail::Failure& f) {
        return JsonRead<T>(std::in_place_index<1>, std::move(f.error));
    }
}

}  // namespace vx
