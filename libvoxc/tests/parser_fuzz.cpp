// Feeds the parser mutated fixtures and random token soup for a number of seconds (argument 1):
// every input must give a unit, without a crash, a hang or an exception, and every tree of a member
// must lie on the member's lines (cursor searches rely on it). Each input is also read as a layout
// entity, which must come back whole through its JSON and, when it was read without a report, through
// its KVL text.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/context_setup.h"
#include <nlohmann/json.hpp>

#include "diag/messages.h"
#include "ide/kvl_format.h"
#include "member_lines_check.h"
#include "parse/parser.h"
#include "tree/tree_printer.h"
#include "tree/tree_visitor.h"
#include "util/context.h"
#include "util/options.h"
#include "test_paths.h"

namespace {

const std::vector<std::string> kPieces = {
    "类 ",     "结束 ",     "方法 ", "如果 ", "则",    "否则 ", "循环(",     "假如 ", "是 ",   "事件 ", "属性读 ",
    "属性写 ", "定义事件 ", "变量 ", "常量 ", "返回 ", "创建 ", "订阅事件 ", "等待 ", "@code", "@end",  "code ",
    "#",       "#cls<",     "#mem<", "#<",    "#[",    "@",     "(",         ")",     "[",     "]",     "{",
    "}",       "<",         ">",     ",",     ".",     "...",   ":",         "=",     "==",    "<=>",   "->",
    "+",       "-",         "*",     ";",     "\n",    "\t",    " ",         "甲",    "x",     "1",     "0x1F",
    "'a'",     "\"s\"",     "[[l]]", "//c\n", "/*",    "*/",    "属性需求",  "为",    "属于",  "且",    "或"};

// Layout text: a random entity, whose pieces a mutation may also splice in anywhere.
const std::vector<std::string> kLayoutPieces = {
    "{",      "}", ",",  "=",   "@",    "-",  "甲", "岚枢.", "名称",  "宽度", "\"文\"",    "\"\\\"\"",
    "[[长]]", "7", "8L", "1.5", "2.5F", "真", "\n", " ",     "//c\n", "(",    "\"a\\tb\"", "+"};

// Builds one entity as text and calls itself for nested ones. Nesting stops at depth 4, so a call
// from depth 0 gives at most five levels of up to four items each. Names are drawn independently,
// so one entity can hold the same name twice. A possible result is {岚枢.按钮, 宽度=-7,} with the
// trailing comma that one entity in three gets.
std::string layoutEntity(std::mt19937_64& rng, int depth) {
    // The modulos 4 and 10 in the loop are the lengths of these two arrays and must change with
    // them.
    const char* names[] = {"名称", "宽度", "高度", "标题"};
    const char* values[] = {"\"文\"", "\"\\\"\\\\\"", "[[长]]", "-7", "8L", "1.5", "-2.5F", "真", "假", "\"中\\n文\""};
    std::string out = rng() % 2 ? "{岚枢.按钮" : "{\n\t甲";
    int items = rng() % 5;
    for (int i = 0; i < items; ++i) {
        out += rng() % 2 ? ",\n" : ", ";
        if (depth < 4 && rng() % 4 == 0) out += layoutEntity(rng, depth + 1);
        else out += std::string(rng() % 5 ? "" : "@") + names[rng() % 4] + "=" + values[rng() % 10];
    }
    return out + (rng() % 3 ? "" : ",") + "}";
}

// Binary mode keeps the bytes as they are on disk, line ends included. A file that cannot be
// opened reads as an empty string.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Walks the entity and its children and turns false at the first infinite or NaN number. A missing
// property or a property without a value counts as finite.
bool finiteValues(const voxc::KVLEntity& e) {
    // x - x is 0 for a finite number, but NaN for an infinity or a NaN, and NaN compares unequal
    // to 0.
    auto finite = [](const std::shared_ptr<voxc::KVLProperty>& p) {
        return !p || !p->propValue || p->propValue->value.real - p->propValue->value.real == 0;
    };
    if (!finite(e.nameProp)) return false;
    for (const auto& p : e.properties)
        if (!finite(p)) return false;
    for (const auto& c : e.children)
        if (!finiteValues(*c)) return false;
    return true;
}

// What is wrong with the layout entity read from `text`, or nothing.
std::string layoutFault(const std::string& text) {
    // A context and handler of its own keep the reports of this layout reading apart from those of
    // the compilation unit in main.
    auto context = voxc::Context::create(std::make_shared<voxc::Options>());
    voxc::setUpContext(context);
    auto reports = std::make_shared<voxc::MockingDiagnosticHandler>();
    voxc::Messages::instance(context)->setHandler(reports);
    auto read = [&](const std::string& t) {
        return voxc::SourceParser(context, voxc::defineSource("tmp:///fuzz.kvl", t), true).parseKVLEntity();
    };
    auto entity = read(text);
    // Mutated text need not yield an entity, so a null result is no fault.
    if (!entity) return {};
    auto& names = *voxc::NameTable::instance(context);
    voxc::KVLJsonEncoder encoder(true);
    auto json = encoder.encode(entity);
    // The two encodings are compared instead of the entities. This check also runs for an entity
    // that was read with reports.
    if (encoder.encode(voxc::readKVLJson(json, names)) != json) return "the JSON reads back as another entity";
    if (!reports->diagnostics.empty() || !finiteValues(*entity)) return {};
    voxc::KVLStringifier stringifier;
    std::string written = stringifier.stringify(entity);
    auto again = read(written);
    // The handler was still empty before the second reading, so a report found here comes from
    // reading the written text.
    if (!reports->diagnostics.empty() || !again || stringifier.stringify(again) != written)
        return "the KVL text reads back as another entity:\n" + written;
    return {};
}

// Counts the non-null trees of a unit for the closing statistics. Calling the base method is what
// carries the walk down into the children.
class Counter : public voxc::TreeWalker<int> {
public:
    size_t n = 0;
    void visitTree(const voxc::TreePtr& t, int p) override {
        if (t) ++n;
        voxc::TreeWalker<int>::visitTree(t, p);
    }
};

}  // namespace

