// 岚枢 in the editor end to end, written once on the flow driver and run in Chromium (editor-language.e2e.mjs)
// and in the product window (window-language.e2e.mjs): the real native side, the real worker and both modules,
// and a fixture project with the repository's standard library. The tests run in order on one page: the
// engine's colours, the pointer on the text (a click, a double-click and a drag), completion, hover, go to
// definition (F12, Ctrl+click), smart enter, rename (F2 and the page's menu), formatting, and the colours again
// in the light theme.
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { control, testId } from './driver.mjs';
import {
  EDITOR,
  editorMenu,
  focusEditor,
  goTo as goToIn,
  hoverText,
  leaveSettings,
  openFromTree,
  openSettings,
  shownFile,
  shownText,
  tab,
} from './editorSteps.mjs';

const LIBRARY = join(import.meta.dirname, '..', '..', 'fixtures', '基本库');
const FILLER = Array.from({ length: 60 }, (_, i) => `\t// 第 ${i + 1} 行`).join('\n');
const TAIL = Array.from({ length: 30 }, (_, i) => `\t// 尾 ${i + 1}`).join('\n');
// Lines (1-based): 2 the class comment, 4 the switch, 5 a standard-library type, 7 a call, 9 an empty line in a
// method body, 71 the called method, 72–74 a local and its uses; the tail lets line 71 scroll to the middle.
const MAIN = `包名 演示
// 类说明 <img src=x onerror="window.__pwned=1"> 完
类 主程序
	变量 标志 : 逻辑型 = 真
	变量 名字 : 文本 = "甲"
	方法 开始()
		变量 结果 = 计算(3)
		标志 = 假
\t\t
	结束 方法
${FILLER}
	方法 计算(次数 : 整数) : 整数
		变量 总和 : 整数 = 0
		总和 = 总和 + 次数
		返回 总和
	结束 方法
${TAIL}
结束 类
`;
const TIDY = `包名 演示
类 乱
	方法 试(甲 : 整数) : 整数
		如果 甲 > 1 则
			返回 甲
		结束 如果
		返回 0
	结束 方法
结束 类
`;
const MESSY = TIDY.replace(/^\t+/gm, '');
// Line 2 a comment to press Enter after.
const STAR = `包名 演示
// 星的说明
类 星
	变量 名称 : 文本 = "星"
	方法 亮() : 文本
		返回 "😀𠀀" + 名称
	结束 方法
结束 类
`;
// A method declared in one file and called in another.
const HELPER = `包名 演示
类 助手
	// 帮一下的说明
	方法 帮忙() : 整数
		返回 1
	结束 方法
结束 类
`;
const CALLER = `包名 演示
类 用户
	变量 帮手 : 助手
	方法 用() : 整数
		返回 帮手.帮忙()
	结束 方法
结束 类
`;
// Line 6: a name after characters of two UTF-16 units each.
const MOON = STAR.replace('// 星的说明', '// 月的说明').replaceAll('星', '月');
// The editor draws each tab as two blanks.
const drawn = (text) => text.replace(/\t/g, '  ');

