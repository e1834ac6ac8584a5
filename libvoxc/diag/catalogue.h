#pragma once
// The message catalogue: key=message lines embedded in the module, formatted printf-style.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace voxc {

// One argument of a catalogue message: text or a number.
class FormatArg {
public:
    FormatArg(std::string_view text) : kind_(Text), text_(text) {}
    FormatArg(const std::string& text) : kind_(Text), text_(text) {}
    FormatArg(const char* text) : kind_(Text), text_(text ? text : "") {}
    FormatArg(int v) : kind_(Signed), signed_(v) {}
    FormatArg(long v) : kind_(Signed), signed_(v) {}
    FormatArg(long long v) : kind_(Signed), signed_(v) {}
    FormatArg(unsigned v) : kind_(Unsigned), unsigned_(v) {}
    FormatArg(unsigned long v) : kind_(Unsigned), unsigned_(v) {}
    FormatArg(unsigned long long v) : kind_(Unsigned), unsigned_(v) {}

    std::string asText() const;
    std::string asSigned() const;
    std::string asUnsigned() const;

private:
    enum Kind { Text, Signed, Unsigned } kind_;
    std::string text_;
    long long signed_ = 0;
    unsigned long long unsigned_ = 0;
};

using FormatArgs = std::initializer_list<FormatArg>;

// Fills "%s", "%d" and "%u" in order ("%%" is a percent sign). A conversion without an argument is
// left as written, so a short argument list never reads past its end.
std::string formatMessage(std::string_view format, const FormatArg* args, size_t count);

class Catalogue {
public:
    // The catalogue embedded in the module, loaded on first use.
    static const Catalogue& instance();
    // Reads key=message lines (see load rules in catalogue.cpp).
    static Catalogue parse(std::string_view text);

    const std::string* find(std::string_view key) const;
    size_t size() const { return entries_.size(); }
    // Every key, sorted.
    std::vector<std::string> keys() const;
    // The key's message with the arguments filled in; empty for an unknown key.
    std::string format(std::string_view key, FormatArgs args = {}) const;

private:
    std::unordered_map<std::string, std::string> entries_;
};

// The embedded resource, byte for byte.
std::string_view catalogueResource();

}  // namespace voxc
