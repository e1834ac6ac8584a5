/*
 * Cuts a source file into snippets by looking at one trimmed line at a time, without a real
 * parser. The file extension picks a family, the family's line test yields a kind and a name, and
 * a brace or indentation rule finds the last line of the block. Scanning resumes after that line,
 * so definitions nested in a block stay part of its snippet and get none of their own. Files of
 * other types become one snippet with the start of their text. Lines are views into the caller's
 * text, while the snippets own their strings.
 */
#include "code_index/snippets.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/text.h"

namespace vx::code_index {

namespace {

// Three ranges below U+10000; ideographs outside them count as part of a name only if
// is_alphanumeric accepts them.
bool is_cjk(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
}

// After skipping white space: the longest run of letters, digits and "_" (and, for 岚枢, CJK ideographs).
std::string identifier_run(std::string_view text, bool vexorin = false) {
    text = trim_white_space_start(text);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        const char32_t c = next_code_point(text, &next);
        if (!(c == '_' || is_alphanumeric(c) || (vexorin && is_cjk(c)))) break;
        // Moves on only after the code point was accepted, so the cut falls between characters. "
        // parse_all(x)" gives "parse_all"; a text that starts with "(" gives an empty string.
        pos = next;
    }
    return std::string(text.substr(0, pos));
}

// Turns "no name" into nullopt, so that callers can test it and go on to another rule.
std::optional<std::string> non_empty(std::string name) {
    if (name.empty()) return std::nullopt;
    return name;
}

bool starts_with_any(std::string_view t, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return t.starts_with(p); });
}

// Removes the prefix once at most, so nested calls strip modifiers in one fixed order.
std::string_view without_prefix(std::string_view t, std::string_view prefix) {
    return t.starts_with(prefix) ? t.substr(prefix.size()) : t;
}

bool contains(std::string_view t, std::string_view part) { return t.find(part) != std::string_view::npos; }

// kind views a string literal and needs no owner; name is a copy because it is moved into the
// snippet.
struct Found {
    std::string_view kind;
    std::string name;
};

using Lines = std::vector<std::string_view>;

// Full-width braces in UTF-8.
constexpr std::string_view kWideOpen = "\xEF\xBD\x9B", kWideClose = "\xEF\xBD\x9D";

// The line on which the block opened at `start` closes, by brace depth; nothing when the text ends first.
std::optional<std::size_t> brace_end(const Lines& lines, std::size_t start, bool wide) {
    // For "fn a() {", "if x {", "}", "}" the depth runs 1, 2, 1, and the last brace meets depth 1
    // and ends the block. The scan runs on over lines without braces, so an opening brace may
    // stand below the header.
    long depth = 0;
    bool opened = false;
    for (std::size_t i = start; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        for (std::size_t k = 0; k < line.size(); ++k) {
            bool open = line[k] == '{', close = line[k] == '}';
            // Both wide braces start with byte EF, so the three-byte comparison is made just
            // there. Their other two bytes match neither an ASCII brace nor EF, so stepping byte
            // by byte does not count a brace twice.
            if (wide && !open && !close && line[k] == '\xEF') {
                open = line.substr(k, 3) == kWideOpen;
                close = line.substr(k, 3) == kWideClose;
            }
            if (open) {
                ++depth;
                opened = true;
            } else if (close) {
                if (opened && depth == 1) return i;
                --depth;
            }
        }
    }
    return std::nullopt;
}

// Counts bytes, not columns: a tab weighs as much as one space.
std::size_t leading_white_space_bytes(std::string_view line) {
    return line.size() - trim_white_space_start(line).size();
}

// The block of the line at `start` by indentation: the following lines indented deeper.
std::size_t indentation_end(const Lines& lines, std::size_t start) {
    const std::size_t indent = leading_white_space_bytes(lines[start]);
    std::size_t end = start;
    for (std::size_t i = start + 1; i < lines.size(); ++i) {
        // Blank lines neither end the block nor extend it. For "def a():", "    x", "", "    y",
        // "", "z" the end is the line of "y", without the blank line after it.
        if (trim_white_space(lines[i]).empty()) continue;
        if (leading_white_space_bytes(lines[i]) <= indent) break;
        end = i;
    }
    return end;
}

