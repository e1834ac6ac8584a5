// Takes the screenshots in this folder from the built page (build/dist): the welcome page, the empty workbench,
// the Git panel with changes and a 岚枢 file open in the editor, in the dark and the light theme, the settings
// page's appearance section and theme editor, the history view (its list dark, a commit's patch light), and the
// assistant's chat panel with a conversation (against the test chat service) and its two settings pages (the
// agent page also with its advanced block open). Run: node tests/screens/take.mjs
import { join } from 'node:path';
import { startChatService } from '../lib/chatService.mjs';
import { DIST, launchBrowser, waitForStart } from '../e2e/lib/browser.mjs';
import { startFakeHost } from '../e2e/lib/fakeHost.mjs';
import { openWorkbench } from '../e2e/lib/workbench.mjs';

const here = import.meta.dirname;

async function settingsScreens(page) {
  await page.getByTestId('title-bar').getByRole('button', { name: '设置' }).click();
  await page.getByTestId('settings-page').waitFor();
  await page.waitForTimeout(400);
  await page.screenshot({ path: join(here, 'settings-appearance.png') });
  await page.getByTestId('settings-nav-themeEditor').click();
  await page.getByRole('button', { name: '基于浅色创建' }).click();
  await page.getByLabel('主题名称').fill('晨光');
  await page.getByLabel('主色调文本').fill('#e65100');
  await page.mouse.move(0, 0);
  await page.waitForTimeout(300);
  await page.screenshot({ path: join(here, 'settings-theme-editor.png') });
  await page.getByRole('button', { name: '返回' }).click();
}

const host = await startFakeHost({ dist: DIST });
try {
  for (const theme of ['dark', 'light']) {
    const b = await launchBrowser({ width: 1280, height: 800 });
    try {
      const { page } = b;
      await page.goto(host.origin + '/');
      await page.evaluate(
        (t) => localStorage.setItem('vexorin-layout', JSON.stringify({ state: { themeMode: t }, version: 0 })),
        theme,
      );
      await page.reload();
      await waitForStart(page);
      await page.screenshot({ path: join(here, `welcome-${theme}.png`) });
      // Settings' back button leads to the workbench, here with no project open.
      await page.getByRole('button', { name: '设置' }).click();
      await page.getByRole('button', { name: '返回' }).click();
      await page.waitForSelector('[data-testid="title-bar"]');
      await page.waitForTimeout(600);
      await page.screenshot({ path: join(here, `workbench-${theme}.png`) });
      if (theme === 'dark') await settingsScreens(page);
    } finally {
      await b.close();
    }
  }
} finally {
  await host.close();
}

// A repository with staged and unstaged changes, two branches, a remote and a short log.
const change = (path, status, staged, additions, deletions) => ({
  path,
  status,
  staged,
  old_path: null,
  additions,
  deletions,
});
const commit = (n, message) => ({ id: String(n).repeat(40), short_id: String(n).repeat(7), message, refs: [] });
const gitHandlers = {
  git_repo_info: () => ({ is_repo: true, branch: 'main', ahead: 2, behind: 0, root: '/home/u/demo' }),
  git_status: () => [
    change('src/界面/主页.vx', 'modified', true, 12, 3),
    change('src/工具.vx', 'added', true, 40, 0),
    change('src/main.vx', 'modified', false, 3, 1),
    change('docs/旧说明.md', 'deleted', false, 0, 18),
    change('README.md', 'modified', false, 1, 1),
    change('notes.txt', 'untracked', false, 0, 0),
  ],
  git_branches: () => [
    { name: 'main', is_current: true, is_remote: false, upstream: 'origin/main' },
    { name: '功能/登录', is_current: false, is_remote: false, upstream: null },
    { name: 'origin/main', is_current: false, is_remote: true, upstream: null },
  ],
  git_list_remotes: () => [{ name: 'origin', url: 'https://example.org/demo.git' }],
  git_log: () => [commit(1, '登录页'), commit(2, '工具函数'), commit(3, '开始')],
};
// Takes `name`-dark.png and `name`-light.png of the workbench on a fake project with `handlers`, after `prepare`.
async function shootWorkbench(name, { layout, handlers }, prepare) {
  for (const theme of ['dark', 'light']) {
    const w = await openWorkbench({ layout: { themeMode: theme, ...layout }, handlers });
    try {
      await prepare(w.page, theme);
      await w.page.screenshot({ path: join(here, `${name}-${theme}.png`) });
    } finally {
      await w.close();
    }
  }
}

await shootWorkbench('git-panel', { layout: { leftActivePanel: 'git' }, handlers: gitHandlers }, async (page) => {
  await page.getByTestId('git-file-row').first().waitFor();
  await page.getByRole('textbox', { name: '提交信息' }).fill('登录页与工具函数');
  // The commit button fades into its enabled colours.
  await page.waitForTimeout(500);
});

