/*
 * Reads message texts from a properties-like resource and fills in their arguments.
 * Catalogue::parse splits the text into lines, joins continued values and resolves escapes;
 * instance keeps the one parsed result, and format looks up a key and passes its text to
 * formatMessage. There each conversion takes the next FormatArg and turns it into text.
 */
#include "diag/catalogue.h"

#include <algorithm>
#include <vector>

namespace voxc {

std::string FormatArg::asText() const {
    switch (kind_) {
        case Text: return text_;
        case Signed: return std::to_string(signed_);
        case Unsigned: return std::to_string(unsigned_);
    }
    return {};
}

// A conversion never rejects an argument of another kind: text given to %d appears unchanged.
std::string FormatArg::asSigned() const { return asText(); }

std::string FormatArg::asUnsigned() const {
    // Like printf's %u of a 32-bit int: a negative value shows its two's complement.
    if (kind_ == Signed && signed_ < 0) return std::to_string(static_cast<uint32_t>(signed_));
    return asText();
}

// Arguments are used in order and surplus ones are ignored. "%s: %d%%" with "a" and 3 gives "a:
// 3%". Inserted text is not scanned again, so a % inside an argument is harmless.
std::string formatMessage(std::string_view format, const FormatArg* args, size_t count) {
    std::string out;
    out.reserve(format.size() + 16);
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        char conv = format[i + 1];
        if (conv == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Widths and other conversions are not understood: "%5d" is copied as written and uses up
        // no argument.
        if (conv != 's' && conv != 'd' && conv != 'u') {
            out += c;
            continue;
        }
        ++i;
        // With too few arguments the placeholder stays visible: "%s %s" with only "x" gives "x
        // %s".
        if (next >= count) {
            out += '%';
            out += conv;
            continue;
        }
        const FormatArg& a = args[next++];
        out += conv == 's' ? a.asText() : conv == 'd' ? a.asSigned() : a.asUnsigned();
    }
    return out;
}

namespace {

std::string_view trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::string unescape(std::string_view v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        // A lone backslash at the very end is kept.
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        char n = v[++i];
        switch (n) {
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 'f': out += '\f'; break;
            case 'u': out += "\\u"; break;
            default: out += n;
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> Catalogue::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& entry : entries_) out.push_back(entry.first);
    std::sort(out.begin(), out.end());
    return out;
}

Catalogue Catalogue::parse(std::string_view text) {
    std::vector<std::string_view> lines;
    // The <= lets an empty last line through; without a further newline, pos becomes size + 1 and
    // ends the loop.
    for (size_t pos = 0; pos <= text.size();) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        // A UTF-8 byte order mark is dropped from the first line only, or it would become part of
        // the first key.
        if (lines.empty() && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        pos = nl + 1;
    }
    Catalogue cat;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        size_t lead = line.find_first_not_of(" \t");
        if (lead == std::string_view::npos) continue;
        line.remove_prefix(lead);
        if (line[0] == '#' || line[0] == '!') continue;
        size_t sep = line.find('=');
        // A colon separates only when the line has no equals sign, so "a:b=c" has the key "a:b".
        if (sep == std::string_view::npos) sep = line.find(':');
        if (sep == std::string_view::npos) {
            std::string key(trim(line));
            if (!key.empty()) cat.entries_[key] = "";
            continue;
        }
        std::string key(trim(line.substr(0, sep)));
        std::string value(trim(line.substr(sep + 1)));
        // A trailing backslash becomes a newline before the next line, so "one\" followed by "
        // two" gives two lines. That next line is consumed even if it starts with # or is blank.
        while (!value.empty() && value.back() == '\\' && i + 1 < lines.size()) {
            value.pop_back();
            value += '\n';
            value += trim(lines[++i]);
        }
        // With "k=1" and later "k=2", emplace keeps 1, whereas a bare "k" above overwrites with an
        // empty text.
        if (!key.empty()) cat.entries_.emplace(std::move(key), unescape(value));
    }
    return cat;
}

const Catalogue& Catalogue::instance() {
    // Parsed once, on first use; the entries own their strings.
    static const Catalogue catalogue = parse(catalogueResource());
    return catalogue;
}

// The pointer refers into the catalogue's own entry, so it must not outlive the catalogue.
const std::string* Catalogue::find(std::string_view key) const {
    auto it = entries_.find(std::string(key));
    return it == entries_.end() ? nullptr : &it->second;
}

std::string Catalogue::format(std::string_view key, FormatArgs args) const {
    const std::string* message = find(key);
    // An unknown key and an empty message both give an empty string; find tells them apart.
    if (!message) return {};
    return formatMessage(*message, args.begin(), args.size());
}

}  // namespace voxc