// Takes the seconds (default 60) and the seed (default 1215), and stops with exit code 1 at the
// first failing input. The deadline is tested only between inputs, so a parser that hangs shows up
// as a program that does not end.
int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    std::vector<std::string> corpus;
    for (const auto& e : std::filesystem::directory_iterator(VOXC_FIXTURES_DIR))
        if (e.path().extension() == ".vx") corpus.push_back(readFile(e.path()));
    // One generator feeds every choice, so an added or removed draw changes all inputs after it.
    // The seed also picks fixtures by their index in the corpus, which follows the order of the
    // directory listing.
    std::mt19937_64 rng(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1215);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    size_t runs = 0, trees = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        std::string text;
        switch (rng() % 4) {
            case 0: {  // a fixture with spliced pieces, cut lines and flipped bytes
                text = corpus[rng() % corpus.size()];
                int edits = 1 + rng() % 12;
                // The emptiness test guards the modulo by text.size(), since an erase can remove
                // the last byte.
                for (int i = 0; i < edits && !text.empty(); ++i) {
                    // This is a byte offset, so an edit can split a UTF-8 character and leave
                    // invalid sequences for the parser.
                    size_t at = rng() % text.size();
                    switch (rng() % 4) {
                        case 0: text.insert(at, kPieces[rng() % kPieces.size()]); break;
                        // erase cuts the length at the end of the text, and at is below its size,
                        // so no range error can occur.
                        case 1: text.erase(at, rng() % 40); break;
                        case 2: text[at] = static_cast<char>(rng()); break;
                        default: text.insert(at, text.substr(rng() % text.size(), rng() % 80));
                    }
                }
                break;
            }
            case 1: {  // token soup
                int n = rng() % 200;
                for (int i = 0; i < n; ++i) text += kPieces[rng() % kPieces.size()];
                break;
            }
            case 2: {  // a layout entity, mutated half of the time
                text = layoutEntity(rng, 0);
                // Half the entities get zero rounds and stay well formed, which lets the KVL text
                // comparison in layoutFault be reached; the others get one to three edits.
                for (int i = rng() % 2 ? 0 : 1 + rng() % 3; i > 0 && !text.empty(); --i) {
                    size_t at = rng() % text.size();
                    if (rng() % 2) text.insert(at, kLayoutPieces[rng() % kLayoutPieces.size()]);
                    else text.erase(at, 1 + rng() % 4);
                }
                break;
            }
            default: {  // random bytes
                int n = rng() % 300;
                for (int i = 0; i < n; ++i) text += static_cast<char>(rng());
            }
        }
        auto options = std::make_shared<voxc::Options>();
        options->enableTopLevelStmt = rng() % 2;
        options->ideMode = rng() % 2;
        auto context = voxc::Context::create(options);
        voxc::setUpContext(context);
        // The reports are collected and not examined here, because broken input is expected to
        // cause them.
        voxc::Messages::instance(context)->setHandler(std::make_shared<voxc::MockingDiagnosticHandler>());
        auto unit = voxc::SourceParser(context, voxc::defineSource("file:///fuzz.vx", text)).parseCompilationUnit();
        if (!unit) {
            std::fprintf(stderr, "no unit for input %zu\n", runs);
            return 1;
        }
        size_t checked = 0;
        if (auto outside = voxc::test::treeOutsideItsMember(*unit, checked)) {
            std::fprintf(stderr, "a tree of %s for input %zu:\n%s\n", outside->c_str(), runs, text.c_str());
            return 1;
        }
        Counter counter;
        counter.visitTree(unit, 0);
        trees += counter.n;
        // Printing is a test of its own: even an empty source prints a unit line, so empty output
        // means failure.
        if (voxc::toSExpression(unit).empty()) return 1;
        // The same text goes through the layout reader whichever of the four generators made it.
        if (auto fault = layoutFault(text); !fault.empty()) {
            std::fprintf(stderr, "layout of input %zu: %s\n%s\n", runs, fault.c_str(), text.c_str());
            return 1;
        }
        ++runs;
    }
    std::printf("parser fuzz: %zu inputs, %zu trees, no failure\n", runs, trees);
    return 0;
}
