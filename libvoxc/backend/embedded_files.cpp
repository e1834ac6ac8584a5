#include "backend/embedded_files.h"

#include "backend/build_files.h"

namespace voxc {

std::optional<std::string_view> embeddedFile(std::string_view path) {
    for (const auto& file : embeddedFiles())
        if (file.path == path) return file.bytes;
    return std::nullopt;
}

std::optional<std::string> fillTemplate(std::string_view path, const std::map<std::string, std::string>& placeholders) {
    auto bytes = embeddedFile(path);
    if (!bytes) return std::nullopt;
    std::string text(*bytes);
    if (text.find('\0') != std::string::npos) return text;
    // One pass over the template: a value that holds a placeholder's text (a path with "%libs%" in it)
    // is written as it is.
    std::string out;
    size_t from = 0;
    for (;;) {
        const std::pair<const std::string, std::string>* next = nullptr;
        size_t at = std::string::npos;
        for (const auto& entry : placeholders) {
            if (entry.first.empty()) continue;
            size_t found = text.find(entry.first, from);
            // The first placeholder in the text; of two at one place, the longer.
            if (found < at || (found != std::string::npos && found == at && entry.first.size() > next->first.size())) {
                at = found;
                next = &entry;
            }
        }
        if (!next) break;
        out.append(text, from, at - from);
        out += next->second;
        from = at + next->first.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

bool copyTemplate(const ContextPtr& context, std::string_view path,
                  const std::map<std::string, std::string>& placeholders, const std::string& target) {
    auto text = fillTemplate(path, placeholders);
    return text && writeOutputFile(context, target, *text);
}

}  // namespace voxc