std::size_t brace_rule(const Lines& lines, std::size_t start) {
    if (auto end = brace_end(lines, start, false)) return *end;
    // Without a closing brace the snippet takes up to 30 further lines, stopping at the last line
    // of the file. From index 10 in a file of 100 lines it ends at index 40. The subtraction
    // cannot wrap, since `start` is an existing line.
    return std::min(lines.size() - 1, start + 30);
}

// Accepts ASCII and full-width braces. A definition without a closed block falls back to
// indentation, so a bare header followed by an unindented line is a snippet of one line.
std::size_t vexorin_brace_rule(const Lines& lines, std::size_t start) {
    if (auto end = brace_end(lines, start, true)) return *end;
    return indentation_end(lines, start);
}

// `end` is inclusive. Lines are joined by "\n" alone, whatever line ends the file had.
std::string join_lines(const Lines& lines, std::size_t start, std::size_t end) {
    std::string out;
    for (std::size_t i = start; i <= end; ++i) {
        if (i > start) out += '\n';
        out.append(lines[i]);
    }
    return out;
}

// ---- the line tests of each family ----

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kDefinitionKeywords = {{
    {"函数", "function"},
    {"方法", "method"},
    {"类", "class"},
    {"结构", "struct"},
    {"接口", "interface"},
    {"枚举", "enum"},
    {"模块", "module"},
}};

// The table's order decides, not the position in the line: the first keyword that is present and
// followed by a name wins. "公开 类 动物 {" contains " 类", so it gives class "动物". A keyword without a
// name after it lets the later ones be tried.
std::optional<Found> vexorin_definition(std::string_view t) {
    for (const auto& [keyword, kind] : kDefinitionKeywords) {
        const bool present = t.starts_with(keyword) || contains(t, std::string(" ") + std::string(keyword));
        if (!present) continue;
        const std::size_t at = t.find(keyword);
        std::string name = identifier_run(t.substr(at + keyword.size()), /*vexorin=*/true);
        if (!name.empty()) return Found{kind, std::move(name)};
    }
    return std::nullopt;
}

std::optional<std::string> vexorin_variable(std::string_view t) {
    if (!(t.starts_with("变量 ") || t.starts_with("常量 "))) return std::nullopt;
    // Each of the two words is 6 bytes of UTF-8; identifier_run skips the space that follows.
    return non_empty(identifier_run(t.substr(6), /*vexorin=*/true));
}

std::optional<Found> rust_definition(std::string_view t) {
    if (starts_with_any(t, {"fn ", "pub fn ", "pub async fn ", "async fn ", "pub(crate) fn "}) && contains(t, "(")) {
        if (auto name = extract_name_after(t, "fn ")) return Found{"function", std::move(*name)};
    }
    if (starts_with_any(t, {"struct ", "pub struct "})) {
        if (auto name = extract_name_after(t, "struct ")) return Found{"struct", std::move(*name)};
    }
    if (starts_with_any(t, {"impl ", "impl<"})) {
        auto name = extract_name_after(t, "impl ");
        // "impl<T> Stack<T> {" has no "impl " in it, so the name is read after the first ">",
        // which gives "Stack".
        if (!name) {
            if (const std::size_t gt = t.find('>'); gt != std::string_view::npos)
                name = non_empty(identifier_run(t.substr(gt + 1)));
        }
        if (name) return Found{"impl", std::move(*name)};
    }
    if (starts_with_any(t, {"enum ", "pub enum "})) {
        if (auto name = extract_name_after(t, "enum ")) return Found{"enum", std::move(*name)};
    }
    return std::nullopt;
}

