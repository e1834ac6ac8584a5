// Parser throughput on a generated 50,000-line project (ten sources of 5,000 lines): lines per second
// and peak memory, beside the lexer alone over the same text as the peer figure (the floor a parse
// cannot go below).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "compiler/context_setup.h"
#include "diag/messages.h"
#include "generated_source.h"
#include "parse/parser.h"
#include "parse/token_cursor.h"
#include "util/context.h"
#include "util/options.h"

// Text generation and context setup stay outside the timed parse, and the memory peak is read
// before the lexing pass so that pass cannot raise it.
int main() {
    std::vector<voxc::SourcePtr> sources;
    size_t lines = 0, bytes = 0;
    for (int i = 0; i < 10; ++i) {
        std::string text = generatedSource(5000);
        // Counts real newlines, since each generated source runs past the requested 5000 lines.
        for (char c : text) lines += c == '\n';
        bytes += text.size();
        sources.push_back(voxc::defineSource("file:///bench/src" + std::to_string(i) + ".vx", text));
    }
    // Baseline taken once the source texts exist but before the context does, so the later
    // difference covers context setup as well as parsing. The value is a high-water mark that
    // never falls.
    long rssBefore = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return u.ru_maxrss;
    }();

    auto context = voxc::Context::create(std::make_shared<voxc::Options>());
    voxc::setUpContext(context);
    auto sink = std::make_shared<voxc::MockingDiagnosticHandler>();
    voxc::Messages::instance(context)->setHandler(sink);
    // Holds every tree until the program ends, so the peak reflects all ten parsed sources
    // together.
    std::vector<std::shared_ptr<voxc::CompilationUnitTree>> units;
    auto t0 = std::chrono::steady_clock::now();
    for (const auto& s : sources) units.push_back(voxc::SourceParser(context, s).parseCompilationUnit());
    double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rusage u{};
    getrusage(RUSAGE_SELF, &u);

    size_t tokens = 0;
    auto t1 = std::chrono::steady_clock::now();
    for (const auto& s : sources) {
        voxc::TokenCursor cursor(s->readContent(), false);
        while (cursor.next().kind != voxc::TokenKind::END_OF_INPUT) ++tokens;
    }
    double lexOnly = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();

    std::printf("parser, %zu lines in %zu sources, %.2f MB, %zu diagnostics\n", lines, sources.size(), bytes / 1e6,
                sink->diagnostics.size());
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes; the text size above
    // uses 1e6 bytes instead.
    std::printf("ours (parse to trees): %.0f lines/s (%.1f ms), peak memory %.1f MB (trees %.1f MB)\n", lines / ours,
                ours * 1e3, u.ru_maxrss / 1024.0, (u.ru_maxrss - rssBefore) / 1024.0);
    std::printf("peer (lexing alone, same text): %.0f lines/s (%.1f ms, %zu tokens)\n", lines / lexOnly, lexOnly * 1e3,
                tokens);
    // Any diagnostic makes the run exit with 1, after the figures have been printed.
    return sink->diagnostics.empty() ? 0 : 1;
}
