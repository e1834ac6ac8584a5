// The Android project around the Java sources: the manifest from the manifest annotations, styles and
// texts per locale from the theme and text annotations and the value rules, the files the file
// annotations bring in, metadata.json, the Gradle project with its wrapper, and what is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "android_build.h"
#include "backend/embedded_files.h"
#include "enter/target_output.h"
#include "platform/android/android_texts.h"

namespace voxc {
namespace {

namespace fs = std::filesystem;

// Gives each error as its key, a space and its message, sorted, so a test can compare the whole
// list without depending on the order of reporting. Lower levels are left out, and an error
// reported twice stays in the list twice.
std::vector<std::string> errorKeys(const AndroidBuild& build) {
    std::vector<std::string> out;
    for (const auto& d : build.diagnostics->diagnostics)
        if (d.level >= int32_t(LogLevel::ERROR)) out.push_back(d.key + " " + d.message);
    std::sort(out.begin(), out.end());
    return out;
}

// Every file below the folder, by path below it.
std::vector<std::string> filesBelow(const fs::path& folder) {
    // The iterator gives entries in no fixed order, so the list is sorted before anything is
    // compared. It doesn't enter links to folders, and it throws when the folder is missing. Paths
    // use forward slashes, as in res/drawable/niao.png.
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out.push_back(e.path().lexically_relative(folder).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

// ---- texts in XML

TEST(AndroidTexts, TextsAreEscapedForTheirPlaceInXml) {
    const std::pair<const char*, const char*> resources[] = {
        {"a & b < c > d", "a &amp; b &lt; c &gt; d"},
        {"it's \"quoted\"", "it\\'s \\\"quoted\\\""},
        {"@string/x", "\\@string/x"},
        {"?attr", "\\?attr"},
        {"a@b?c", "a@b?c"},
        {"back\\slash", "back\\\\slash"},
        {"two\nlines\tand a tab", "two\\nlines\\tand a tab"},
        {" lead  and trail ", "\\u0020lead \\u0020and trail\\u0020"},
        {"岚枢", "岚枢"},
    };
    for (const auto& [text, escaped] : resources) EXPECT_EQ(android::stringResourceEscaped(text), escaped) << text;
    // An attribute value needs both kinds of quote as entities, since either can delimit it, while
    // the text of an element keeps its quotes. Neither result carries the backslash escapes of a
    // string resource.
    EXPECT_EQ(android::attributeEscaped("a&b<\"c\">'d'"), "a&amp;b&lt;&quot;c&quot;&gt;&apos;d&apos;");
    EXPECT_EQ(android::elementEscaped("#fff & <x> \"'"), "#fff &amp; &lt;x&gt; \"'");

    // Accepted are a language of two or three letters, a region after r as two capitals or three
    // digits, and the b+ form with script and region parts.
    for (const char* locale : {"en", "zh-rCN", "es-r419", "fil", "b+sr+Latn", "b+zh+Hans+CN"})
        EXPECT_TRUE(android::isResourceLocale(locale)) << locale;
    // Refused are an empty text, path steps, a language in capitals, a region without r or in
    // small letters, a bare b+ and an extra part. The entry with a line break at its end shows
    // that the whole text has to match; this matters because the locale becomes part of a folder
    // name such as values-en.
    for (const char* locale : {"", "../..", "en/../..", "EN", "en-US", "en-rus", "b+", "en\n", "zh-rCN-x"})
        EXPECT_FALSE(android::isResourceLocale(locale)) << locale;
}

// ---- the manifest

const char* kManifestProgram = R"(包名 示例.安卓
@附加权限("android.permission.CAMERA")
类 启动窗口 : 安卓窗口
	方法 创建完毕()
		工具.打开()
		清单.加入("甲")
		清单.别名("乙")
	结束 方法
结束 类
@附加权限("android.permission.CAMERA")
@附加权限("<uses-permission android:name=\"android.permission.VIBRATE\" android:maxSdkVersion=\"30\"/>")
@强制输出
类 后台 : 服务
结束 类
类 工具
	@静态
	@附加清单("<meta-data android:name=\"甲\" android:value=\"1 &amp; 2\" />")
	@附加清单("<supports-screens android:anyDensity=\"true\" />", 节点 = "manifest")
	@附加清单("android:allowBackup=\"false\"", 节点 = "application.property")
	@附加清单("<meta-data android:name=\"件\" />", 节点 = "component.child")
	@附加清单("<nothing/>", 节点 = "别处")
	@附加清单.全局属性("android:hasCode=\"true\"")
	@附加清单.文件关联(".*\\.txt")
	@附加清单.URI关联("https://user@example.com:8080/open&go")
	方法 打开()
	结束 方法
结束 类
类 清单
	@静态
	@附加可变清单("<meta-data android:name=\"${名}\" />")
	方法 加入(名 : 文本)
	结束 方法
	@静态
	@附加清单("<meta-data android:name=\"${名}.component\" />", 节点 = "component.child")
	方法 别名(名 : 文本)
	结束 方法
结束 类
)";

// What both layouts share after the manifest's first lines.
const char* kManifestBody = R"(	<uses-permission android:name="android.permission.CAMERA"/>
	<uses-permission android:name="android.permission.VIBRATE" android:maxSdkVersion="30"/>
	<application
		android:allowBackup="false"
		android:debuggable="true"
		android:hasCode="true"
		android:label="@string/app_name"
		android:requestLegacyExternalStorage="true"
		android:supportsRtl="true"
		android:usesCleartextTraffic="true"
		android:theme="@style/AppTheme"
		>
		<activity
			android:name="岚枢.安卓.安卓窗口"
			>
		</activity>
		<service
			android:name="岚枢.安卓.服务"
			>
		</service>
		<service
			android:name="示例.安卓.后台"
			>
		</service>
		<activity
			android:name="示例.安卓.启动窗口"
			android:label="@string/app_name"
			android:exported="true"
			>
			<intent-filter>
				<action android:name="android.intent.action.MAIN" />
				<category android:name="android.intent.category.LAUNCHER" />
			</intent-filter>
			<meta-data android:name="件" />
			<intent-filter>
				<action android:name="android.intent.action.VIEW" />
				<category android:name="android.intent.category.DEFAULT" />
				<category android:name="android.intent.category.BROWSABLE" />
				<data android:scheme="file" />
				<data android:scheme="content" />
				<data android:mimeType="*/*" />
				<data android:pathPattern=".*\.txt" />
			</intent-filter>
			<intent-filter>
				<action android:name="android.intent.action.VIEW" />
				<category android:name="android.intent.category.DEFAULT" />
				<category android:name="android.intent.category.BROWSABLE" />
				<data
					android:scheme="https"
					android:host="example.com"
					android:pathPrefix="/open&amp;go" />
			</intent-filter>
			<meta-data android:name="乙.component" />
		</activity>
		<meta-data android:name="甲" />
		<meta-data android:name="甲" android:value="1 &amp; 2" />
	</application>
	<supports-screens android:anyDensity="true" />
</manifest>
)";

// CAMERA stands on two classes and must give one line. VIBRATE comes as a complete element and is
// taken as written. The annotations of 打开, 加入 and 别名 sit on methods that 创建完毕 calls, and the entry
// for the unknown place 别处 must not appear at all.
TEST(AndroidProject, TheManifestHoldsEveryManifestAnnotationOnceInBothLayouts) {
    AndroidBuild build(Files{{"程序.vx", kManifestProgram}});
    ASSERT_TRUE(build.ok) << build.errors();
    std::string manifest = readText(build.out / "AndroidManifest.xml");
    // The comparison is exact, so it fixes the order too: the attributes of the application go by
    // name, with the theme last. The call 加入("甲") fills its argument into ${名} and gives an entry
    // of the application, while 别名("乙") gives 乙.component inside the activity of the calling
    // class. Of the linked URI, scheme, host and path remain, without user and port, and the & in
    // the path is escaped.
    EXPECT_EQ(manifest, std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                    "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\"\n"
                                    "\tpackage=\"sl.az\">\n") +
                            kManifestBody);
    // An exact comparison would also accept a malformed expected text, so xmllint parses the
    // written file. The test needs that tool on the machine.
    auto lint = runCommand("xmllint --noout " + quoted((build.out / "AndroidManifest.xml").string()));
    EXPECT_EQ(lint.status, 0) << lint.output;