std::optional<Found> python_definition(std::string_view t) {
    if (starts_with_any(t, {"def ", "async def "})) {
        if (auto name = extract_name_after(t, "def ")) return Found{"function", std::move(*name)};
        // A "def" line without a readable name cannot be a class line, so the test ends here.
        return std::nullopt;
    }
    if (t.starts_with("class ")) {
        if (auto name = extract_name_after(t, "class ")) return Found{"class", std::move(*name)};
    }
    return std::nullopt;
}

std::optional<Found> java_definition(std::string_view t) {
    // A class header with its "{" on the same line may carry modifiers in front. Without the
    // brace, the line must begin with one of the listed forms, which admits a brace on the next
    // line.
    const bool starts = (contains(t, "class ") && contains(t, "{")) ||
                        starts_with_any(t, {"public class ", "class ", "abstract class ", "data class "});
    if (!starts) return std::nullopt;
    if (auto name = extract_name_after(t, "class ")) return Found{"class", std::move(*name)};
    return std::nullopt;
}

std::optional<Found> script_definition(std::string_view t) {
    {
        // "export default async function load() {" is reduced to "function load() {". The prefixes
        // are stripped in this order only.
        std::string_view rest = without_prefix(without_prefix(without_prefix(t, "export "), "default "), "async ");
        if (rest.starts_with("function ") || rest.starts_with("function*")) {
            // Drops the 8 bytes of "function"; what is left is " load()" or, for a generator,
            // "*items()", whose stars are removed next.
            std::string_view after = rest.substr(8);
            while (after.starts_with('*')) after.remove_prefix(1);
            if (auto name = non_empty(identifier_run(after))) return Found{"function", std::move(*name)};
        }
    }
    const std::string_view declared =
        without_prefix(without_prefix(without_prefix(t, "export "), "default "), "abstract ");
    if (declared.starts_with("class ")) {
        if (auto name = non_empty(identifier_run(declared.substr(6)))) return Found{"class", std::move(*name)};
    }
    if (declared.starts_with("interface ")) {
        if (auto name = non_empty(identifier_run(declared.substr(10)))) return Found{"interface", std::move(*name)};
    }
    const std::string_view exported = without_prefix(t, "export ");
    if (starts_with_any(exported, {"const ", "let ", "var "})) {
        const std::string_view a = exported.substr(exported.find(' ') + 1);
        std::string name = identifier_run(a);
        // "const sum = (a, b) => a + b" counts as a function named "sum", while "const limit = 10"
        // has none of these marks and is passed over.
        if (!name.empty() &&
            (contains(a, "=>") || contains(a, "= (") || contains(a, "= async") || contains(a, "= function"))) {
            return Found{"function", std::move(name)};
        }
    }
    if (exported.starts_with("type ")) {
        if (auto name = non_empty(identifier_run(exported.substr(5)))) return Found{"type", std::move(*name)};
    }
    return std::nullopt;
}

enum class Family { Vexorin, Rust, Python, JavaKotlin, Script, WholeFile };

// The extension is taken from the last path component, so a dot in a folder name, as in
// "v1.2/Makefile", does not count. It comes lower-cased, so "MAIN.RS" is Rust.
Family family_of(const std::string& rel) {
    const std::size_t slash = rel.rfind('/');
    const auto ext =
        file_extension(slash == std::string::npos ? std::string_view(rel) : std::string_view(rel).substr(slash + 1));
    if (!ext) return Family::WholeFile;
    if (*ext == "voxc") return Family::Vexorin;
    if (*ext == "rs") return Family::Rust;
    if (*ext == "py") return Family::Python;
    if (*ext == "java" || *ext == "kt") return Family::JavaKotlin;
    if (*ext == "ts" || *ext == "tsx" || *ext == "js" || *ext == "jsx") return Family::Script;
    return Family::WholeFile;
}

