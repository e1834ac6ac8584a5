/*
 * One macro list drives both the name fields of the table and the code that fills them, so a field
 * and its text are written in a single place. The constructor interns each text of the list, and
 * intern later hands back those same objects for equal text, which lets callers compare a name
 * with a field by pointer. Fields with equal texts therefore hold one object, as androidLibrary,
 * cxxLibrary and webLibrary do. Identity holds within one table only, so names from two contexts
 * have to be compared by text.
 */
#pragma once
// The name table: the intern map and the predefined names the phases look things up by.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "util/component.h"
#include "util/context.h"
#include "util/name.h"

namespace voxc {

// field, text — in field order.
// clang-format off
#define VOXC_PREDEFINED_NAMES(X) \
    X(error, "<错误>") \
    X(basePackage, "岚枢.基本") \
    X(nullName, "空") \
    X(thisName, "本对象") \
    X(superName, "父对象") \
    /* words of references inside embedded code */ \
    X(codeThis, "this") \
    X(codeCls, "cls") \
    X(codeNcls, "ncls") \
    X(codeMem, "mem") \
    X(codeSys, "sys") \
    X(codeLine, "line") \
    X(codeSource, "source") \
    X(codeMainPkg, "main_pkg") \
    X(codeTime, "time") \
    X(codeExpr, "expr") \
    X(codeThisObj, "__this_obj") \
    /* builtin types */ \
    X(typeText, "文本") \
    X(typeInt, "整数") \
    X(typeLong, "长整数") \
    X(typeFloat, "单精度小数") \
    X(typeDouble, "小数") \
    X(typeBool, "逻辑型") \
    X(typeChar, "字符") \
    X(typeByte, "字节") \
    X(typeVariant, "变体型") \
    X(typeFilePath, "文件路径") \
    X(typeColor, "颜色值") \
    /* operator methods */ \
    X(opIndex, "[]") \
    X(opIndexAssign, "[]=") \
    X(opAssign, "=") \
    X(opQuestion, "?") \
    X(opPlus, "+") \
    X(opMinus, "-") \
    X(opStar, "*") \
    X(opSlash, "/") \
    X(opCaret, "^") \
    X(opPercent, "%") \
    X(opEqEq, "==") \
    X(opNe, "!=") \
    X(opLt, "<") \
    X(opGt, ">") \
    X(opLe, "<=") \
    X(opGe, ">=") \
    /* builtin members and classes */ \
    X(length, "长度") \
    X(arguments, "参数") \
    X(nameWord, "名称") \
    X(toText, "到文本") \
    X(iterator, "遍历器") \
    X(mapEntry, "键值表条目") \
    X(getIterator, "取遍历器") \
    X(hasNext, "还有下一个") \
    X(next, "下一个") \
    X(key, "键") \
    X(value, "值") \
    X(asyncScheduler, "异步调度器") \
    X(createSingleThreadScheduler, "创建单线程调度器") \
    X(submitGlobal, "提交到全局调度器运行") \
    X(endSubmitGlobal, "结束提交到全局调度器运行") \
    X(submitScheduler, "提交到调度器运行") \
    X(endSubmitScheduler, "结束提交到调度器运行") \
    X(submitMain, "提交到主线程运行") \
    X(endSubmitMain, "结束提交到主线程运行") \
    X(created, "创建完毕") \
    /* annotations and their arguments */ \
    X(defined, "已定义") \
    X(undefinedName, "未定义") \
    X(compileCondition, "编译条件") \
    X(staticName, "静态") \
    X(hidden, "隐藏") \
    X(virtualMethod, "虚拟方法") \
    X(virtualEvent, "虚拟事件") \
    X(getter, "属性读") \
    X(setter, "属性写") \
    X(forceOutput, "强制输出") \
    X(noCreate, "禁止创建对象") \
    X(noOutput, "禁止输出") \
    X(noInherit, "禁止继承") \
    X(globalClass, "全局类") \
    X(embeddedCode, "嵌入式代码") \
    X(blockMark, "语句块标记") \
    X(nextStatement, "下一条语句") \
    X(blockType, "语句块类型") \
    X(debug, "调试") \
    X(operatorOverload, "运算符重载") \
    X(implicitOperation, "隐式操作") \
    X(autoSubscribe, "自动订阅事件") \
    X(noPointer, "禁用指针") \
    X(asyncMethod, "异步方法") \
    X(deprecated, "废弃使用") \
    X(globalBaseClass, "全局基础类") \
    X(constantType, "常量类型") \
    X(valueTypeRequired, "需求值类型") \
    X(valueOutputRule, "值输出规则") \
    X(matchFile, "匹配文件") \
    X(outputName, "输出名") \
    X(referenceClass, "指代类") \
    X(externalBaseClass, "外部基础类") \
    X(propertyRequirement, "属性需求") \
    X(compileTimeArgs, "编译时处理参数") \
    X(ownThread, "独立线程") \
    X(layoutProperty, "布局属性") \
    X(componentConfig, "组件配置") \
    X(rootLayout, "根布局") \
    X(parentLayout, "父布局") \
    X(prefixCode, "前缀代码") \
    X(suffixCode, "后缀代码") \
    /* target-platform annotations */ \
    X(androidLibraryCompileOnly, "外部依赖库.仅用于编译") \
    X(androidMutableManifest, "附加可变清单") \
    X(manifestGlobalAttrs, "附加清单.全局属性") \
    X(manifestCustomData, "附加清单.自定义数据") \
    X(manifestComponentAttrs, "附加清单.组件属性") \
    X(manifestComponentConfig, "附加清单.组件配置") \
    X(manifestFileAssoc, "附加清单.文件关联") \
    X(manifestUriAssoc, "附加清单.URI关联") \
    X(layoutConfig, "布局配置") \
    X(resImage, "安卓资源.图片") \
    X(resAnimation, "安卓资源.动画") \
    X(resLayout, "安卓资源.布局") \
    X(resXml, "安卓资源.XML") \
    X(themeKind, "主题配置.主题类型") \
    X(themeExtra, "主题配置.附加配置") \
    X(themePrimary, "主题配置.主题色") \
    X(themeAccent, "主题配置.强调色") \
    X(themeStatusBar, "主题配置.状态栏颜色") \
    X(themeNavigationBar, "主题配置.导航栏颜色") \
    X(themeWindowBackground, "主题配置.窗口背景色") \
    X(themeWidgetForeground, "主题配置.组件前景色") \
    X(themeWidgetBackground, "主题配置.组件背景色") \
    X(themeWidgetSelected, "主题配置.组件选中色") \
    X(themeWidgetDefault, "主题配置.组件默认色") \
    X(themeButtonBackground, "主题配置.按钮背景色") \
    X(themeTextPrimary, "主题配置.文本主题色") \
    X(extraPermission, "附加权限") \
    X(extraManifest, "附加清单") \
    X(node, "节点") \
    X(extraResource, "附加资源") \
    X(androidResource, "安卓资源") \
    X(i18n, "国际化") \
    X(region, "地区") \
    X(windowTheme, "窗口主题") \
    X(globalTheme, "全局主题") \
    X(globalApplication, "全局应用") \
    X(themeConfig, "主题配置") \
    X(kind, "类型") \
    X(androidJavaFile, "外部Java文件") \
    X(androidLibrary, "外部依赖库") \
    X(noPackaging, "不打包") \
    X(androidNativeLibrary, "外部动态库") \
    X(importJava, "导入Java") \
    X(cxxSourceFile, "外部源文件") \
    X(cxxLibrary, "外部依赖库") \
    X(importHeader, "导入头文件") \
    X(extraMetadata, "附加元数据") \
    X(webJsFile, "外部JS文件") \
    X(webLibrary, "外部依赖库") \
    X(importJsModule, "导入JS模块") \
    X(header, "header")
// clang-format on

class NameTable : public Component {
public:
    // Takes no context, so Context::instance makes the table through its default-constructor
    // branch. The predefined fields are assigned in the constructor body, not by member
    // initializers, because intern needs map_, which is declared after them and constructed later
    // than they are.
    NameTable();
    static std::shared_ptr<NameTable> instance(const ContextPtr& context);
    std::string getName() const override { return "NameTable"; }

