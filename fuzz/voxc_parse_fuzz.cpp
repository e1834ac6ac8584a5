// The 岚枢 lexer and parser on any bytes. The lexer's tokens cover the text byte for byte, in order, and
// it ends once; the parser always gives a unit whose trees lie in the text, in order, each on the lines
// of its member (cursor searches rely on that).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "compiler/context_setup.h"
#include "diag/messages.h"
#include "member_lines_check.h"
#include "parse/lexer.h"
#include "parse/parser.h"
#include "tree/tree_printer.h"
#include "tree/tree_visitor.h"
#include "util/context.h"
#include "util/options.h"

namespace {

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "voxc parse: %s\n", what.c_str());
    std::abort();
}

void checkTokens(const std::string& text) {
    voxc::Lexer lexer(text);
    std::size_t covered = 0;
    for (std::size_t tokens = 0;; ++tokens) {
        const voxc::TokenKind kind = lexer.lex();
        if (kind == voxc::TokenKind::END_OF_INPUT) break;
        if (lexer.offset() != covered)
            fault("a token at byte " + std::to_string(lexer.offset()) + ", expected " + std::to_string(covered));
        if (lexer.length() == 0) fault("an empty token at byte " + std::to_string(covered));
        covered += lexer.length();
        if (covered > text.size()) fault("a token past the end of the text");
        if (tokens > text.size()) fault("more tokens than bytes");
    }
    if (covered != text.size())
        fault("the tokens end at byte " + std::to_string(covered) + " of " + std::to_string(text.size()));
    if (lexer.lex() != voxc::TokenKind::END_OF_INPUT) fault("a token after the end");
}

bool before(const voxc::Position& a, const voxc::Position& b) {
    return a.line < b.line || (a.line == b.line && a.column < b.column);
}

class RangeCheck : public voxc::TreeWalker<int> {
public:
    explicit RangeCheck(std::uint32_t lines) : lines_(lines) {}
    void visitTree(const voxc::TreePtr& t, int p) override {
        if (t) {
            const auto where = [&] {
                return " (kind " + std::to_string(static_cast<int>(t->getKind())) + ", " +
                       std::to_string(t->start.line) + ":" + std::to_string(t->start.column) + " to " +
                       std::to_string(t->end.line) + ":" + std::to_string(t->end.column) + ")";
            };
            if (before(t->end, t->start)) fault("a tree that ends before it starts" + where());
            if (t->end.line > lines_) fault("a tree past the last line" + where());
        }
        voxc::TreeWalker<int>::visitTree(t, p);
    }

private:
    std::uint32_t lines_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the options, the rest is the file.
    const std::uint8_t flags = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    checkTokens(text);

    auto options = std::make_shared<voxc::Options>();
    options->enableTopLevelStmt = flags & 1;
    options->ideMode = flags & 2;
    auto context = voxc::Context::create(options);
    voxc::setUpContext(context);
    voxc::Messages::instance(context)->setHandler(std::make_shared<voxc::MockingDiagnosticHandler>());
    auto unit = voxc::SourceParser(context, voxc::defineSource("file:///fuzz.vx", text)).parseCompilationUnit();
    if (!unit) fault("no unit");
    std::size_t checked = 0;
    if (auto outside = voxc::test::treeOutsideItsMember(*unit, checked)) fault("a tree outside its member " + *outside);
    // Line breaks as the lexer reads them: "\r\n", "\r" or "\n".
    std::uint32_t lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        lines += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    RangeCheck(lines).visitTree(unit, 0);
    if (voxc::toSExpression(unit).empty()) fault("an empty tree text");
    return 0;
}