std::vector<CodeSnippet> whole_file_snippet(const std::string& rel, std::string_view text, std::size_t line_count) {
    // An empty file gives no snippet, so its line range cannot be 1 to 0.
    if (line_count == 0) return {};
    std::string content;
    if (text.size() <= kWholeFileSnippetLimit) {
        content = text;
    } else {
        // The limit is in bytes. Stepping back over continuation bytes keeps a character whole: if
        // a three-byte character starts at byte 1999, the cut moves from 2000 to 1999.
        std::size_t cut = kWholeFileSnippetLimit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        content = std::string(text.substr(0, cut)) + std::string(kTruncationMarker);
    }
    const std::size_t slash = rel.rfind('/');
    // The range covers the whole file even when the content was cut.
    return {CodeSnippet{rel, "file", slash == std::string::npos ? rel : rel.substr(slash + 1), std::move(content), 1,
                        line_count}};
}

}  // namespace

// The views point into `text`, which must outlive them. "a\r\n\nb" gives "a", "" and "b"; a last
// line without "\n" is kept as it is, and empty text gives no lines.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        std::string_view line = text.substr(pos, nl - pos);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        pos = nl + 1;
    }
    return lines;
}

std::optional<std::string> file_extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // ".json" has no extension, ".eslintrc.json" has "json", and "name." has an empty one.
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return lower_case(name.substr(dot + 1));
}

// Finds the keyword anywhere in the line, so "pub async fn run(" with "fn " gives "run". Callers
// check the start of the line first.
std::optional<std::string> extract_name_after(std::string_view t, std::string_view keyword) {
    const std::size_t at = t.find(keyword);
    if (at == std::string_view::npos) return std::nullopt;
    return non_empty(identifier_run(t.substr(at + keyword.size())));
}

std::vector<std::string> build_symbol_list(const std::vector<CodeSnippet>& snippets) {
    std::vector<std::string> symbols;
    symbols.reserve(snippets.size());
    for (const auto& s : snippets) symbols.push_back(s.kind + ": " + s.name);
    return symbols;
}

std::vector<CodeSnippet> extract_snippets(const std::string& rel, std::string_view text) {
    const Lines lines = split_lines(text);
    const Family family = family_of(rel);
    if (family == Family::WholeFile) return whole_file_snippet(rel, text, lines.size());

    std::vector<CodeSnippet> out;
    // Adds lines `start` to `end`, both counted from 0, as a snippet counted from 1, and returns
    // the index where scanning goes on.
    auto block = [&](std::string_view kind, std::string name, std::size_t start, std::size_t end) {
        out.push_back({rel, std::string(kind), std::move(name), join_lines(lines, start, end), start + 1, end + 1});
        return end + 1;
    };
    // The header has no step: each path through the body must move `i` forward, or the loop would
    // not end.
    for (std::size_t i = 0; i < lines.size();) {
        const std::string_view t = trim_white_space(lines[i]);
        std::optional<Found> found;
        switch (family) {
            case Family::Vexorin:
                found = vexorin_definition(t);
                // Definitions are tried before variables. A variable keeps just its own trimmed
                // line, without a search for a block.
                if (found) {
                    i = block(found->kind, std::move(found->name), i, vexorin_brace_rule(lines, i));
                } else if (auto name = vexorin_variable(t)) {
                    out.push_back({rel, "variable", std::move(*name), std::string(t), i + 1, i + 1});
                    ++i;
                } else {
                    ++i;
                }
                // Skips the common handling after the switch, which would apply the plain brace
                // rule.
                continue;
            case Family::Rust: found = rust_definition(t); break;
            case Family::Python:
                found = python_definition(t);
                if (found) {
                    // Python blocks have no braces, so the end comes from indentation and the
                    // common brace rule is bypassed.
                    i = block(found->kind, std::move(found->name), i, indentation_end(lines, i));
                    continue;
                }
                break;
            case Family::JavaKotlin: found = java_definition(t); break;
            case Family::Script: found = script_definition(t); break;
            // Such files returned above; the case keeps the switch complete.
            case Family::WholeFile: break;
        }
        if (found) {
            i = block(found->kind, std::move(found->name), i, brace_rule(lines, i));
        } else {
            ++i;
        }
    }
    return out;
}

}  // namespace vx::code_index
