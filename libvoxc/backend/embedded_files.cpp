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
    for (const auto& [placeholder, value] : placeholders) {
        if (placeholder.empty()) continue;
        std::string out;
        size_t from = 0;
        for (size_t at; (at = text.find(placeholder, from)) != std::string::npos; from = at + placeholder.size()) {
            out.append(text, from, at - from);
            out += value;
        }
        out.append(text, from, std::string::npos);
        text = std::move(out);
    }
    return text;
}

bool copyTemplate(const ContextPtr& context, std::string_view path,
                  const std::map<std::string, std::string>& placeholders, const std::string& target) {
    auto text = fillTemplate(path, placeholders);
    return text && writeOutputFile(context, target, *text);
}

}  // namespace voxc
