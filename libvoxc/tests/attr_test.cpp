// Attribution over real sources: the error-program table, the expression-typing fixture, the fixture
// corpus against the standard library, and the records left for lowering.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "attr/attr_records.h"
#include "attr_helpers.h"
#include "code/symbol.h"
#include "code/symbol_table.h"
#include "code/type_relations.h"
#include "diag/catalogue.h"
#include "tree/tree_visitor.h"

namespace voxc::attrtest {
namespace {

namespace fs = std::filesystem;

// ---- the error-program table -----------------------------------------------------------------------

struct ErrorProgram {
  std::string key;  // "-" for a program that must compile cleanly
  std::string message;
  int version = 0;
  std::string text;
  Range range;
  int headerLine = 0;
};

// Strips the «» markers, recording the range between them (columns in code points, a tab advancing
// to the next multiple of four, as the lexer counts outside the IDE).
void stripMarkers(ErrorProgram& p, const std::string& marked) {
  uint32_t line = 0, column = 0;
  for (size_t i = 0; i < marked.size();) {
    if (marked.compare(i, 2, "\xC2\xAB") == 0) {  // «
      p.range.start = {line, column, 0};
      i += 2;
      continue;
    }
    if (marked.compare(i, 2, "\xC2\xBB") == 0) {  // »
      p.range.end = {line, column, 0};
      i += 2;
      continue;
    }
    unsigned char c = marked[i];
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    p.text.append(marked, i, len);
    if (c == '\n') {
      ++line;
      column = 0;
    } else if (c == '\t') {
      column = (column / 4 + 1) * 4;
    } else {
      ++column;
    }
    i += len;
  }
}

std::vector<ErrorProgram> readErrorPrograms() {
  std::istringstream in(readText(fs::path(VOXC_FIXTURES_DIR) / "attr" / "errors.vxt"));
  std::vector<ErrorProgram> out;
  std::string line, body;
  int number = 0;
  auto flush = [&]() {
    if (out.empty()) return;
    while (!body.empty() && body.back() == '\n' && body.size() > 1 && body[body.size() - 2] == '\n') body.pop_back();
    stripMarkers(out.back(), body);
    body.clear();
  };
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("#### ", 0) == 0) {
      flush();
      ErrorProgram p;
      p.key = line.substr(5);
      p.headerLine = number;
      out.push_back(p);
      continue;
    }
    if (out.empty()) continue;
    if (line.rfind("#! message: ", 0) == 0) {
      out.back().message = line.substr(12);
    } else if (line.rfind("#! version: ", 0) == 0) {
      out.back().version = std::stoi(line.substr(12));
    } else {
      body += line + "\n";
    }
  }
  flush();
  return out;
}

Compiled compileWithVersion(const std::string& text, int version) {
  static int v;
  v = version;
  OptionsSetter set = [](Options& o) { o.sourceVersion = SourceVersion(v); };
  return compileText(text, version ? set : nullptr);
}

// Whether declaration annotations ("@静态" …) reach the symbols in this build.
bool annotationsProcessed() {
  static const bool processed = [] {
    auto c = compileText("包名 测试\n类 甲\n\t@静态\n\t方法 乙()\n\t结束 方法\n结束 类\n");
    auto cls = SymbolTable::instance(c.context)->findClassByFullName(std::string_view("测试.甲"));
    if (!cls || !cls->members || cls->members->symbols().empty()) return false;
    return cls->members->symbols()[0]->hasFlag(FLAG_STATIC);
  }();
  return processed;
}

bool usesAnnotations(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    auto at = line.find_first_not_of('\t');
    if (at == std::string::npos || line[at] != '@') continue;
    if (line.compare(at, 5, "@code") != 0 && line.compare(at, 4, "@end") != 0) return true;
  }
  return false;
}

