// The class the project-sized benchmarks generate their projects from: about fifty lines with fields, a
// property, loops, conditions, a switch, calls and generics, named as given.
export function classText(name) {
  return `类 ${name}
	变量 名称 : 文本 = "账户"
	变量 余额 : 小数 = 0.0
	变量 次数 : 整数 = 0
	变量 记录 : 列表<文本> = 创建 列表<文本>()

	方法 存入(金额 : 小数) : 逻辑型
		如果 金额 <= 0.0 则
			返回 假
		结束 如果
		余额 = 余额 + 金额
		次数 = 次数 + 1
		记录.添加("存入" + 金额.到文本())
		返回 真
	结束 方法

	方法 累计(上限 : 整数) : 整数
		变量 和 = 0
		循环(i, 1, 上限)
			如果 i % 2 == 0 则
				和 = 和 + i * 2
			否则
				和 = 和 - 1
			结束 如果
		结束 循环
		返回 和
	结束 方法

	方法 汇总(其他 : ${name}) : 文本
		变量 文字 = 名称 + "：" + 余额.到文本()
		循环(记录 -> 一条)
			文字 = 文字 + 一条
		结束 循环
		如果 其他 != 空 且 其他.余额 > 余额 则
			文字 = 文字 + 其他.名称
		结束 如果
		返回 文字
	结束 方法

	方法 比较(甲 : 整数, 乙 : 长整数) : 长整数
		变量 丙 = 甲 + 乙
		变量 数组 : 整数[] = {1, 2, 3, 甲}
		假如 甲
			是 1, 2
				返回 丙
			是 3
				返回 数组.长度 + 乙
			否则
				返回 数组[0] * 乙
		结束 假如
	结束 方法
结束 类
`;
}

// A generated project of about `targetLines` lines: files "基准/模块N.vx" of up to twenty classes each.
// Answers the files ("path" → text) and their line count.
export function accountProject(targetLines) {
  const files = {};
  let lines = 0;
  for (let file = 0; lines < targetLines; ++file) {
    let text = `包名 基准.模块${file}\n\n`;
    for (let k = 0; k < 20 && lines + text.split('\n').length < targetLines + 50; ++k)
      text += classText(`账户${file}_${k}`) + '\n';
    files[`基准/模块${file}.vx`] = text;
    lines += text.split('\n').length - 1;
  }
  return { files, lines };
}