// The history view: two topic branches merged back and a tag, in the dark theme; one commit opened with a
// file's patch, in the light theme.
const people = { 林: ['林晓', 'lin@example.org'], 王: ['王芳', 'wang@example.org'], A: ['Ada', 'ada@example.org'] };
// Each commit: message, node column, segments as "from-to/colour", labels, author.
const history = [
  ['合并分支 功能/登录', 0, '0-0/0 0-1/1', ['main', 'origin/main'], '林'],
  ['登录页的表单校验', 0, '1-1/1 0-0/0', [], '林'],
  ['登录接口与会话保持', 1, '0-0/0 1-0/1', ['功能/登录'], 'A'],
  ['发布 1.2.0', 0, '0-0/0 0-1/2', ['tag: v1.2.0'], '王'],
  ['修复长列表的滚动', 0, '1-1/2 0-0/0', [], '王'],
  ['工具函数：日期与金额格式', 1, '0-0/0 1-0/2', ['功能/工具'], 'A'],
  ['项目配置 vexorin.json', 0, '0-0/0', [], '林'],
  ['开始', 0, '', [], '林'],
].map(([message, col, lines, refs, who], i) => {
  const id = (i + 10).toString(16).repeat(20).slice(0, 40);
  return {
    id,
    short_id: id.slice(0, 7),
    message,
    author: people[who][0],
    email: people[who][1],
    timestamp: 0,
    date: `2026-03-${String(18 - i).padStart(2, '0')} ${10 + i}:0${i}`,
    parents: [],
    graph_col: col,
    graph_lines: lines
      .split(' ')
      .filter(Boolean)
      .map((l) => {
        const [from_col, to_col, color_idx] = l.split(/[-/]/).map(Number);
        return { from_col, to_col, color_idx };
      }),
    refs,
  };
});
const opened = history[4];
const historyHandlers = {
  ...gitHandlers,
  git_log: () => history,
  git_commit_detail: () => ({
    ...opened,
    files: [
      { path: 'src/界面/列表.vx', status: 'modified', old_path: null, additions: 6, deletions: 2 },
      { path: 'src/界面/滚动条.vx', status: 'added', old_path: null, additions: 24, deletions: 0 },
      { path: 'src/旧滚动.vx', status: 'deleted', old_path: null, additions: 0, deletions: 11 },
    ],
  }),
  git_commit_diff: () => [
    {
      file_path: 'src/界面/列表.vx',
      hunks: [
        {
          header: '@@ -12,7 +12,11 @@ 类 列表',
          lines: [
            [' ', 12, 12, '    方法 滚动到(行号: 整数)'],
            ['-', 13, null, '        变量 位置 = 行号 * 行高'],
            ['+', null, 13, '        如果 行号 < 0 则 返回'],
            ['+', null, 14, '        变量 位置 = 行号 * 行高'],
            ['+', null, 15, '        位置 = 最小(位置, 总高度 - 可见高度)'],
            [' ', 14, 16, '        设置滚动(位置)'],
            [' ', 15, 17, '    结束'],
            ['-', 16, null, '    // 待办：长列表'],
            ['+', null, 18, ''],
            ['+', null, 19, '    方法 可见行() : 范围'],
            ['+', null, 20, '        返回 范围(首行, 首行 + 可见行数)'],
            [' ', 17, 21, '结束'],
          ].map(([origin, old_lineno, new_lineno, text]) => ({ origin, old_lineno, new_lineno, content: text + '\n' })),
        },
      ],
    },
  ],
};
const tallHistory = {
  bottomPanel: { visible: true, width: 0, height: 420, collapsed: false },
  bottomActiveTab: 'gitlog',
};
await shootWorkbench('git-history', { layout: tallHistory, handlers: historyHandlers }, async (page, theme) => {
  await page.getByTestId('git-commit-row').first().waitFor();
  if (theme === 'light') {
    await page.getByTestId('git-commit-row').nth(4).click();
    await page.getByTestId('git-commit-file').first().click();
    await page.getByTestId('git-patch-line').first().waitFor();
  }
  await page.waitForTimeout(500);
});

