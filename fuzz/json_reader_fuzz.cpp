// The strict reader of stored files: any bytes, read as each stored record and as plain values. A value
// that reads is written again (compact and indented) and must read back equal; what the reader accepts
// must be JSON that nlohmann's reader accepts too.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "code_index/code_index_records.h"
#include "lib/json_reader.h"
#include "lib/json_writer.h"
#include "platform/text.h"
#include "project/project_records.h"

namespace {

[[noreturn]] void fault(const char* what, std::string_view input) {
    std::fprintf(stderr, "json reader: %s for input of %zu bytes\n", what, input.size());
    std::abort();
}

// Lone surrogate escapes are let through in members the reader skips (it checks only their syntax), and a
// stored file is checked as UTF-8 before it is parsed: outside those, what this reader accepts must be JSON.
bool nlohmann_must_accept(std::string_view text) {
    if (!vx::is_valid_utf8(text)) return false;
    for (std::size_t at = text.find("\\u"); at != std::string_view::npos; at = text.find("\\u", at + 2)) {
        if (at + 3 < text.size() && (text[at + 2] == 'd' || text[at + 2] == 'D')) return false;
    }
    return true;
}

template <class T>
void check(std::string_view input) {
    auto read = vx::read_json_strict<T>(input);
    auto* value = std::get_if<T>(&read);
    if (!value) {
        const auto& e = std::get<vx::JsonReadError>(read);
        if (e.message.empty()) fault("an error without a message", input);
        return;
    }
    const bool comparable = nlohmann_must_accept(input);
    if (comparable) {
        std::string_view plain = input;
        if (plain.starts_with("\xEF\xBB\xBF")) plain.remove_prefix(3);
        if (!nlohmann::json::accept(plain)) fault("accepted what is not JSON", input);
    }
    for (const std::string& written : {vx::write_json_compact(*value), vx::write_json_indented(*value)}) {
        auto again = vx::read_json_strict<T>(written);
        auto* back = std::get_if<T>(&again);
        if (!back) fault("could not read back what the writer wrote", input);
        if (!(*back == *value)) fault("read back a different value", input);
        // Texts keep their bytes, so only UTF-8 in gives UTF-8 (and so JSON) out.
        if (comparable && !nlohmann::json::accept(written)) fault("wrote what is not JSON", input);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    check<vx::project::RecentProjectsData>(input);
    check<vx::code_index::CodeIndex>(input);
    check<std::vector<std::string>>(input);
    check<std::map<std::string, std::uint64_t>>(input);
    check<std::string>(input);
    check<std::uint64_t>(input);
    return 0;
}