    // The same program with the Gradle option must give the same body, but a manifest element
    // without a package attribute, since the package moves to app/build.gradle.
    AndroidBuild gradle(Files{{"程序.vx", kManifestProgram}}, FriendlyNameKind::ORIGINAL, {},
                        [](Options& o) { o.android.gradle = true; });
    ASSERT_TRUE(gradle.ok) << gradle.errors();
    EXPECT_EQ(readText(gradle.out / "app/src/main/AndroidManifest.xml"),
              std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\">\n") +
                  kManifestBody);
    // The namespace keeps the package as the program spells it, whereas the package attribute in
    // the plain layout holds sl.az.
    EXPECT_TRUE(contains(readText(gradle.out / "app/build.gradle"), "    namespace '示例.安卓'\n"));
}

// ---- texts and styles

TEST(AndroidProject, TextsGoToStringsXmlPerLocaleAndEqualTextsShareOneName) {
    // The two variables lend their names to their strings, and each has a translation for a
    // different locale. The three calls pass texts that belong to no variable, so those strings
    // need generated names, and the two calls with the same text must end up with one entry.
    AndroidBuild build(Files{{"程序.vx", R"(包名 示例.安卓
类 启动窗口 : 安卓窗口
	@国际化("Hi & bye, it's \"me\"", 地区 = "en")
	变量 问候 : 文本资源 = "你好 & <再见>"
	@国际化("Cheerio", 地区 = "en-rGB")
	变量 再见 : 文本资源 = "再见"
	方法 创建完毕()
		用("同一句")
		用("同一句")
		用("另一句")
		调试输出(问候)
		调试输出(再见)
	结束 方法
	方法 用(资源 : 文本资源)
	结束 方法
结束 类
)"}});
    ASSERT_TRUE(build.ok) << build.errors();
    std::string window = build.file("启动窗口.java");
    EXPECT_TRUE(contains(window, "public int 问候 = R.string.问候;")) << window;
    auto first = window.find("R.string.rn_");
    ASSERT_NE(first, std::string::npos) << window;
    // first points at R.string. which is nine characters long, so the name runs from first + 9 to
    // the bracket that closes the call.
    std::string name = window.substr(first + 9, window.find(')', first) - first - 9);
    // The search starts one character later, which cuts the first use apart, so only a second call
    // with the same name can match.
    EXPECT_TRUE(contains(window.substr(first + 1), "(R.string." + name + ");")) << "equal texts share " << name;
    EXPECT_FALSE(contains(window, "用(\"")) << window;

    std::string strings = readText(build.out / "res/values/strings.xml");
    // The other generated name is looked up behind the entry of the first one. An entry's opening
    // text is 14 characters long up to and including the quote, so the name lies between there and
    // the next quote.
    std::string other = strings.substr(strings.find("<string name=\"rn_", strings.find(name + "\">")));
    std::string otherName = other.substr(14, other.find('"', 14) - 14);
    // The map sorts its keys by their bytes, and that is the order expected in strings.xml:
    // app_name, the two rn_ names, then 再见 before 问候. The program doesn't declare app_name; the
    // build adds it.
    std::map<std::string, std::string> expected = {{"app_name", "MyApp"},
                                                   {"问候", "你好 &amp; &lt;再见&gt;"},
                                                   {"再见", "再见"},
                                                   {name, "同一句"},
                                                   {otherName, "另一句"}};
    std::string golden = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n";
    for (const auto& [key, text] : expected) golden += "\t<string name=\"" + key + "\">" + text + "</string>\n";
    EXPECT_EQ(strings, golden + "</resources>\n");
    // A locale's file holds only the names translated for it: 再见 is missing here, and 问候 is
    // missing from the en-rGB file.
    EXPECT_EQ(readText(build.out / "res/values-en/strings.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n"
              "\t<string name=\"问候\">Hi &amp; bye, it\\'s \\\"me\\\"</string>\n</resources>\n");
    EXPECT_EQ(readText(build.out / "res/values-en-rGB/strings.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n"
              "\t<string name=\"再见\">Cheerio</string>\n</resources>\n");
}

// Each theme variable gives a style named by its initial value, not by the variable: 应用主题 becomes
// AppTheme. The parent comes from 类型 or from 主题类型, whichever form the annotation uses.
TEST(AndroidProject, ThemesBecomeStylesAndTheAppThemeHasItsDefaultParentUnlessOneIsGiven) {
    const char* themes = R"(包名 示例.安卓
类 启动窗口 : 安卓窗口
	@主题配置({主题色 = "#111111", 文本主题色 = "@color/字"}, 类型 = "Theme.AppCompat.Light")
	变量 应用主题 : 主题资源 = "AppTheme"
	@主题配置({组件选中色 = "#222222"}, 类型 = "@android:style/Theme.Material")
	变量 深色 : 主题资源 = "深色"
	@主题配置.主题类型("@android:style/Theme.Holo")
	@主题配置.状态栏颜色("#333333")
	@主题配置.附加配置("<item name=\"android:windowNoTitle\">true</item>")
	变量 旧式 : 主题资源 = "旧式"
结束 类
)";
    AndroidBuild build(Files{{"程序.vx", themes}});
    ASSERT_TRUE(build.ok) << build.errors();
    // Styles are expected in the byte order of their names, so 旧式 comes before 深色. Under the
    // AppCompat parent the item names have no android: prefix, under the two framework parents
    // they do. A reference such as @color/字 passes through unchanged, and the complete item given
    // to 附加配置 is added as written.
    EXPECT_EQ(readText(build.out / "res/values/styles.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<resources xmlns:tools=\"http://schemas.android.com/tools\">\n"
              "\t<style name=\"AppTheme\" parent=\"Theme.AppCompat.Light\">\n"
              "\t\t<item name=\"colorPrimary\">#111111</item>\n"
              "\t\t<item name=\"textColorPrimary\">@color/字</item>\n"
              "\t</style>\n"
              "\t<style name=\"旧式\" parent=\"@android:style/Theme.Holo\">\n"
              "\t\t<item name=\"android:statusBarColor\">#333333</item>\n"
              "\t\t<item name=\"android:windowNoTitle\">true</item>\n"
              "\t</style>\n"
              "\t<style name=\"深色\" parent=\"@android:style/Theme.Material\">\n"
              "\t\t<item name=\"android:colorAccent\">#222222</item>\n"
              "\t</style>\n"
              "</resources>\n");
    EXPECT_TRUE(contains(build.file("启动窗口.java"), "public int 深色 = R.style.深色;"));
    EXPECT_TRUE(contains(readText(build.out / "AndroidManifest.xml"), "\t\tandroid:theme=\"@style/AppTheme\"\n"));

    // Without a theme of its own the app gets the default one; a global theme replaces it.
    AndroidBuild plain(Files{{"程序.vx", "包名 示例.安卓\n类 启动窗口 : 安卓窗口\n结束 类\n"}});
    ASSERT_TRUE(plain.ok) << plain.errors();
    EXPECT_TRUE(contains(readText(plain.out / "res/values/styles.xml"),
                         "\t<style name=\"AppTheme\" parent=\"@android:style/Theme.Material.Light\">\n\t</style>\n"));
    // The program names the style 我的 but declares no theme variable for it. The manifest must take
    // the name as given, and the default AppTheme must not be written then.
    AndroidBuild global(Files{{"程序.vx", "包名 示例.安卓\n@全局主题(\"我的\")\n类 启动窗口 : 安卓窗口\n结束 类\n"}});
    ASSERT_TRUE(global.ok) << global.errors();
    EXPECT_TRUE(contains(readText(global.out / "AndroidManifest.xml"), "\t\tandroid:theme=\"@style/我的\"\n"));
    EXPECT_FALSE(contains(readText(global.out / "res/values/styles.xml"), "AppTheme"));
}

// ---- files the annotations bring in

TEST(AndroidProject, FileAnnotationsAndResourceRulesCopyWhatTheyNameAndNoMore) {
    // 图片/猫.png is used in three ways: as an added file, as an argument of a method and as the
    // value of a high-density variable. Each use must give its own copy, in assets, res/drawable
    // and res/drawable-xxhdpi.
    test::TempProject files;
    files.write("资料/说明.txt", "说明");
    files.write("资料/深处/数据.bin", "数据");
    files.write("外面/秘密.txt", "秘密");
    files.write("图片/猫.png", "猫");
    files.write("图片/狗.png", "猫");  // the same bytes as 猫.png
    files.write("图片/鸟.png", "鸟");
    files.write("图片/边框.9.png", "边框");
    files.write("图片/动.xml", "<set/>");
    files.write("图片/配置.xml", "<config/>");
    files.write("图片集/一.png", "一");
    files.write("原生/arm64-v8a/libx.so", "x");
    files.write("java/Helper.java", "// helper\npackage com.example.help;\n\npublic class Helper {}\n");
    files.write("java/notes.txt", "not java");
    fs::path folder = fs::path(files.uri("x").getLocalPath()).parent_path();
    // The link sits inside a folder that gets copied and points to one outside it. A copy that
    // followed it would bring 秘密.txt into the output.
    fs::create_directory_symlink(folder / "外面", folder / "资料" / "链接");
    auto inFolder = [&](const std::string& name) { return (folder / name).string(); };

    // The program is put together at run time because it needs the absolute paths of the temp
    // folder. Its first three classes declare value rules for more kinds of resource; the rule's
    // drawable-xxh must come out as the folder drawable-xxhdpi. Files named by the resource
    // annotations keep their own names, as in res/layout/配置.xml, while those named by a variable's
    // value are renamed.
    std::string program =
        "包名 示例.安卓\n"
        "@值输出规则(\"@android/anim\")\n@需求值类型(文本)\n@指代类(\"int\")\n类 动画资源\n结束 类\n"
        "@值输出规则(\"@android/xml\")\n@需求值类型(文本)\n@指代类(\"int\")\n类 配置资源\n结束 类\n"
        "@值输出规则(\"@android/drawable-xxh\")\n@需求值类型(文本)\n@指代类(\"int\")\n类 高清图片\n结束 类\n"
        "@附加资源(\"" +
        inFolder("资料") +
        "\")\n"
        "@附加资源(\"" +
        inFolder("图片/猫.png") +
        "\")\n"
        "@安卓资源.图片(\"" +
        inFolder("图片集") +
        "\")\n"
        "@安卓资源.布局(\"" +
        inFolder("图片/配置.xml") +
        "\")\n"
        "@外部动态库(\"" +
        inFolder("原生") +
        "\")\n"
        "@外部Java文件(\"" +
        inFolder("java") +
        "\")\n"
        "类 启动窗口 : 安卓窗口\n"
        "\t变量 鸟 : 图片资源 = \"" +
        inFolder("图片/鸟.png") +
        "\"\n"
        "\t方法 用(图 : 图片资源)\n\t结束 方法\n"
        "\t方法 用两张()\n\t\t用(\"" +
        inFolder("图片/猫.png") + "\")\n\t\t用(\"" + inFolder("图片/狗.png") +
        "\")\n"
        "\t结束 方法\n"
        "\t变量 边框 : 图片资源 = \"" +
        inFolder("图片/边框.9.png") +
        "\"\n"
        "\t变量 图标 : 图片资源 = \"@ic_launcher\"\n"
        "\t变量 高 : 高清图片 = \"" +
        inFolder("图片/猫.png") +
        "\"\n"
        "\t变量 动 : 动画资源 = \"" +
        inFolder("图片/动.xml") +
        "\"\n"
        "\t变量 配 : 配置资源 = \"" +
        inFolder("图片/配置.xml") +
        "\"\n"
        "\t方法 创建完毕()\n\t\t调试输出(鸟)\n\t\t调试输出(边框)\n\t\t调试输出(图标)\n"
        "\t\t调试输出(高)\n\t\t调试输出(动)\n\t\t调试输出(配)\n\t\t用两张()\n\t结束 方法\n"
        "结束 类\n";
    // Pinyin turns 启动窗口 into QiDongChuangKou and 鸟 into niao. It matters for the copied files,
    // because aapt takes only small letters, digits and underscores in a resource file's name.
    AndroidBuild build(Files{{"程序.vx", program}}, FriendlyNameKind::PINYIN);
    ASSERT_TRUE(build.ok) << build.errors();
    std::string window = build.file("QiDongChuangKou.java");
    // A variable's name when aapt takes it for a file ("mao"), else a generated one ("bianKuang");
    // a file already converted keeps its name, and constants of no variable share one for equal files.
    for (const char* field : {"public int niao = R.drawable.niao;", "public int tuBiao = R.drawable.ic_launcher;",
                              "public int dong = R.anim.dong;", "public int pei = R.xml.pei;"})
        EXPECT_TRUE(contains(window, field)) << field << "\n" << window;
    // Cuts a resource name out of the Java text: what stands between the given text and the next
    // semicolon or closing bracket. It gives an empty text when nothing is found, so the checks
    // below fail with the window printed instead of throwing.
    auto name = [&](const std::string& before) {
        auto at = window.find(before);
        return at == std::string::npos
                   ? std::string()
                   : window.substr(at + before.size(), window.find_first_of(";)", at) - at - before.size());
    };
    std::string frameName = name("bianKuang = R.drawable."), catName = name("yong(R.drawable.");
    EXPECT_TRUE(contains(frameName, "rn_")) << window;
    EXPECT_TRUE(contains(catName, "rn_")) << window;
    // The two calls pass 猫.png and 狗.png, which hold the same bytes, so both lines must use one
    // resource name.
    EXPECT_TRUE(contains(window, "yong(R.drawable." + catName + ");\n    yong(R.drawable." + catName + ");")) << window;

    std::vector<std::string> copied = filesBelow(build.out);
    // The build also writes files that aren't listed here, such as the window's Java source, so
    // each entry is looked up instead of comparing whole lists. The frame's file keeps .9.png, the
    // ending by which aapt knows a nine-patch image, though its name in R.drawable goes without
    // it.
    std::vector<std::string> expected = {"assets/猫.png",
                                         "assets/资料/深处/数据.bin",
                                         "assets/资料/说明.txt",
                                         "jniLibs/arm64-v8a/libx.so",
                                         "res/anim/dong.xml",
                                         "res/drawable-xxhdpi/gao.png",
                                         "res/drawable/" + frameName + ".9.png",
                                         "res/drawable/" + catName + ".png",
                                         "res/drawable/niao.png",
                                         "res/drawable/一.png",
                                         "res/layout/配置.xml",
                                         "res/xml/pei.xml",
                                         "src/Helper.java"};
    for (const auto& file : expected) EXPECT_NE(std::find(copied.begin(), copied.end(), file), copied.end()) << file;
    for (const auto& file : copied) {
        EXPECT_FALSE(contains(file, "秘密")) << "a link to a folder is not followed: " << file;
        EXPECT_FALSE(contains(file, "notes.txt")) << file;
    }
    // Helper belongs to another package than sl.az, so it needs the import to reach the resource
    // class R. The import goes on the same line as the package, and the code below stays on the
    // lines where it was.
    EXPECT_EQ(build.file("Helper.java"),
              "// helper\npackage com.example.help; import sl.az.R;\n\npublic class Helper {}\n");
}

TEST(AndroidProject, AFileThatCannotBeWrittenIsAnErrorOfTheBuild) {
    test::TempProject files;
    files.write("a.txt", "a");
    fs::path folder = fs::path(files.uri("x").getLocalPath()).parent_path();
    AndroidBuild build(Files{{"程序.vx", "包名 示例.安卓\n@附加资源(\"" + (folder / "a.txt").string() +
                                             "\")\n类 启动窗口 : 安卓窗口\n结束 类\n"}},
                       FriendlyNameKind::ORIGINAL, {}, [](Options& o) {
                           // The assets folder is taken by a file.
                           fs::create_directories(o.outputDir);
                           std::ofstream(o.outputDir + "/assets") << "x";
                       });
    EXPECT_FALSE(build.ok);
    // ASSERT leaves the test on any other count, which keeps the index 0 below within the list.
    ASSERT_EQ(errorKeys(build).size(), 1u) << build.errors();
    EXPECT_TRUE(contains(errorKeys(build)[0], "output.file.write-failed")) << build.errors();
}

// ---- libraries, metadata.json and the Gradle project

struct Libraries {
    test::TempProject files;
    fs::path folder;
    std::string program;
    // Lays out the library files and writes the program that names them. 库 holds a jar, an aar one
    // level down and a text file that must not count as a library.
    Libraries() {
        files.write("库/a.jar", "a");
        files.write("库/sub/b.aar", "b");
        files.write("库/readme.txt", "r");
        // The quote in the folder's name and the backslash in the file's name are both legal on
        // Linux. They show whether paths are escaped properly in build.gradle and metadata.json.
        files.write("引's/c\\d.jar", "c");
        // The program asks for appcompat 1.2.0 below /某处, while the base library has 1.6.1. The
        // build is expected to take this file instead.
        files.write("基础/安卓基本库/依赖库/androidx/appcompat-1.6.1.aar", "x");
        folder = fs::path(files.uri("x").getLocalPath()).parent_path();
        program =
            "包名 示例.安卓\n"
            "@外部依赖库(\"" +
            (folder / "库").string() +
            "\")\n"
            "@外部依赖库.仅用于编译(\"" +
            (folder / "引's").string() +
            "\")\n"
            "@外部依赖库(\"/某处/安卓基本库/依赖库/androidx/appcompat-1.2.0.aar\", 不打包 = 真)\n"
            "类 启动窗口 : 安卓窗口\n结束 类\n";
    }
    // Gives a function to pass as configure. It captures the flag and the path by value, so it
    // doesn't depend on this object afterwards.
    std::function<void(Options&)> options(bool hardMode) const {
        std::string base = (folder / "基础" / kAndroidBaseLibraryFolder).string();
        return [hardMode, base](Options& o) {
            o.android.gradle = true;
            o.hardMode = hardMode;
            o.android.foundationLibPath = base;
            o.android.appConfig.appName = "示例";
            o.android.appConfig.versionCode = 7;
        };
    }
};

TEST(AndroidProject, MetadataAndTheGradleProjectNameTheLibrariesAndTheTemplatesAreFilledIn) {
    Libraries libraries;
    AndroidBuild build(Files{{"程序.vx", libraries.program}}, FriendlyNameKind::ORIGINAL, {}, libraries.options(false));
    ASSERT_TRUE(build.ok) << build.errors();
    const std::string lib = (libraries.folder / "库").string(), quote = (libraries.folder / "引's").string();
    const std::string resolved = (libraries.folder / "基础/安卓基本库/依赖库/androidx/appcompat-1.6.1.aar").string();
    // With Gradle the sources, resources, assets and manifest go below app/src/main, whereas the
    // plain layout has them directly in the output folder.
    const std::string main = (build.out / "app/src/main").string();
    // Libraries are expected in the byte order of their paths: 基础, 库, 库/sub, 引's. readme.txt is
    // absent, being neither jar nor aar. compileOnly is true for the library with 不打包 = 真 and for
    // the one under 仅用于编译. JSON doubles the backslash of c\d.jar and leaves the single quote
    // alone. The options set only the app's name and version code; the SDK levels and the version
    // name are defaults.
    EXPECT_EQ(readText(build.out / "metadata.json"),
              "{\n"
              "  \"appConfig\": {\n"
              "    \"appIcon\": \"\",\n"
              "    \"appName\": \"示例\",\n"
              "    \"minSdk\": 21,\n"
              "    \"targetSdk\": 28,\n"
              "    \"versionCode\": 7,\n"
              "    \"versionName\": \"1.0\"\n"
              "  },\n"
              "  \"libs\": [\n"
              "    {\n      \"compileOnly\": true,\n      \"file\": \"" +
                  resolved +
                  "\"\n    },\n"
                  "    {\n      \"compileOnly\": false,\n      \"file\": \"" +
                  lib +
                  "/a.jar\"\n    },\n"
                  "    {\n      \"compileOnly\": false,\n      \"file\": \"" +
                  lib +
                  "/sub/b.aar\"\n    },\n"
                  "    {\n      \"compileOnly\": true,\n      \"file\": \"" +
                  quote +
                  "/c\\\\d.jar\"\n    }\n"
                  "  ],\n"
                  "  \"platform\": \"Android\",\n"
                  "  \"productInfo\": {\n"
                  "    \"assetsDir\": \"" +
                  main +
                  "/assets\",\n"
                  "    \"extraResDirs\": [],\n"
                  "    \"jniLibsDir\": \"" +
                  main +
                  "/jniLibs\",\n"
                  "    \"libsDir\": \"" +
                  build.out.string() +
                  "/app/libs\",\n"
                  "    \"manifest\": \"" +
                  main +
                  "/AndroidManifest.xml\",\n"
                  "    \"resDir\": \"" +
                  main +
                  "/res\",\n"
                  "    \"srcDir\": \"" +
                  main +
                  "/java\"\n"
                  "  }\n"
                  "}\n");

    // Each library by its path, quoted for Groovy; the placeholders are all filled in.
    std::string app = readText(build.out / "app/build.gradle");
    // A single-quoted Groovy string needs a backslash before a quote and before another backslash,
    // so 引's/c\d.jar is written as 引\'s/c\\d.jar. Libraries marked as compile-only use
    // compileOnly, the others use implementation and so get packaged.
    EXPECT_TRUE(contains(app, "dependencies {\n    \n\tcompileOnly files('" + resolved +
                                  "')\n"
                                  "\timplementation files('" +
                                  lib +
                                  "/a.jar')\n"
                                  "\timplementation files('" +
                                  lib +
                                  "/sub/b.aar')\n"
                                  "\tcompileOnly files('" +
                                  libraries.folder.string() +
                                  "/引\\'s/c\\\\d.jar')\n"
                                  "    testImplementation"))
        << app;
    for (const char* line : {"    namespace '示例.安卓'\n", "        applicationId \"sl.az\"\n", "        minSdk 21\n",
                             "        targetSdk 28\n", "        versionCode 7\n", "        versionName \"1.0\"\n"})
        EXPECT_TRUE(contains(app, line)) << line << app;
    // The project is called MyApp although appName is 示例, so the name in settings.gradle doesn't
    // come from appConfig.appName.
    EXPECT_TRUE(contains(readText(build.out / "settings.gradle"), "rootProject.name = \"MyApp\"\n"));
    // Every written file is searched, not only the Gradle scripts, so a placeholder left over in
    // another template is found too. A new placeholder has to be added to this list to be covered.
    for (const auto& file : filesBelow(build.out))
        for (const char* placeholder : {"%projectName%", "%namespace%", "%applicationId%", "%minSdk%", "%targetSdk%",
                                        "%versionCode%", "%versionName%", "%libs%"})
            EXPECT_FALSE(contains(readText(build.out / file), placeholder)) << file;

    // Only gradlew is executable; the wrapper fetches its distribution over https and checks its sum.
    auto executable = [&](const char* name) {
        // The permissions also hold the read and write bits, so the owner's execute bit is masked
        // out before the comparison.
        return (fs::status(build.out / name).permissions() & fs::perms::owner_exec) != fs::perms::none;
    };
    EXPECT_TRUE(executable("gradlew"));
    EXPECT_FALSE(executable("gradlew.bat"));
    EXPECT_FALSE(executable("app/build.gradle"));
    std::string wrapper = readText(build.out / "gradle/wrapper/gradle-wrapper.properties");
    EXPECT_TRUE(contains(wrapper, "distributionUrl=https\\://services.gradle.org/distributions/gradle-7.5-bin.zip\n"));
    EXPECT_TRUE(
        contains(wrapper, "distributionSha256Sum=cb87f222c5585bd46838ad4db78463a5c5f3d336e5e2b98dc7c0c586527351c2\n"));
    auto jar = embeddedFile("assets/template/android/gradle/wrapper/gradle-wrapper.jar");
    // The result may be empty, so it is asserted before it is dereferenced below.
    ASSERT_TRUE(jar) << "the build makes the wrapper archive from libgradle-core-java";
    EXPECT_EQ(readText(build.out / "gradle/wrapper/gradle-wrapper.jar"), std::string(*jar));

    // The wrapper runs, and refuses a distribution whose sum differs.
    fs::path zip = build.root / "gradle-7.5-bin.zip";
    // This text stands in for the distribution and can't have the sum that the properties name.
    std::ofstream(zip) << "not gradle";
    // The properties now point at the local file but keep the sum, so the wrapper needs no network
    // and has to fail at the check. The stream is a temporary that closes at the end of the
    // statement, so the file is complete before the wrapper starts.
    std::ofstream(build.out / "gradle/wrapper/gradle-wrapper.properties")
        << "distributionBase=GRADLE_USER_HOME\ndistributionPath=wrapper/dists\n"
           "distributionUrl=file\\:"
        << zip.string() << "\n"
        << "distributionSha256Sum=cb87f222c5585bd46838ad4db78463a5c5f3d336e5e2b98dc7c0c586527351c2\n"
           "zipStoreBase=GRADLE_USER_HOME\nzipStorePath=wrapper/dists\n";
    // GRADLE_USER_HOME lies in the temp folder, so the wrapper can't use a distribution already
    // unpacked in the user's own cache, which would bypass the check. Running it needs a Java
    // runtime.
    auto run = runCommand("cd " + quoted(build.out.string()) +
                          " && GRADLE_USER_HOME=" + quoted((build.root / "g").string()) + " ./gradlew --version");
    EXPECT_NE(run.status, 0);
    // A nonzero status could also mean that Java is missing; only the message shows that the sum
    // was the cause.
    EXPECT_TRUE(contains(run.output, "Verification of Gradle distribution failed")) << run.output;
}

TEST(AndroidProject, InHardModeLibrariesAreCopiedAndGradleTakesTheLibsFolder) {
    Libraries libraries;
    libraries.files.write("图标.png", "icon");
    std::string icon = (libraries.folder / "图标.png").string();
    // Applies the shared options and then adds the icon. Capturing by reference works because the
    // build calls configure inside its constructor, while libraries and icon still exist.
    auto options = [&](Options& o) {
        libraries.options(true)(o);
        o.android.appConfig.appIcon = icon;
    };
    AndroidBuild build(Files{{"程序.vx", libraries.program}}, FriendlyNameKind::ORIGINAL, {}, options);
    ASSERT_TRUE(build.ok) << build.errors();
    // The app's icon is copied as drawable/icon.
    EXPECT_EQ(readText(build.out / "app/src/main/res/drawable/icon.png"), "icon");
    EXPECT_TRUE(
        contains(readText(build.out / "app/src/main/AndroidManifest.xml"), "\t\tandroid:icon=\"@drawable/icon\"\n"));
    EXPECT_TRUE(contains(readText(build.out / "app/build.gradle"),
                         "    implementation fileTree(dir: 'libs', include: ['*.aar', '*.jar'])\n"));
    // The copies lie flat, so sub/b.aar becomes b.aar. c\d.jar is one file name, since a backslash
    // doesn't separate folders on Linux. The appcompat library from the base folder is not among
    // them.
    EXPECT_EQ(filesBelow(build.out / "app/libs"), (std::vector<std::string>{"a.jar", "b.aar", "c\\d.jar"}));
    auto output = TargetOutput::instance(build.context);
    // The set must name the copy in place of the original, so whatever reads it gets a path inside
    // the output.
    EXPECT_TRUE(output->libraries.count((build.out / "app/libs/a.jar").string()));
    EXPECT_FALSE(output->libraries.count((libraries.folder / "库/a.jar").string()));
}

TEST(AndroidProject, GradleReadsEachValueBackAsItWasGiven) {
    // A library folder named like a placeholder, with a quote in the file's name, and a version name
    // with quotes, "$" and a backslash: Groovy reads the lines of app/build.gradle back as these values.
    test::TempProject files;
    // If text already filled in were searched for placeholders again, %versionName% in this path
    // would turn into the version and the library would no longer be found.
    files.write("%versionName%/it's.jar", "a");
    fs::path folder = fs::path(files.uri("x").getLocalPath()).parent_path();
    const std::string library = (folder / "%versionName%" / "it's.jar").string();
    // Each of these signs means something in a double-quoted Groovy string: a quote ends it, a
    // dollar sign inserts a variable and a backslash starts an escape. Unescaped, the line would
    // fail or give another value.
    const std::string version = "2.0 \"beta\" ${x} \\ $y";
    AndroidBuild build(
        Files{{"程序.vx", "包名 示例.安卓\n@外部依赖库(\"" + library + "\")\n类 启动窗口 : 安卓窗口\n结束 类\n"}},
        FriendlyNameKind::ORIGINAL, {}, [&](Options& o) {
            o.android.gradle = true;
            o.android.appConfig.versionName = version;
        });
    ASSERT_TRUE(build.ok) << build.errors();
    // Three stubs let plain Groovy run lines of the build file without Gradle. files hands its
    // path on, and the other two print their value in brackets, so a character lost or added at
    // either end shows up.
    std::string script =
        "def files(p) { p }\n"
        "def implementation(p) { println '[' + p + ']' }\n"
        "def versionName(v) { println '[' + v + ']' }\n";
    std::istringstream app(readText(build.out / "app/build.gradle"));
    // Takes over only the lines that name a library file or set the version name, as the rest of
    // the build file needs Gradle itself. The space before files( and the one after versionName
    // are part of the match.
    for (std::string line; std::getline(app, line);)
        if (contains(line, " files(") || contains(line, "versionName ")) script += line + "\n";
    fs::path file = build.root / "read.groovy";
    std::ofstream(file) << script;
    // groovy wants JAVA_HOME: the runtime of the java on PATH.
    auto run = runCommand("HOME=" + quoted(build.root.string()) +
                          " JAVA_HOME=\"$(dirname \"$(dirname \"$(readlink -f \"$(command -v java)\")\")\")\" groovy " +
                          quoted(file.string()));
    // A badly escaped line can be a syntax error, which ends groovy with a nonzero status, so the
    // test stops here and prints the script before it compares values.
    ASSERT_EQ(run.status, 0) << run.output << script;
    EXPECT_TRUE(contains(run.output, "[" + library + "]\n")) << run.output << script;
    EXPECT_TRUE(contains(run.output, "[" + version + "]\n")) << run.output << script;
}

// ---- what is refused

TEST(AndroidProject, AnnotationsOnTheWrongDeclarationsAreReportedAtAttribution) {
    // The annotations stand where they don't belong: a window theme and the application mark on a
    // plain class, and theme settings on a text variable, on a theme variable without a value and
    // on an integer.
    AndroidBuild build(Files{{"程序.vx", R"(包名 示例.安卓
类 启动窗口 : 安卓窗口
结束 类
@窗口主题("主题")
@全局应用
类 普通
	@主题配置({主题色 = "#000000"})
	变量 不是主题 : 文本 = "甲"
	@主题配置({主题色 = "#000000"})
	变量 没名字 : 主题资源
	@主题配置.主题色("#000000")
	变量 也没名字 : 整数
结束 类
)"}});
    EXPECT_FALSE(build.ok);
    // These entries and no others may be reported. 没名字 also gets a general error, because its type
    // forbids creating an object and it has no initial value to take its place. The messages are
    // compared as well, so rewording one means changing it here.
    EXPECT_EQ(errorKeys(build),
              (std::vector<std::string>{
                  "annotation.android.activity-theme.err \"窗口主题\" 只能应用在窗口类上",
                  "annotation.android.application.err \"全局应用\" 只能应用在安卓应用类上",
                  "annotation.android.theme.name-invalid 主题配置注解所标注的变量必须具有文本类型初始值",
                  "annotation.android.theme.name.err \"主题资源\" 初始值必须为合法的主题名称",
                  "annotation.android.theme.target.err \"主题配置\" 只能应用在 \"主题资源\" 类型的变量上",
                  "attr.var.forbid.new "
                  "变量\"没名字\"类型标注了禁止创建对象，编译器无法为其自动创建对象，请将其定义为参考变量",
              }));
}

TEST(AndroidProject, FilesLocalesAndResourceFoldersThatCannotBeUsedAreReportedAndNothingLeavesTheOutput) {
    test::TempProject files;
    // drawable is a standard resource folder and 杂物 is not, and that one folder must be enough to
    // refuse all of 坏资源. values-zh shows that a name with a qualifier is accepted. 文档.txt serves
    // as the wrong kind of input for four annotations.
    files.write("坏资源/drawable/a.xml", "<x/>");
    files.write("坏资源/杂物/b.txt", "b");
    files.write("好资源/values-zh/c.xml", "<resources/>");
    files.write("文档.txt", "t");
    fs::path folder = fs::path(files.uri("x").getLocalPath()).parent_path();
    auto at = [&](const std::string& name) { return (folder / name).string(); };
    // One build holds all the mistakes, so it also shows that the first error doesn't keep the
    // later ones from being reported.
    AndroidBuild build(Files{{"程序.vx",
                              "包名 示例.安卓\n"
                              "@安卓资源(\"" +
                                  at("坏资源") +
                                  "\")\n"
                                  "@安卓资源(\"" +
                                  at("好资源") +
                                  "\")\n"
                                  "@安卓资源(\"" +
                                  at("文档.txt") +
                                  "\")\n"
                                  "@外部Java文件(\"" +
                                  at("文档.txt") +
                                  "\")\n"
                                  "@外部依赖库(\"" +
                                  at("文档.txt") +
                                  "\")\n"
                                  "@外部动态库(\"" +
                                  at("文档.txt") +
                                  "\")\n"
                                  "@附加资源(\"" +
                                  at("没有.png") +
                                  "\")\n"
                                  "类 启动窗口 : 安卓窗口\n"
                                  "\t@国际化(\"x\", 地区 = \"../..\")\n"
                                  "\t变量 跑出去 : 文本资源 = \"甲\"\n"
                                  "\t@国际化(\"x\", 地区 = \"en\")\n"
                                  "\t变量 不是文本 : 文本 = \"乙\"\n"
                                  "\t方法 创建完毕()\n\t\t调试输出(跑出去)\n\t\t调试输出(不是文本)\n\t结束 方法\n"
                                  "结束 类\n"}});
    EXPECT_FALSE(build.ok);
    // Expected twice: once for 坏资源 because of 杂物, and once for 文档.txt, which is no folder at all.
    const std::string dirInvalid =
        "annotation.android.res.dir-invalid "
        "安卓资源目录必须为标准的res文件夹格式（目录下须为drawable/layout/xml等目录）";
    // The same 文档.txt gives different errors depending on the annotation: native libraries need a
    // folder, while the annotations for Java files and for libraries match the file's name against
    // a pattern.
    EXPECT_EQ(errorKeys(build),
              (std::vector<std::string>{
                  "annotation.android.i18n.locale-invalid \"国际化\" 的地区\"../..\"不是安卓的语言区域限定符（如 "
                  "en、zh-rCN、b+sr+Latn）",
                  "annotation.android.i18n.target.err \"国际化\" 只能应用在 \"文本资源\" 类型的变量上",
                  dirInvalid,
                  dirInvalid,
                  "annotation.file.not-dir \"" + at("文档.txt") + "\"不是文件夹",
                  "annotation.file.not-exists 未找到文件(夹)\"" + at("没有.png") +
                      "\"，请检查相应文件是否存在或是否具有访问权限",
                  "annotation.file.pattern.not-match 文件格式不匹配\"*.jar|*.aar\"",
                  "annotation.file.pattern.not-match 文件格式不匹配\"*.java\"",
              }));
    auto output = TargetOutput::instance(build.context);
    // Only the accepted folder may be registered. The strings are kept by locale, so the refused
    // locale must not have become a key.
    EXPECT_EQ(output->extraResourceDirs, std::set<std::string>{at("好资源")});
    EXPECT_EQ(output->strings.count("../.."), 0u);
    // Used in a path, the locale ../.. would climb out of its folder, so no strings.xml may turn
    // up in the output folder or in the one above it.
    EXPECT_FALSE(fs::exists(build.root / "strings.xml"));
    EXPECT_FALSE(fs::exists(build.out / "strings.xml"));

    // The image rule checks the file's name, then looks for it.
    AndroidBuild images(Files{{"程序.vx",
                               "包名 示例.安卓\n类 启动窗口 : 安卓窗口\n"
                               "\t变量 没图 : 图片资源 = \"没有.png\"\n"
                               "\t变量 不是图 : 图片资源 = \"" +
                                   at("文档.txt") +
                                   "\"\n"
                                   "\t方法 创建完毕()\n\t\t调试输出(没图)\n\t\t调试输出(不是图)\n\t结束 方法\n"
                                   "结束 类\n"}});
    // 没有.png has an allowed ending but doesn't exist, and 文档.txt exists but has the wrong ending.
    // Each must give one error, so a file refused for its name isn't reported a second time.
    EXPECT_EQ(errorKeys(images),
              (std::vector<std::string>{
                  "annotation.file.not-exists 未找到文件(夹)\"没有.png\"，请检查相应文件是否存在或是否具有访问权限",
                  "annotation.file.pattern.not-match 文件格式不匹配\".*[.](png|jpg|webp|xml)\"",
              }));
}

}  // namespace
}  // namespace voxc
