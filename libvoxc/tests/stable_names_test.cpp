// The stable-names file: what one build writes the next one reads back, and what a damaged file does
// (nothing, and no crash).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "backend/binary_io.h"
#include "backend/build_files.h"
#include "backend/stable_names.h"
#include "code/name_mangler.h"
#include "code/symbol_table.h"
#include "compiler/context_setup.h"
#include "compiler/source_compiler.h"
#include "ide_test_support.h"
#include "util/name_table.h"

namespace voxc {
namespace {

namespace fs = std::filesystem;

// Covers the awkward entries: an empty key with an empty value, a negative file key and the
// largest signed 64-bit one. The set-up test further down relies on the counter of 41.
StableNames sample() {
    StableNames names;
    names.symbolNames = {{"_class_测试.甲", "rn_3"}, {"_var_测试.甲.乙", "rn_4"}, {"", ""}};
    names.fileNames = {{-5, "rn_7"}, {int64_t(0x7FFFFFFFFFFFFFFF), "rn_8"}};
    names.counter = 41;
    return names;
}

void expectSame(const StableNames& a, const StableNames& b) {
    EXPECT_EQ(a.symbolNames, b.symbolNames);
    EXPECT_EQ(a.fileNames, b.fileNames);
    EXPECT_EQ(a.counter, b.counter);
}

TEST(StableNames, EncodedNamesDecodeToTheSameTables) {
    std::string bytes = encodeStableNames(sample());
    // Three letters come first, then a four-byte version with its lowest byte first. The explicit
    // length is needed because a string made from the bare literal would stop at its first zero
    // byte.
    EXPECT_EQ(bytes.substr(0, 7), std::string("VNM\x01\0\0\0", 7));
    auto decoded = decodeStableNames(bytes);
    ASSERT_TRUE(decoded);
    expectSame(*decoded, sample());
    // Symbol names sit in a hash map, which may iterate in another order after decoding, so this
    // fails if the encoder lets that order reach the file.
    EXPECT_EQ(encodeStableNames(*decoded), bytes) << "the same names always give the same bytes";

    // Texts end at a zero byte; a later entry of a key replaces an earlier one.
    ByteWriter w;
    w.bytes("VNM");
    w.integer(uint32_t(1));
    w.integer(uint32_t(2));
    // Both characters take three bytes in UTF-8, which makes 7 with the zero between them. The
    // reader keeps the first three bytes, so this key equals the next one and rn_2 replaces rn_1.
    w.text(std::string("键\0尾", 7));
    w.text("rn_1");
    w.text("键");
    w.text("rn_2");
    w.integer(uint32_t(0));
    w.integer(int64_t(9));
    auto replaced = decodeStableNames(w.data());
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->symbolNames, (std::unordered_map<std::string, std::string>{{"键", "rn_2"}}));
    EXPECT_EQ(replaced->counter, 9);
}

TEST(StableNames, ADamagedFileIsIgnoredWhole) {
    const std::string good = encodeStableNames(sample());
    std::string badMagic = good, badVersion = good, hugeLength = good, hugeCount = good;
    badMagic[2] = 'M' + 1;
    badVersion[3] = 2;
    // Three letters and four version bytes come first, so the count sits at offsets 7 to 10. It
    // now reads 4294967295, while the file holds three symbol names.
    hugeCount[7] = hugeCount[8] = hugeCount[9] = hugeCount[10] = '\xFF';  // the symbol name count
    // The byte count of the first key, then the bytes that follow: a length far past the end.
    hugeLength[11] = hugeLength[12] = hugeLength[13] = '\xFF';
    for (auto [name, bytes] :
         {std::pair{"magic", badMagic}, std::pair{"version", badVersion}, std::pair{"length", hugeLength},
          std::pair{"count", hugeCount}, std::pair{"empty", std::string()}}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(decodeStableNames(bytes));
    }
    // Tries each length short of the whole. The counter comes last, so a file that lost a single
    // byte must be refused too, not read with a partial counter.
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_FALSE(decodeStableNames(std::string_view(good).substr(0, size))) << "cut at " << size;
    EXPECT_TRUE(decodeStableNames(good + "trailing bytes")) << "what follows the counter is not read";
}

TEST(StableNames, RandomBytesNeverCrashTheReader) {
    std::mt19937 random(20240611);
    const std::string good = encodeStableNames(sample());
    int decoded = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string bytes;
        if (round % 2 == 0) {
            // A valid file with a few bytes changed: its counts and lengths go wrong in every way.
            bytes = good;
            for (int flips = 1 + int(random() % 4); flips > 0; --flips) bytes[random() % bytes.size()] = char(random());
            // The new length runs from 0 to the full size. Without the + 1 the full length could
            // not come up, and these rounds would test nothing but cut files.
            bytes.resize(random() % (bytes.size() + 1));
        } else {
            // A valid header lets the random bytes reach the code that reads counts and texts. The
            // zeros are appended apart because a zero inside the literal would end the string.
            bytes = "VNM\x01";
            bytes.append(3, '\0');
            for (size_t n = random() % 64; n > 0; --n) bytes += char(random());
        }
        auto names = decodeStableNames(bytes);
        if (!names) continue;
        ++decoded;
        // What was read is a whole file again.
        auto again = decodeStableNames(encodeStableNames(*names));
        ASSERT_TRUE(again);
        expectSame(*again, *names);
    }
    // Shows that the round-trip checks in the loop ran at least once.
    EXPECT_GT(decoded, 0);
}