    // Matches by exact bytes, so differently encoded forms of the same visible text are separate
    // names. A new text is copied, so the view has to stay valid only during the call. The empty
    // text is interned like any other.
    NamePtr intern(std::string_view text);
    // Counts distinct texts, not fields: the three fields with the text "外部依赖库" add one to it.
    size_t size() const { return map_.size(); }

// Expands to one NamePtr per list entry; the text goes unused here and is consumed by the
// constructor's expansion of the same list. A new entry in the list thus gets its field and its
// value with no other edit.
#define VOXC_NAME_FIELD(field, text) NamePtr field;
    VOXC_PREDEFINED_NAMES(VOXC_NAME_FIELD)
#undef VOXC_NAME_FIELD

private:
    // The is_transparent mark, together with std::equal_to<>, lets find take a string_view without
    // building a std::string first.
    struct TextHash {
        using is_transparent = void;
        // Stored strings convert to string_view here, so a key and a view with the same bytes hash
        // alike, as the lookup requires.
        size_t operator()(std::string_view s) const { return murmurHash2(s); }
    };
    // Shares ownership of each name, so a name lives at least as long as the table and its address
    // cannot be reused for another text meanwhile. Entries are added by intern and not removed.
    std::unordered_map<std::string, NamePtr, TextHash, std::equal_to<>> map_;
};

}  // namespace voxc