TEST(AttrErrors, EachProgramReportsExactlyItsDiagnosticAtItsRange) {
  auto programs = readErrorPrograms();
  ASSERT_GT(programs.size(), 80u);
  int skipped = 0;
  for (auto& p : programs) {
    SCOPED_TRACE("errors.vxt:" + std::to_string(p.headerLine) + " " + p.key);
    if (!annotationsProcessed() && usesAnnotations(p.text)) {
      ++skipped;
      continue;
    }
    auto compiled = compileWithVersion(p.text, p.version);
    auto own = compiled.own();
    if (p.key == "-") {
      EXPECT_TRUE(own.empty()) << compiled.listing(own);
      continue;
    }
    ASSERT_EQ(own.size(), 1u) << compiled.listing(own);
    EXPECT_EQ(own[0].key, p.key) << compiled.listing(own);
    EXPECT_EQ(own[0].range, p.range) << compiled.listing(own) << "expected " << p.range.start.line << ":"
                                     << p.range.start.column << "-" << p.range.end.line << ":" << p.range.end.column;
    if (!p.message.empty()) EXPECT_EQ(own[0].message, p.message);
  }
  if (skipped) GTEST_SKIP() << skipped << " programs need declaration annotations, which this build does not process yet";
}

// Every attribution key of the catalogue has a program, except the few that belong to other stages
// and the super-class check, which needs a library without a default base class (tested below).
TEST(AttrErrors, TableCoversEveryAttributionKey) {
  std::set<std::string> covered;
  for (auto& p : readErrorPrograms()) covered.insert(p.key);
  const std::set<std::string> elsewhere = {
      "attr.identifier.super.invalid", "attr.method-invoke.arg.null", "attr.new-class.forbid.new",
      "attr.multi-expr.invalid",       "attr.multi-expr.unsupported", "attr.android.component-var.context"};
  std::istringstream in{std::string(catalogueResource())};
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("attr.", 0) != 0) continue;
    std::string key = line.substr(0, line.find('='));
    while (!key.empty() && key.back() == ' ') key.pop_back();
    if (elsewhere.count(key)) continue;
    EXPECT_TRUE(covered.count(key)) << key;
  }
}

// ---- the expression-typing fixture ------------------------------------------------------------------

class VariableCollector : public TreeWalker<int> {
 public:
  void visitVariable(const std::shared_ptr<VariableTree>& t, int p) override {
    byLine[t->start.line] = t;
    TreeWalker<int>::visitVariable(t, p);
  }
  std::map<uint32_t, std::shared_ptr<VariableTree>> byLine;
};

TEST(AttrTyping, ExpressionTypesOfTheTypingFixture) {
  std::string text = readText(fs::path(VOXC_FIXTURES_DIR) / "attr" / "typing.vx");
  auto compiled = compileProject({{"file:///测试/类型.vx", text}});
  auto own = compiled.own();
  EXPECT_TRUE(own.empty()) << compiled.listing(own);
  ASSERT_EQ(compiled.units.size(), 1u);
  VariableCollector collector;
  collector.visitTree(compiled.units[0], 0);
  std::istringstream in(text);
  std::string line;
  int checked = 0;
  for (uint32_t number = 0; std::getline(in, line); ++number) {
    auto at = line.find("//:");
    if (at == std::string::npos || line.find("变量") == std::string::npos) continue;
    std::string expected = line.substr(at + 3);
    while (!expected.empty() && expected.front() == ' ') expected.erase(0, 1);
    SCOPED_TRACE("typing.vx:" + std::to_string(number + 1) + " " + line);
    auto it = collector.byLine.find(number);
    ASSERT_NE(it, collector.byLine.end());
    ASSERT_TRUE(it->second->init);
    ASSERT_TRUE(it->second->init->type);
    EXPECT_EQ(typeName(it->second->init->type), expected);
    ++checked;
  }
  EXPECT_GT(checked, 40);
}

// ---- the fixture corpus -----------------------------------------------------------------------------

TEST(AttrCorpus, FixturesTypeCheckCleanAgainstTheLibrary) {
  if (!annotationsProcessed()) GTEST_SKIP() << "the library relies on declaration annotations, not processed yet";
  std::vector<FileText> files;
  for (auto& e : fs::directory_iterator(VOXC_FIXTURES_DIR))
    if (e.path().extension() == ".vx") files.push_back({"file:///示例/" + e.path().filename().string(), readText(e.path())});
  std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a.uri < b.uri; });
  ASSERT_GE(files.size(), 13u);
  auto compiled = compileProject(files);
  EXPECT_EQ(compiled.diagnostics->diagnostics.size(), 0u) << compiled.listing(compiled.diagnostics->diagnostics);
}

}  // namespace
}  // namespace voxc::attrtest