// A fresh context given the names file of an earlier build names its symbols as that build did and goes on
// counting where it stopped.
TEST(StableNames, TheNextBuildReadsWhatThisOneWrote) {
    test::TempProject project;
    fs::path root = fs::path(project.uri("x").getLocalPath()).parent_path();
    auto sources =
        test::withLibrary(project, {project.write("程序.vx", "包名 测试\n类 甲\n\t变量 乙 : 整数\n结束 类\n")});
    const std::string namesPath = (root / "names" / "not yet made" / "names.vnm").string();

    struct Build {
        std::string className;
        int64_t counter;
        size_t recorded;
    };
    // Runs one build in a context of its own, so the names of an earlier build have to come from
    // the file. The seed must go in before compiling, and the counter and table are read after it.
    auto build = [&](const std::string& emit, const std::string& stable, bool seed) {
        auto options = std::make_shared<Options>();
        options->emitNamesPath = emit;
        options->stableNamesPath = stable;
        auto context = Context::create(options);
        SourceCompiler compiler(context);
        compiler.setDiagnosticHandler(std::make_shared<MockingDiagnosticHandler>());
        // A non-empty table makes the mangler record every name it gives.
        if (seed) NameMangler::instance(context)->symbolNames()["seed"] = "rn_0";
        // GoogleTest allows one stdout capture at a time, so each build ends its capture before
        // the next one starts. The captured text is dropped.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(compiler.compileSources(sources));
        testing::internal::GetCapturedStdout();
        auto names = NameTable::instance(context);
        auto cls = SymbolTable::instance(context)->findClass(names->intern("测试"), names->intern("甲"));
        auto mangler = NameMangler::instance(context);
        return Build{cls ? cls->outputName : "", mangler->counter(), mangler->symbolNames().size()};
    };

    Build first = build(namesPath, "", true);
    ASSERT_TRUE(fs::exists(namesPath)) << "the missing folders are made";
    // The source declares just a package, a class and a variable, so more than ten entries means
    // that library names are recorded as well.
    EXPECT_GT(first.recorded, 10u);
    EXPECT_GT(first.counter, 10);
    Build second = build("", namesPath, false);
    EXPECT_EQ(second.className, first.className);
    EXPECT_EQ(second.counter, first.counter) << "every name was found in the file";
    // The second build was not seeded, so for the sizes to match, the seed entry has to have come
    // through the file too.
    EXPECT_EQ(second.recorded, first.recorded);

    // Without recorded names a build writes none but keeps its counter.
    const std::string plainPath = (root / "plain.vnm").string();
    Build plain = build(plainPath, "", false);
    auto written = decodeStableNames(*readFileBytes(plainPath));
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->symbolNames.empty());
    EXPECT_EQ(written->counter, plain.counter);
}

TEST(StableNames, TheSetUpReadsTheFileOncePerContextAndIgnoresAForeignOne) {
    test::TempProject project;
    fs::path root = fs::path(project.uri("x").getLocalPath()).parent_path();
    const std::string good = (root / "good.vnm").string(), foreign = (root / "foreign.vnm").string();
    ASSERT_EQ(replaceFile(good, encodeStableNames(sample())), "");
    ASSERT_EQ(replaceFile(foreign, "VSM\x01 this is a line map"), "");

    auto options = std::make_shared<Options>();
    options->stableNamesPath = good;
    auto context = Context::create(options);
    setUpContext(context);
    auto mangler = NameMangler::instance(context);
    EXPECT_EQ(mangler->counter(), 41);
    EXPECT_EQ(mangler->symbolNames().at("_class_测试.甲"), "rn_3");
    EXPECT_EQ(mangler->fileNames().at(-5), "rn_7");
    EXPECT_EQ(mangler->nextName(), "rn_41");
    // The counter stands at 42 now. Reading the file a second time would set it back to 41 and
    // hand out rn_41 twice.
    setUpContext(context);  // as the IDE service does before it parses a file on its own
    EXPECT_EQ(mangler->nextName(), "rn_42") << "a name already given is never given again";

    for (const std::string& path : {foreign, (root / "missing.vnm").string()}) {
        auto other = std::make_shared<Options>();
        other->stableNamesPath = path;
        auto fresh = Context::create(other);
        setUpContext(fresh);
        // A foreign file and a missing one end alike: the mangler keeps its starting counter of 1
        // and an empty table.
        EXPECT_EQ(NameMangler::instance(fresh)->counter(), 1) << path;
        EXPECT_TRUE(NameMangler::instance(fresh)->symbolNames().empty());
    }
}

TEST(StableNames, ANamesFileThatCannotBeWrittenIsAWarning) {
    test::TempProject project;
    fs::path root = fs::path(project.uri("x").getLocalPath()).parent_path();
    // The folder makes the write fail without any need to change access rights.
    fs::create_directories(root / "names.vnm");  // a folder where the file should go
    auto options = std::make_shared<Options>();
    options->emitNamesPath = (root / "names.vnm").string();
    SourceCompiler compiler(Context::create(options));
    auto handler = std::make_shared<MockingDiagnosticHandler>();
    compiler.setDiagnosticHandler(handler);
    testing::internal::CaptureStdout();
    bool ok = compiler.compileSources(test::withLibrary(project, {project.write("a.vx", "类 甲\n结束 类\n")}));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok);
    // The failed write must be the sole diagnostic. The assertion also stops the test before an
    // empty list is indexed below.
    ASSERT_EQ(handler->diagnostics.size(), 1u);
    EXPECT_EQ(handler->diagnostics[0].key, "output.names.write-failed");
    EXPECT_EQ(handler->diagnostics[0].level, int32_t(LogLevel::WARNING));
    EXPECT_TRUE(fs::is_directory(root / "names.vnm"));
}

}  // namespace
}  // namespace voxc
