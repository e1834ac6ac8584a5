/*
 * Builds the text in memory from a short header followed by copies of one fixed class template,
 * appended until the line target is met. A counter starting at 0 is all that varies between
 * copies, so the same argument gives the same text on every call.
 */
#pragma once
// A large, varied 岚枢 source for benchmarks: classes with fields, methods, loops, switches,
// strings, numbers, comments and embedded code, repeated with fresh names up to `lines` lines.
#include <string>

inline std::string generatedSource(int lines) {
    std::string out = "包名 基准.生成\n\n";
    // The header above is the package line and a blank line, so the count starts at 2.
    int made = 2;
    // The target is tested only between blocks, so the text ends on a complete class and can
    // overshoot by up to 34 lines: 5000 gives 143 classes and 5007 lines. A target of 2 or less
    // leaves just the header.
    for (int n = 0; made < lines; ++n) {
        std::string id = std::to_string(n);
        const std::string block = "// 第 " + id +
                                  " 个类\n"
                                  "类 组件" +
                                  id +
                                  " : 对象\n"
                                  "\t变量 计数" +
                                  id + " : 整数 = " + id +
                                  "\n"
                                  "\t变量 名称 : 文本 = \"组件 " +
                                  id +
                                  " 的名称\"\n"
                                  "\t常量 比例 : 小数 = 1.5e3\n"
                                  "\n"
                                  "\t方法 计算(甲 : 整数, 乙 : 整数) : 整数\n"
                                  "\t\t变量 和 = 0\n"
                                  "\t\t循环(i, 0, 甲 + 乙)\n"
                                  "\t\t\t如果 i % 3 == 0 且 i != 乙 则\n"
                                  "\t\t\t\t和 = 和 + i * 0x1F - 017\n"
                                  "\t\t\t否则\n"
                                  "\t\t\t\t和 = 和 - 1\n"
                                  "\t\t\t结束 如果\n"
                                  "\t\t结束 循环\n"
                                  "\t\t返回 和\n"
                                  "\t结束 方法\n"
                                  "\n"
                                  "\t/* 根据档次给出评语 */\n"
                                  "\t方法 评语(档次 : 整数) : 文本\n"
                                  "\t\t假如 档次\n"
                                  "\t\t\t是 1, 2\n"
                                  "\t\t\t\t返回 \"好\"\n"
                                  "\t\t\t否则\n"
                                  "\t\t\t\t返回 名称 + '字'.到文本()\n"
                                  "\t\t结束 假如\n"
                                  "\t结束 方法\n"
                                  "\n"
                                  "\t方法 输出()\n"
                                  "\t\t@code\n"
                                  "\t\tSystem.out.println(#名称);\n"
                                  "\t\t@end\n"
                                  "\t结束 方法\n"
                                  "结束 类\n"
                                  "\n";
        out += block;
        // Must equal the number of newlines in the block; adding or removing a template line
        // without changing this makes the output length drift from the target.
        made += 35;
    }
    return out;
}
