#include "first_chars.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace lumatrace {

namespace {

// Raised for anything the reading does not follow; the answer is then "unknown".
struct Unknown {};

struct CharSet {
    std::bitset<128> ascii;
    bool anyNonAscii = false;
    std::vector<std::pair<char32_t, char32_t>> nonAscii;

    void add(char32_t c) { addRange(c, c); }
    void addRange(char32_t low, char32_t high) {
        for (char32_t c = low; c <= std::min<char32_t>(high, 0x7F); ++c) ascii.set(c);
        if (high >= 0x80) nonAscii.emplace_back(std::max<char32_t>(low, 0x80), high);
    }
    void addAll(const CharSet& other) {
        ascii |= other.ascii;
        anyNonAscii = anyNonAscii || other.anyNonAscii;
        nonAscii.insert(nonAscii.end(), other.nonAscii.begin(), other.nonAscii.end());
    }
};

// What a piece of pattern can start with, and whether it can match the empty text.
struct Start {
    CharSet chars;
    bool nullable = true;
};

bool isAsciiWord(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isAsciiSpace(char32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool isAsciiHex(char32_t c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The ASCII members of a shorthand class (\w \d \s \h and their capitals) are exact; characters from
// U+0080 on are all counted in (Unicode word characters, digits and spaces exist there).
template <class Test>
CharSet shorthand(Test test, bool negated) {
    CharSet set;
    for (char32_t c = 0; c < 0x80; ++c)
        if (test(c) != negated) set.ascii.set(c);
    set.anyNonAscii = true;
    return set;
}

// The one character of a set that holds exactly one, if it does.
bool singleCharacter(const CharSet& set, char32_t& c) {
    if (set.ascii.count() != 1 || set.anyNonAscii || !set.nonAscii.empty()) return false;
    for (c = 0; !set.ascii[c]; ++c) {}
    return true;
}

class Reader {
public:
    explicit Reader(std::string_view pattern) : p_(pattern) {}

    Start pattern() {
        Start start = alternation();
        if (at_ != p_.size()) throw Unknown{};  // an unmatched ")"
        return start;
    }

private:
    bool done() const { return at_ >= p_.size(); }
    char peek(std::size_t ahead = 0) const { return at_ + ahead < p_.size() ? p_[at_ + ahead] : '\0'; }
    bool take(char c) {
        if (peek() != c || done()) return false;
        ++at_;
        return true;
    }

    char32_t codePoint() {
        const auto b0 = static_cast<unsigned char>(p_[at_]);
        const std::size_t length = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
        if (!length || at_ + length > p_.size()) throw Unknown{};
        char32_t c = length == 1 ? b0 : b0 & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto b = static_cast<unsigned char>(p_[at_ + i]);
            if ((b & 0xC0) != 0x80) throw Unknown{};
            c = c << 6 | (b & 0x3F);
        }
        at_ += length;
        return c;
    }

    Start alternation() {
        Start all = sequence();
        while (take('|')) {
            const Start branch = sequence();
            all.chars.addAll(branch.chars);
            all.nullable = all.nullable || branch.nullable;
        }
        return all;
    }

    Start sequence() {
        Start start;  // the empty sequence: nothing consumed yet
        while (!done() && peek() != '|' && peek() != ')') {
            const Start item = quantified();
            if (!start.nullable) continue;  // an earlier item always consumes: this one starts nothing
            start.chars.addAll(item.chars);
            start.nullable = item.nullable;
        }
        return start;
    }

    Start quantified() {
        Start item = atom();
        for (;;) {
            if (take('*') || take('?')) {
                item.nullable = true;
            } else if (take('+')) {
            } else if (peek() == '{') {
                long lower = 0;
                if (!interval(lower)) break;
                if (lower == 0) item.nullable = true;
            } else {
                break;
            }
            // A lazy or possessive mark belongs to the quantifier; it changes nothing here.
            if (peek() == '?' || peek() == '+') ++at_;
        }
        return item;
    }

    // "{n}", "{n,}", "{,m}" or "{n,m}" at the cursor: reads it and gives n (0 when absent). Any other
    // "{" is a plain character, left unread.
    bool interval(long& lower) {
        std::size_t q = at_ + 1;
        auto digits = [&](long& value) {
            const std::size_t from = q;
            value = 0;
            while (q < p_.size() && isAsciiDigit(static_cast<unsigned char>(p_[q]))) {
                value = std::min(value * 10 + (p_[q] - '0'), 100000L);
                ++q;
            }
            return q > from;
        };
        long low = 0, high = 0;
        const bool hasLow = digits(low);
        bool hasHigh = false;
        if (q < p_.size() && p_[q] == ',') {
            ++q;
            hasHigh = digits(high);
        }
        if (q >= p_.size() || p_[q] != '}' || (!hasLow && !hasHigh)) return false;
        at_ = q + 1;
        lower = low;
        return true;
    }

    static Start consuming(CharSet chars) { return {std::move(chars), false}; }
    static Start zeroWidth() { return {}; }

    Start atom() {
        const char c = peek();
        if (c == '(') return group();
        if (c == '[') {
            ++at_;
            return consuming(charClass());
        }
        if (c == '.') {
            ++at_;
            throw Unknown{};  // any character but a line break: no use as a filter
        }
        if (c == '^' || c == '$') {
            ++at_;
            return zeroWidth();
        }
        if (c == '*' || c == '+' || c == '?') throw Unknown{};
        if (c == '\\') {
            ++at_;
            return escape();
        }
        CharSet one;
        one.add(codePoint());
        return consuming(one);
    }

    Start group() {
        ++at_;  // "("
        bool zero = false;
        if (take('?')) {
            const char kind = peek();
            if (kind == ':' || kind == '>') {
                ++at_;
            } else if (kind == '=' || kind == '!') {
                ++at_;
                zero = true;
            } else if (kind == '<' && (peek(1) == '=' || peek(1) == '!')) {
                at_ += 2;
                zero = true;
            } else if (kind == '<' || kind == '\'') {
                const char close = kind == '<' ? '>' : '\'';
                const auto end = p_.find(close, at_ + 1);
                if (end == std::string_view::npos) throw Unknown{};
                at_ = end + 1;
            } else if (kind == '#') {
                const auto end = p_.find(')', at_);
                if (end == std::string_view::npos) throw Unknown{};
                at_ = end + 1;
                return zeroWidth();
            } else {
                // Options: case folding and free spacing change what the text means; "m" (dot matches
                // a line break) and turning options off change nothing that is read here.
                while (!done() && peek() != ':' && peek() != ')') {
                    if (peek() == 'i' || peek() == 'x') throw Unknown{};
                    if (peek() != 'm' && peek() != '-') throw Unknown{};
                    ++at_;
                }
                if (take(')')) return zeroWidth();
                ++at_;  // ":"
            }
        }
        Start inner = alternation();
        if (!take(')')) throw Unknown{};
        return zero ? zeroWidth() : inner;
    }

    Start escape() {
        if (done()) throw Unknown{};
        const char c = p_[at_];
        switch (c) {
            case 'b':
            case 'B':
            case 'A':
            case 'z':
            case 'Z':
            case 'G': ++at_; return zeroWidth();
            default: break;
        }
        return consuming(classEscape(false));
    }

    // After "\" (inside a class when `inClass`): the characters the escape stands for.
    CharSet classEscape(bool inClass) {
        const char c = p_[at_++];
        CharSet set;
        switch (c) {
            case 'w': return shorthand(isAsciiWord, false);
            case 'W': return shorthand(isAsciiWord, true);
            case 'd': return shorthand(isAsciiDigit, false);
            case 'D': return shorthand(isAsciiDigit, true);
            case 's': return shorthand(isAsciiSpace, false);
            case 'S': return shorthand(isAsciiSpace, true);
            case 'h': return shorthand(isAsciiHex, false);
            case 'H': return shorthand(isAsciiHex, true);
            case 'p': {
                // \p{Han} only: no ASCII character is Han.
                static constexpr std::string_view kHan = "{Han}";
                if (p_.substr(at_, kHan.size()) != kHan) throw Unknown{};
                at_ += kHan.size();
                set.anyNonAscii = true;
                return set;
            }
            case 't': set.add('\t'); return set;
            case 'n': set.add('\n'); return set;
            case 'r': set.add('\r'); return set;
            case 'f': set.add('\f'); return set;
            case 'v': set.add('\v'); return set;
            case 'a': set.add('\a'); return set;
            case 'e': set.add('\x1B'); return set;
            case 'b':
                if (!inClass) break;
                set.add('\b');
                return set;
            default: break;
        }
        // Any other letter or digit is a construct of its own (back-references, byte and code escapes).
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || isAsciiWord(byte)) throw Unknown{};
        set.add(byte);
        return set;
    }

    // After "[": up to and including its "]".
    CharSet charClass() {
        const bool negated = take('^');
        if (peek() == ']') throw Unknown{};  // a "]" first: read differently by different syntaxes
        CharSet set;
        for (;;) {
            if (done()) throw Unknown{};
            const char c = peek();
            if (c == ']') {
                ++at_;
                break;
            }
            if (c == '[' || (c == '&' && peek(1) == '&')) throw Unknown{};  // nesting, intersections, POSIX
            char32_t low;
            if (c == '\\') {
                ++at_;
                if (done()) throw Unknown{};
                CharSet escaped = classEscape(true);
                // A single character may open a range; a class shorthand may not.
                if (!(peek() == '-' && peek(1) != ']' && singleCharacter(escaped, low))) {
                    set.addAll(escaped);
                    continue;
                }
            } else {
                low = codePoint();
            }
            if (peek() == '-' && peek(1) != ']' && at_ + 1 < p_.size()) {
                ++at_;
                char32_t high;
                if (peek() == '\\') {
                    ++at_;
                    if (done()) throw Unknown{};
                    if (!singleCharacter(classEscape(true), high)) throw Unknown{};
                } else {
                    high = codePoint();
                }
                if (high < low) throw Unknown{};
                set.addRange(low, high);
            } else {
                set.add(low);
            }
        }
        if (!negated) return set;
        // The ASCII members above are exact, so their complement is too; beyond ASCII, count everything.
        CharSet complement;
        complement.ascii = ~set.ascii;
        complement.anyNonAscii = true;
        return complement;
    }

    std::string_view p_;
    std::size_t at_ = 0;
};

}  // namespace

FirstChars firstCharsOf(std::string_view pattern) {
    FirstChars out;
    try {
        Start start = Reader(pattern).pattern();
        if (start.nullable) return out;
        out.known = true;
        out.ascii = start.chars.ascii;
        out.anyNonAscii = start.chars.anyNonAscii;
        if (!out.anyNonAscii) {
            auto ranges = std::move(start.chars.nonAscii);
            std::sort(ranges.begin(), ranges.end());
            for (const auto& range : ranges) {
                if (!out.nonAscii.empty() && range.first <= out.nonAscii.back().second + 1)
                    out.nonAscii.back().second = std::max(out.nonAscii.back().second, range.second);
                else out.nonAscii.push_back(range);
            }
        }
    } catch (const Unknown&) {
        return FirstChars{};
    }
    return out;
}

}  // namespace lumatrace
