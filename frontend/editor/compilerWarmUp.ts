// The first call of each module function runs code the engine has only just compiled, unoptimised; a first
// project of any size pays for that in every phase. A small program compiled once beside the page's standard
// library, on a context and service of its own, moves that cost to a moment when nothing waits for the module
// (the splash's last steps and the welcome page), and leaves nothing behind in the copy's own project.
import { buildOptions, stdlibFallbackFiles, STDLIB_FS_DIR, type LibvoxcModule, type ModuleEnv } from './compilerCopy';
import { DEFAULT_PROJECT_CONFIG } from './projectConfig';
import { diagnosticRecords, highlightRecords, toFileUri } from './compilerRecords';

export const WARM_UP_PATH = '热身/热身.vx';
// Fields, a property's initial values, loops, conditions, a switch, calls and generics: the constructs that
// take most of the module's code paths through parsing, entering and attribution.
export const WARM_UP_PROGRAM = `包名 热身

类 热身
	变量 名称 : 文本 = "热身"
	变量 次数 : 整数 = 0
	变量 记录 : 列表<文本> = 创建 列表<文本>()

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

	方法 汇总(其他 : 热身) : 文本
		变量 文字 = 名称 + "：" + 次数.到文本()
		循环(记录 -> 一条)
			文字 = 文字 + 一条
		结束 循环
		如果 其他 != 空 且 其他.次数 > 次数 则
			文字 = 文字 + 其他.名称
		结束 如果
		返回 文字
	结束 方法

	方法 比较(甲 : 整数, 乙 : 长整数) : 长整数
		变量 数组 : 整数[] = {1, 2, 3, 甲}
		假如 甲
			是 1, 2
				返回 甲 + 乙
			否则
				返回 数组[0] * 乙
		结束 假如
	结束 方法
结束 类
`;

// Compiles the program with the web library, lints it, edits it and lints it again. `stillWanted` is asked
// after the library's fetch: a project set up meanwhile goes first and the warm-up is dropped. Answers
// whether it ran; a module that throws counts as not run.
export async function warmUpModule(M: LibvoxcModule, env: ModuleEnv, stillWanted: () => boolean): Promise<boolean> {
  const names = stdlibFallbackFiles('web');
  const fetched = await Promise.all(names.map((name) => env.fetchAsset(`${STDLIB_FS_DIR}/web/${name}`)));
  if (!stillWanted()) return false;
  const made: Array<{ delete(): void }> = [];
  const keep = <T extends { delete(): void }>(handle: T): T => (made.push(handle), handle);
  try {
    const options = keep(buildOptions(M, DEFAULT_PROJECT_CONFIG));
    const service = keep(new M.IDEService(keep(new M.Context(options))));
    const list = keep(new M.SourceList());
    const add = (path: string, text: string) => {
      const source = M.defineSource(toFileUri(path), text);
      list.add(source);
      source.delete();
    };
    fetched.forEach((answer, i) => answer.ok && add(`基本库/${names[i]}`, answer.text));
    add(WARM_UP_PATH, WARM_UP_PROGRAM);
    service.compileSources(list);
    diagnosticRecords(service.lintAll(), true);
    const uri = keep(M.Uri.fromString(toFileUri(WARM_UP_PATH)));
    service.didChangeSource(uri, WARM_UP_PROGRAM.replace('次数 : 整数 = 0', '次数 : 整数 = 1'));
    diagnosticRecords(service.lintFile(uri), true);
    highlightRecords(service.highlight(uri));
    return true;
  } catch {
    return false;
  } finally {
    for (const handle of made.reverse()) handle.delete();
  }
}
