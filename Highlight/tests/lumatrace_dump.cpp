// lumatrace_dump SYNTAX.json SOURCE INLINE(0|1) [START END TEXT]
// Prints the JSON of the whole analysis of SOURCE; with an edit, then a line "--" and the JSON after
// analyzeIncremental(START, END, TEXT).
#include <fstream>
#include <iostream>
#include <iterator>

#include "engine.h"

namespace {
std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 7) {
        std::cerr << "usage: lumatrace_dump SYNTAX.json SOURCE INLINE [START END TEXT]\n";
        return 2;
    }
    try {
        lumatrace::HighlightConfig config;
        config.inlineStyle = std::string(argv[3]) == "1";
        lumatrace::HighlightEngine engine(config);
        engine.compileSyntaxFromJson(readFile(argv[1]));
        auto document = std::make_shared<lumatrace::Document>("file:///corpus/a.vx", readFile(argv[2]));
        auto analyzer = engine.loadDocument(document);
        if (!analyzer) {
            std::cerr << "no syntax claims .vx\n";
            return 1;
        }
        std::cout << analyzer->analyze()->toJson();
        if (argc == 7) {
            std::cout << "\n--\n"
                      << analyzer
                             ->analyzeIncremental(static_cast<std::uint32_t>(std::stoul(argv[4])),
                                                  static_cast<std::uint32_t>(std::stoul(argv[5])), argv[6])
                             ->toJson();
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
