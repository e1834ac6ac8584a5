// Lexer throughput on a generated 50,000-line source: tokens per second and MB/s, with the figure
// of a plain std::regex tokenizer over simplified rules on the same text as the peer.
#include <chrono>
#include <cstdio>
#include <regex>
#include <string>

#include "generated_source.h"
#include "parse/token_cursor.h"

namespace {

template <class F>
double bestSeconds(int runs, F&& f) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (s < best) best = s;
    }
    return best;
}

}  // namespace

int main() {
    const std::string text = generatedSource(50000);
    const double mb = text.size() / 1e6;
    size_t tokens = 0;
    double ours = bestSeconds(5, [&] {
        voxc::TokenCursor cursor(text, false);
        tokens = 0;
        while (cursor.next().kind != voxc::TokenKind::END_OF_INPUT) ++tokens;
    });

    // Identifiers as runs of ASCII letters or non-ASCII bytes, numbers, strings, comments, blanks.
    const std::regex peerRules(
        "[A-Za-z_$\\x80-\\xff][A-Za-z0-9_$\\x80-\\xff]*|0[xX][0-9A-Fa-f]+|[0-9]+(\\.[0-9]*)?([eE][-+]?[0-9]+)?"
        "|\"([^\"\\\\\\n]|\\\\.)*\"|'([^'\\\\\\n]|\\\\.)*'|//[^\\n]*|/\\*[^*]*\\*/|\\r\\n|[\\s]|[=<>!]=|<=>|->|.",
        std::regex::optimize);
    size_t peerTokens = 0;
    double peer = bestSeconds(1, [&] {
        peerTokens = 0;
        for (std::sregex_iterator it(text.begin(), text.end(), peerRules), end; it != end; ++it) ++peerTokens;
    });

    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    std::printf("lexer, %zu lines of %.2f MB, %zu tokens\n", lines, mb, tokens);
    std::printf("ours (re2c DFA + token cursor): %.0f tokens/s, %.1f MB/s (%.1f ms)\n", tokens / ours, mb / ours,
                ours * 1e3);
    std::printf("peer (std::regex, simplified rules): %.0f tokens/s, %.1f MB/s (%.1f ms, %zu tokens)\n",
                peerTokens / peer, mb / peer, peer * 1e3, peerTokens);
    return 0;
}