// A 岚枢 file open in the editor, the cursor inside its method.
const SAMPLE = `包名 演示

// 一个简单的计数器
类 计数器
\t变量 计数 : 整数 = 0
\t变量 名称 : 文本 = "计数器"

\t方法 加一() : 整数
\t\t计数 = 计数 + 1
\t\t如果 计数 > 10 则
\t\t\t计数 = 0
\t\t结束 如果
\t\t返回 计数
\t结束 方法
结束 类
`;
await shootWorkbench('editor', { handlers: { read_file_content: () => SAMPLE } }, async (page) => {
  await page.locator('[role="treeitem"][data-id="src"] > *').first().click();
  await page.locator('[role="treeitem"][data-id="src/main.vx"] > *').first().click();
  const lines = page.locator('[data-testid="code-editor"] .view-lines');
  await lines.waitFor();
  await lines.click({ position: { x: 200, y: 180 } });
  await page.waitForTimeout(600);
});

// The assistant: a configured preset, an index, agent mode on; one answered question, then an edit that waits.
const service = await startChatService({ chunkDelayMs: 1 });
const meta = {
  project_path: '/home/u/demo',
  created_at: '2026-03-01T09:30:00+08:00',
  file_count: 42,
  snippet_count: 318,
  total_lines: 5120,
};
const snippet = (name, file) => ({
  snippet: { file_path: file, kind: 'function', name, content: `函数 ${name}()\n结束`, start_line: 3, end_line: 9 },
  score: 2,
});
const assistant = await openWorkbench({
  layout: { rightActivePanel: 'ai', rightSidebar: { visible: true, width: 400, collapsed: false } },
  handlers: {
    get_ai_api_key: ({ presetId }) => (presetId === 'custom' ? 'sk-screens' : null),
    set_ai_api_key: () => null,
    get_index_status: () => ({ exists: true, meta }),
    search_code_index: () => [snippet('计算总额', 'src/账单.vx'), snippet('打印账单', 'src/输出.vx')],
    check_agent_path: () => null,
  },
});
try {
  const { page } = assistant;
  await page.evaluate((url) => {
    const state = {
      settings: {
        activePresetId: 'custom',
        presets: [{ id: 'custom', name: '自定义', apiUrl: url, apiKey: '', model: 'demo' }],
      },
    };
    localStorage.setItem('vexorin-ai', JSON.stringify({ state, version: 0 }));
    localStorage.setItem('vexorin-agent', JSON.stringify({ state: { agentEnabled: true }, version: 0 }));
  }, service.url);
  await page.reload();
  await waitForStart(page);
  await assistant.enter();
  const panel = page.getByTestId('ai-chat-panel');
  const ask = async (text) => {
    await panel.getByRole('textbox', { name: '消息' }).fill(text);
    await panel.getByRole('textbox', { name: '消息' }).press('Enter');
  };
  service.script({
    text: [
      '`计算总额` 把账单里每一项的金额相加：\n\n',
      '```vx\n函数 计算总额(项目们)\n  变量 合计 = 0\n  循环 项目 在 项目们\n    合计 = 合计 + 项目.金额\n  结束\n  返回 合计\n结束\n```\n\n',
      '- 空账单得到 **0**\n- 金额为负的项目会被减去',
    ],
  });
  await ask('计算总额是怎么算的？');
  await panel.getByText('金额为负的项目会被减去').waitFor();
  await panel.getByTestId('context-summary').getByRole('button').click();
  service.script({
    toolCalls: [{ name: 'edit_file', arguments: { path: 'src/账单.vx', search: '合计 = 0', replace: '合计 = 0.0' } }],
  });
  await ask('把合计改成小数');
  await panel.locator('[data-testid="tool-call-card"][data-state="waiting"]').waitFor();
  await page.mouse.move(0, 0);
  await page.waitForTimeout(400);
  await page.screenshot({ path: join(here, 'assistant-chat-panel.png') });
  await panel.getByRole('button', { name: '停止' }).click();

  await page.getByTestId('title-bar').getByRole('button', { name: '设置' }).click();
  await page.getByTestId('settings-nav-ai').click();
  await page.getByTestId('index-status').waitFor();
  await page.waitForTimeout(400);
  await page.screenshot({ path: join(here, 'settings-assistant.png') });
  await page.getByTestId('settings-nav-agent').click();
  await page.getByTestId('path-rules-toggle').click();
  await page.getByTestId('settings-section-agent').evaluate((el) => (el.scrollTop = 0));
  await page.mouse.move(0, 0);
  await page.waitForTimeout(300);
  await page.screenshot({ path: join(here, 'settings-agent.png') });
  // The limits, the blocked extensions and the switch for leaving the project folder.
  await page.getByTestId('path-rules-toggle').click();
  await page.getByTestId('advanced-toggle').click();
  await page.getByTestId('settings-section-agent').evaluate((el) => (el.scrollTop = el.scrollHeight));
  await page.mouse.move(0, 0);
  await page.waitForTimeout(300);
  await page.screenshot({ path: join(here, 'settings-agent-advanced.png') });
} finally {
  await assistant.close();
  await service.close();
}