// Registers the suite; `start` is lib/ide.mjs's chromiumIde or windowIde. `shot(d, name)`, when given, keeps a
// picture of the hover and of a selection. Answers a getter of the running IDE.
export function languageTests(start, { shot = async () => {} } = {}) {
  let scratch;
  let ide;
  let d;

  const goTo = (line, column, source = MAIN) => goToIn(d, source, line, column);
  const until = (check, what, timeout) => d.check(check, what, { timeout });
  const cursorText = async () => {
    const c = await d.cursor();
    return c && `行 ${c.line}, 列 ${c.column}`;
  };

  // The computed colour and weight of the first drawn piece of text that carries a highlight class and is
  // exactly `text` (with `within`, contains it). Found and measured in one evaluation: the editor redraws lines
  // at any time, and a span it has dropped has no computed style.
  const drawnStyle = (text, { within = false } = {}) =>
    d.run(
      (wanted, within) =>
        [...document.querySelectorAll('[data-testid="code-editor"] .view-line span span')]
          .filter((s) => {
            const shown = s.textContent.replace(/\u00a0/g, ' ');
            return (within ? shown.includes(wanted) : shown === wanted) && /\bwhl-\d+/.test(s.className);
          })
          .map((s) => {
            const style = getComputedStyle(s);
            return { color: style.color, bold: Number(style.fontWeight) >= 700 };
          })[0] ?? null,
      text,
      within,
    );
  const colourAround = async (text) => (await drawnStyle(text, { within: true }))?.color ?? null;

  const suggestions = () =>
    d.run(() =>
      [...document.querySelectorAll('.suggest-widget .monaco-list-row .label-name')].map((r) => r.textContent),
    );

  // Rests the pointer on `target` until its hover shows, then moves it off and waits for the hover to go.
  async function answeredAfter(target) {
    await d.hover(target);
    await until(async () => (await hoverText(d)) !== '', `a hover at ${JSON.stringify(target)}`);
    await pointerAway();
  }
  async function pointerAway() {
    await d.hover(testId('status-bar'));
    await until(async () => (await hoverText(d)) === '', 'the hover closed');
  }

  // The drawn text of one model line.
  const line = async (n) => (await shownText(d)).split('\n')[n - 1];

  before(async () => {
    scratch = mkdtempSync(join(tmpdir(), 'vexorin-language-e2e-'));
    const project = join(scratch, '语言项目');
    mkdirSync(join(project, 'src'), { recursive: true });
    cpSync(LIBRARY, join(project, '基本库'), { recursive: true });
    writeFileSync(join(project, 'src', '主程序.vx'), MAIN);
    writeFileSync(join(project, 'src', '乱.vx'), MESSY);
    writeFileSync(join(project, 'src', '星.vx'), STAR);
    writeFileSync(join(project, 'src', '月.vx'), MOON);
    writeFileSync(join(project, 'src', '助手.vx'), HELPER);
    writeFileSync(join(project, 'src', '用户.vx'), CALLER);
    ide = await start({ project, layout: { editorSettings: { autoSave: false } } });
    d = ide.d;
    await openFromTree(d, 'src/主程序.vx');
  });

  after(async () => {
    await ide?.stop();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });

  test('keywords, strings and comments carry the description’s colours', async () => {
    // Lines are drawn and coloured in batches: wait until every piece asked about is drawn with its class.
    const pieces = ['类', '"甲"', '// 第 1 行'];
    await until(
      async () => (await Promise.all(pieces.map((piece) => drawnStyle(piece)))).every((s) => s !== null),
      'coloured text',
    );
    assert.deepEqual(await drawnStyle('类'), { color: 'rgb(86, 156, 214)', bold: true });
    assert.deepEqual(await drawnStyle('"甲"'), { color: 'rgb(189, 99, 197)', bold: false });
    assert.deepEqual(await drawnStyle('// 第 1 行'), { color: 'rgb(96, 174, 111)', bold: false });
    assert.ok((await d.logs()).some((l) => l.startsWith('[HighlightEngine] 初始化完成')));
  });

  test('an edit repaints the lines it changes: a comment opened above colours the lines below, and closes again', async () => {
    const COMMENT = 'rgb(96, 174, 111)';
    await goTo(5, 1);
    await d.type('/*');
    await until(async () => (await colourAround('标志 = 假')) === COMMENT, 'line 8 inside the opened comment');
    assert.deepEqual(await drawnStyle('类'), { color: 'rgb(86, 156, 214)', bold: true });
    await d.press('Backspace');
    await d.press('Backspace');
    await until(async () => (await colourAround('标志 = 假')) !== COMMENT, 'line 8 out of the comment again');
    assert.deepEqual(await drawnStyle('"甲"'), { color: 'rgb(189, 99, 197)', bold: false });
    assert.ok(!(await shownText(d)).includes('/*'), 'the text is as before');
  });

  test('a click mid-word puts the cursor there and keeps the keyboard: a typed letter lands in the word', async () => {
    // Line 7 is "\t\t变量 结果 = 计算(3)": 计 is character 11, 算 character 12.
    await d.click({ line: 7, word: '计算', char: 1 });
    await d.cursorAt({ line: 7, column: 12 }, 'the cursor between 计 and 算');
    await d.type('x');
    await until(async () => (await line(7)) === drawn('\t\t变量 结果 = 计x算(3)'), 'the letter typed into the word');
    await d.press('Backspace');
    await until(async () => (await line(7)) === drawn('\t\t变量 结果 = 计算(3)'), 'the letter gone again');
  });

  test('a double-click selects the word under the pointer', async () => {
    await d.doubleClick({ line: 7, word: '结果' });
    await d.cursorAt({ line: 7, column: 8, selected: 2 }, 'the word selected');
  });

  test('a drag selects the range between press and release; a click ends the selection', async () => {
    // From before 变 to before 计: "变量 结果 = " is 8 characters.
    await d.drag({ line: 7, word: '变量', char: 0 }, { line: 7, word: '计算', char: 0 });
    await d.cursorAt({ line: 7, column: 11, selected: 8 }, 'the dragged range selected');
    await shot(d, 'selection');
    await d.click({ line: 8, word: '假', char: 0 });
    await d.cursorAt({ line: 8, column: 8 }, 'the selection gone with a click');
  });

  test('completion: "bl" in a method body offers 变量 by pinyin, "@" offers annotations', async () => {
    await goTo(9, 3);
    await d.type('bl');
    await until(async () => (await suggestions()).includes('变量'), 'the suggestion 变量');
    await d.press('Escape');
    await d.press('Control+z');
    // An annotation stands before what it annotates: on a line of its own above a statement.
    await goTo(8, 3);
    await d.press('Enter');
    await d.press('ArrowUp');
    await d.press('End');
    await d.type('@');
    await until(async () => (await suggestions()).includes('全局类'), 'the annotation suggestions');
    await d.press('Escape');
    await d.press('Control+z');
    await d.press('Control+z');
    await until(async () => !/@|bl/.test(await shownText(d)), 'the text without what was typed');
  });

  test('hover: the pointer on a call shows the method’s signature; a class’s hover shows markup from a comment as text', async () => {
    await d.hover({ line: 7, word: '计算' });
    await until(async () => (await hoverText(d)).includes('方法 计算(次数: 整数): 整数'), 'the hover of 计算');
    await shot(d, 'hover');
    await pointerAway();
    // The keyboard's way to the same box.
    await goTo(3, 3);
    await d.press('Control+k');
    await d.press('Control+i');
    await until(async () => (await hoverText(d)).includes('类说明'), 'the class hover');
    const box = await d.run(() => {
      const hover = document.querySelector('.monaco-hover:not(.hidden)');
      return { text: hover.textContent, images: hover.querySelectorAll('img').length, ran: '__pwned' in window };
    });
    assert.match(box.text, /<img src=x onerror="window\.__pwned=1"> 完/);
    assert.deepEqual([box.images, box.ran], [0, false]);
    await d.press('Escape');
  });

  test('F12: within the file it centres the target; on a keyword nothing; on a library type it opens that file', async () => {
    await goTo(7, 11);
    await d.press('F12');
    await until(async () => (await cursorText()) === '行 71, 列 2', 'the cursor on the method');
    // The editor scrolls there smoothly: the status bar tells the cursor's line before the scroll has ended.
    const placed = () =>
      d.run(() => {
        const box = document.querySelector('[data-testid="code-editor"]').getBoundingClientRect();
        const line = document.querySelector('[data-testid="code-editor"] .cursor').getBoundingClientRect();
        return { offset: Math.abs(line.y + line.height / 2 - (box.y + box.height / 2)), height: line.height };
      });
    await d.check(
      async () => {
        const { offset, height } = await placed();
        return offset < height * 2;
      },
      'the line centred',
      { seen: placed },
    );

    // A keyword has no definition: F12 there leaves the cursor. The worker answers in order, so once a hover
    // asked after it is shown, the F12 was answered.
    await goTo(4, 2);
    await d.press('F12');
    await answeredAfter({ line: 4, word: '标志' });
    assert.equal(await cursorText(), '行 4, 列 2');

    await goTo(5, 10);
    await d.press('F12');
    await shownFile(d, '基本库/文本.vx');
    await until(async () => (await cursorText()) === '行 6, 列 1', 'the cursor at the library class');
    const before = await shownText(d);
    await d.type('x');
    await d.until(
      () => document.querySelector('.monaco-editor-overlaymessage')?.textContent.includes('此文件属于基本库，无法编辑'),
      'the read-only message',
    );
    assert.equal(await shownText(d), before, 'the library file is read-only');
    await d.click(tab('src/主程序.vx'));
    await shownFile(d, 'src/主程序.vx');
  });

  test('Ctrl+click navigates within the file and into a library file, Ctrl+Shift+click does not', async () => {
    await d.click({ line: 7, word: '计算' }, { modifiers: ['Control'] });
    await until(async () => (await cursorText()) === '行 71, 列 2', 'the jump to the method');
    await goTo(5, 1);
    await d.click({ line: 5, word: '文本' }, { modifiers: ['Control'] });
    await shownFile(d, '基本库/文本.vx');
    await until(async () => (await cursorText()) === '行 6, 列 1', 'the cursor at the library class');
    await d.click(tab('src/主程序.vx'));
    await shownFile(d, 'src/主程序.vx');
    await goTo(7, 1);
    await d.click({ line: 7, word: '计算' }, { modifiers: ['Control', 'Shift'] });
    await answeredAfter({ line: 7, word: '计算' });
    assert.match(await cursorText(), /^行 7, /);
  });

  test('Ctrl+Enter on a truth value writes the other one', async () => {
    await goTo(4, 16);
    await d.press('Control+Enter');
    await until(async () => (await shownText(d)).includes('变量 标志 : 逻辑型 = 假'), 'the flipped switch');
  });

  test('rename: F2 on a local changes every use in the file; from the page’s menu its box takes the typed name, the text only the rename', async () => {
    await goTo(73, 3);
    await d.press('F2');
    await d.until(() => document.activeElement?.matches('.rename-input'), 'the rename box with the keyboard');
    await d.press('Control+a');
    await d.type('合计');
    await d.press('Enter');
    await until(async () => {
      const text = await shownText(d);
      return text.includes('变量 合计 : 整数 = 0') && text.includes('合计 = 合计 + 次数') && text.includes('返回 合计');
    }, 'the renamed local');
    assert.ok(!(await shownText(d)).includes('总和'));

    const before = await shownText(d);
    await editorMenu.open(d, { line: 71, word: '次数' });
    await d.click(editorMenu.item('重命名符号'));
    await d.until(() => document.activeElement?.matches('.rename-input'), 'the rename box with the keyboard');
    await d.press('Control+a');
    await d.type('回数');
    await d.press('Enter');
    const renamed = before.replace('(次数 :', '(回数 :').replace('+ 次数', '+ 回数');
    await until(async () => (await shownText(d)) === renamed, 'the parameter renamed and nothing else changed');
  });

  test('format re-indents a badly indented file', async () => {
    await openFromTree(d, 'src/乱.vx');
    await until(async () => (await shownText(d)).startsWith('包名 演示'), 'the messy file');
    await editorMenu.open(d);
    await d.click(editorMenu.item('格式化文档'));
    await until(async () => (await shownText(d)) === drawn(TIDY), 'the tidy text');
  });

  // The colour and weight of each highlighted piece of the drawn line that reads `text`, in order.
  const lineStyles = (text) =>
    d.run((wanted) => {
      const line = [...document.querySelectorAll('[data-testid="code-editor"] .view-line')].find(
        (l) => l.textContent.replace(/\u00a0/g, ' ') === wanted,
      );
      return line
        ? [...line.querySelectorAll('span span')]
            .filter((s) => s.textContent.trim() !== '')
            .map((s) => {
              const style = getComputedStyle(s);
              const bold = Number(style.fontWeight) >= 700 ? ' bold' : '';
              return `${s.textContent.replace(/\u00a0/g, ' ')} ${style.color}${bold}`;
            })
        : null;
    }, text);

  test('a line typed after Enter at the end of a comment takes its own colours, also after saving', async () => {
    await openFromTree(d, 'src/星.vx');
    await until(async () => (await drawnStyle('// 星的说明')) !== null, 'the coloured comment');
    await goTo(2, 8, STAR);
    await d.press('Enter');
    // One character at a time: the window's key tool drops a character typed hard on another now and then.
    for (const ch of '类 甲') await d.type(ch);
    await d.press('Escape');
    const own = ['类 rgb(86, 156, 214) bold', '甲 rgb(78, 201, 176)'];
    let seen = null;
    await until(
      async () => JSON.stringify((seen = await lineStyles('类 甲'))) === JSON.stringify(own),
      'the new line’s colours',
    ).catch(async (e) => {
      throw new Error(`${e.message}: ${JSON.stringify(seen)} in ${JSON.stringify(await line(3))}`);
    });
    assert.deepEqual(await lineStyles('// 星的说明'), ['// 星的说明 rgb(96, 174, 111)']);
    const starFile = join(scratch, '语言项目', 'src', '星.vx');
    await d.press('Control+s');
    await until(() => readFileSync(starFile, 'utf8').includes('类 甲'), 'the saved file');
    await until(
      async () => JSON.stringify(await lineStyles('类 甲')) === JSON.stringify(own),
      'the colours after saving',
    );
    // Back to the text the next test starts from (undo stops at the text the file opened with).
    for (let i = 0; i < 8 && (await shownText(d)) !== drawn(STAR); i++) await d.press('Control+z');
    await until(async () => (await shownText(d)) === drawn(STAR), 'the typed line undone');
    await d.press('Control+s');
    await until(() => readFileSync(starFile, 'utf8') === STAR, 'the first text saved again');
  });

  test('after characters outside the first plane, hover, definition, rename and completion hit the name', async () => {
    await openFromTree(d, 'src/月.vx');
    // The keyboard's hover, at the cursor placed in the name.
    await d.click({ line: 6, word: '名称', char: 1 });
    await d.press('Control+k');
    await d.press('Control+i');
    let seen = '';
    await until(async () => (seen = await hoverText(d)).includes('类型: 文本'), 'the hover of the field 名称').catch(
      async (e) => {
        throw new Error(`${e.message}: ${JSON.stringify(seen)}`);
      },
    );
    assert.match(await hoverText(d), /名称: 名称/);
    await d.press('Escape');
    await d.click({ line: 6, word: '名称', char: 1 });
    await d.press('F12');
    await until(async () => (await cursorText()) === '行 4, 列 2', 'the cursor on the field');
    // The window's pointer can land after a key sent at once (a late click would close the rename box again),
    // or on a line the jump's scroll has just moved: click until the cursor is back in the name.
    for (let attempt = 1; ; attempt++) {
      await d.click({ line: 6, word: '名称', char: 1 });
      try {
        await until(async () => (await cursorText()).startsWith('行 6,'), 'the cursor back in the name', 5000);
        break;
      } catch (e) {
        if (attempt === 3) throw e;
      }
    }
    await d.press('F2');
    await d.until(() => document.activeElement?.matches('.rename-input'), 'the rename box with the keyboard');
    await d.press('Control+a');
    for (const ch of '称号') await d.type(ch);
    await d.press('Enter');
    const renamed = MOON.replaceAll('名称', '称号');
    await until(async () => (await shownText(d)) === drawn(renamed), 'the field renamed at both places');
    // A typed "." lists the members at once, before any letter.
    await d.click({ line: 6, word: '称号', char: 1 });
    await d.press('End');
    await d.type('.');
    // The list is sorted by label and drawn only as far as it shows: any member of 文本 will do.
    const members = ['长度', '取字符', '取子文本', '查找', '包含', '开头是', '结尾是', '替换', '分割', '到大写'];
    let listed = [];
    await until(
      async () => (listed = await suggestions()).some((label) => members.includes(label)),
      'the members of 文本 after the dot',
    ).catch((e) => {
      throw new Error(`${e.message}: ${JSON.stringify(listed)}`);
    });
    await d.press('Escape');
    await d.press('Backspace');
    await until(async () => (await shownText(d)) === drawn(renamed), 'the dot gone again');
    // The status bar follows the editor shown: another file starts at its own first line.
    await openFromTree(d, 'src/乱.vx');
    await shownFile(d, 'src/乱.vx');
    await d.cursorAt({ line: 1, column: 1 }, 'the status bar at the shown file’s cursor');
  });

  test('a method’s hover carries its comment; renaming it from another file renames it there too, on disk', async () => {
    await openFromTree(d, 'src/用户.vx');
    await d.click({ line: 5, word: '帮忙', char: 1 });
    await d.press('Control+k');
    await d.press('Control+i');
    await until(async () => (await hoverText(d)).includes('备注: 帮一下的说明'), 'the method’s comment in its hover');
    assert.match(await hoverText(d), /方法 帮忙\(\): 整数/);
    await d.press('Escape');
    await d.press('F2');
    await d.until(() => document.activeElement?.matches('.rename-input'), 'the rename box with the keyboard');
    await d.press('Control+a');
    for (const ch of '协助') await d.type(ch);
    await d.press('Enter');
    await until(async () => (await shownText(d)) === drawn(CALLER.replace('帮忙', '协助')), 'the call renamed');
    const helper = join(scratch, '语言项目', 'src', '助手.vx');
    await until(
      () => readFileSync(helper, 'utf8') === HELPER.replace('帮忙', '协助'),
      'the declaration renamed on disk',
    );
    await openFromTree(d, 'src/乱.vx');
    await shownFile(d, 'src/乱.vx');
  });

  test('in the light theme the same text takes the light colours', async () => {
    await openSettings(d, 'appearance');
    await d.click(testId('theme-mode'));
    await d.click({ css: '[role="option"]', text: '浅色', exact: true });
    await d.waitGone('.MuiPopover-root [role="listbox"]', 'the theme list closed');
    await leaveSettings(d);
    await shownFile(d, 'src/乱.vx');
    await until(async () => (await drawnStyle('类'))?.color === 'rgb(0, 0, 255)', 'the light keyword colour');
    assert.deepEqual(await drawnStyle('如果'), { color: 'rgb(0, 0, 255)', bold: true });
    await d.click(tab('src/主程序.vx'));
    await shownFile(d, 'src/主程序.vx');
    await until(async () => (await drawnStyle('"甲"'))?.color === 'rgb(163, 21, 21)', 'the light string colour');
    assert.deepEqual(await drawnStyle('// 第 1 行'), { color: 'rgb(0, 128, 0)', bold: false });
  });

  return () => ({ d, ...ide });
}
