import { act } from 'react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { CommitDetail, CommitInfo, FileDiff } from './records';
import { commit } from './testRecords';
import { $, $$, flush, mount } from './testView';

const host = await vi.hoisted(async () => (await import('../base/testdata/fakeHost')).fakeHost());
vi.mock('../base/host', () => host.module);

const { useGitStore } = await import('./gitStore');
const { useProjectStore } = await import('../project/projectStore');
const { GitHistoryPanel, commitMenuItems, nearEnd } = await import('./GitHistoryPanel');

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const initialGit = useGitStore.getState();
let view: Awaited<ReturnType<typeof mount>>;
const text = () => view.box.textContent ?? '';
const button = (name: string) => $(`button[aria-label="${name}"]`) as HTMLButtonElement;
const rows = () => $$('[data-testid="git-commit-row"]');
const click = async (el: Element) => {
  await act(async () => (el as HTMLElement).click());
  await flush();
};
const type = async (input: HTMLInputElement, value: string) => {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  await act(async () => {
    setter.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
};

// A merge with a tag and two branch labels above a two-commit base; the feature's lane is the widest.
const LOG: CommitInfo[] = [
  commit(
    '合并功能',
    0,
    [
      [0, 0, 0],
      [0, 1, 1],
    ],
    { refs: ['main', 'origin/main'] },
  ),
  commit(
    '功能一',
    1,
    [
      [0, 0, 0],
      [1, 0, 1],
    ],
    { author: 'Ada', refs: ['tag: v1.0'] },
  ),
  commit('修复', 0, [[0, 0, 0]]),
  commit('开始', 0, []),
];
const DETAIL: CommitDetail = {
  id: LOG[2].id,
  short_id: LOG[2].short_id,
  message: '修复',
  author: '测试者',
  email: 'tester@example.org',
  date: '2024-01-01 08:00',
  files: [
    { path: 'src/a.vx', status: 'modified', old_path: null, additions: 3, deletions: 1 },
    { path: 'b.vx', status: 'added', old_path: null, additions: 2, deletions: 0 },
  ],
};
const PATCH: FileDiff[] = [
  {
    file_path: 'src/a.vx',
    hunks: [
      {
        header: '@@ -1,2 +1,4 @@',
        lines: [
          { origin: ' ', content: '启动\n', old_lineno: 1, new_lineno: 1 },
          { origin: '-', content: '旧\n', old_lineno: 2, new_lineno: null },
          { origin: '+', content: '  新\n', old_lineno: null, new_lineno: 2 },
        ],
      },
    ],
  },
];

async function show() {
  view = await mount(<GitHistoryPanel />);
}

beforeEach(() => {
  // jsdom draws nothing: the lanes' canvases are sized and left blank (commitRowPainter.test.ts checks the drawing).
  HTMLCanvasElement.prototype.getContext = (() => null) as never;
  host.reset();
  host.handlers = {
    git_repo_info: () => ({ is_repo: true, branch: 'main', ahead: 0, behind: 0, root: '/p' }),
    git_log: () => LOG,
    git_commit_detail: () => DETAIL,
    git_commit_diff: () => PATCH,
    git_status: () => [],
    git_branches: () => [],
    git_list_remotes: () => [],
    git_revert_commit: () => 'abcdef1',
    git_reset_to_commit: () => null,
  };
  useGitStore.setState(initialGit, true);
  useGitStore.setState({ repoInfo: { is_repo: true, branch: 'main', ahead: 0, behind: 0, root: '/p' } });
  useProjectStore.setState({
    currentProjectPath: '/p',
    reloadOpenFiles: async () => {},
    refreshFileTree: async () => {},
  });
});
afterEach(() => {
  view.close();
  document.body.innerHTML = '';
});

describe('the faces of the view', () => {
  test.each<[string, string | null, boolean]>([
    ['no project', null, true],
    ['a folder that is no repository', '/p', false],
  ])('%s shows only "无 Git 仓库"', async (_name, path, isRepo) => {
    useProjectStore.setState({ currentProjectPath: path });
    useGitStore.setState({ repoInfo: { is_repo: isRepo, branch: null, ahead: 0, behind: 0, root: null } });
    await show();
    expect(text()).toBe('无 Git 仓库');
  });

  test('opened before anything read the repository, it asks for the summary itself', async () => {
    useGitStore.setState({ repoInfo: null });
    await show();
    expect(host.cmds()).toEqual(['git_repo_info', 'git_log']);
    expect(host.argsOf('git_log')).toEqual([{ path: '/p', limit: 50 }]);
    expect(rows()).toHaveLength(4);
  });
});

describe('the list', () => {
  test('rows carry the id, labels, message, author and date; the count is in the header', async () => {
    await show();
    expect($('[data-testid="git-log-count"]')!.textContent).toBe('(4)');
    const [merge, feature] = rows();
    expect(merge.textContent).toBe(`${LOG[0].short_id}mainorigin/main合并功能测测试者2024-01-01 08:00`);
    // A tag's chip drops its "tag: ".
    expect([...feature.querySelectorAll('[data-testid="git-ref-chip"]')].map((c) => c.textContent)).toEqual(['v1.0']);
    expect(feature.textContent).toContain('AAda');
  });

  test('every graph is as wide as the widest lane of the whole log, also when a filter hides it', async () => {
    await show();
    // Each row's room for its lanes, and the lanes' canvas over them.
    const widths = () => [...$$('.vx-commit-graph'), ...$$('[data-testid="git-graph"]')].map((g) => g.style.width);
    expect(widths()).toEqual(['28px', '28px', '28px', '28px', '28px']);
    await click(button('搜索提交'));
    await type($('input[placeholder="搜索提交信息、作者、ID、分支..."]') as HTMLInputElement, '修复');
    expect(widths()).toEqual(['28px', '28px']);
    expect($('[data-testid="git-log-count"]')!.textContent).toBe('(1)');
  });

  test('search: a filter of spaces shows all, no match says so, closing clears the text', async () => {
    await show();
    expect($('input[placeholder^="搜索提交"]')!.closest('.MuiCollapse-hidden')).not.toBeNull();
    await click(button('搜索提交'));
    const input = $('input[placeholder^="搜索提交"]') as HTMLInputElement;
    expect(document.activeElement).toBe(input);
    await type(input, '   ');
    expect(rows()).toHaveLength(4);
    await type(input, 'tag: v1');
    expect(rows().map((r) => r.dataset.id)).toEqual([LOG[1].id]);
    await type(input, '没有这个');
    expect(text()).toContain('没有匹配的提交');
    await click(button('搜索提交'));
    await click(button('搜索提交'));
    expect(($('input[placeholder^="搜索提交"]') as HTMLInputElement).value).toBe('');
    expect(rows()).toHaveLength(4);
  });

  test('an empty log says so; refresh reads the log again and waits while the store is busy', async () => {
    host.handlers.git_log = () => [];
    await show();
    expect(text()).toContain('暂无提交记录');
    await click(button('刷新'));
    expect(host.argsOf('git_log')).toHaveLength(2);
    act(() => useGitStore.setState({ loading: true }));
    expect(button('刷新').disabled).toBe(true);
    expect(text()).not.toContain('暂无提交记录');
  });

  // A page of fifty is drawn whole; longer lists draw the rows near the view (a box without layout shows none, so
  // only the sixteen rows drawn ahead of it).
  test.each<[number, number]>([
    [50, 50],
    [51, 16],
    [600, 16],
  ])('%i commits draw %i rows', async (n, drawn) => {
    host.handlers.git_log = () => Array.from({ length: n }, (_, i) => commit(`c${i}-`, 0, [[0, 0, 0]]));
    await show();
    expect(rows()).toHaveLength(drawn);
    expect($('[data-testid="git-log-count"]')!.textContent).toBe(`(${n})`);
  });

  test('a search typed far down a long list draws the rows it keeps', async () => {
    host.handlers.git_log = () =>
      Array.from({ length: 600 }, (_, i) => commit(`c${i}-`, 0, [[0, 0, 0]], { message: i % 10 ? '提交' : '里程碑' }));
    await show();
    const list = $('[data-testid="git-log-list"]')!;
    Object.defineProperty(list, 'clientHeight', { value: 400, configurable: true });
    list.scrollTop = 20_000;
    await act(async () => {
      list.dispatchEvent(new Event('scroll'));
      await new Promise((r) => requestAnimationFrame(r));
    });
    await flush();
    expect(rows().every((r) => /^c(4[89]\d|5[0-2]\d)-/.test(r.dataset.id!))).toBe(true);
    await click(button('搜索提交'));
    await type($('input[placeholder^="搜索提交"]') as HTMLInputElement, '里程碑');
    expect($('[data-testid="git-log-count"]')!.textContent).toBe('(60)');
    expect(rows().length).toBeGreaterThan(0);
    expect(rows().every((r) => r.textContent!.includes('里程碑'))).toBe(true);
  });
});

describe('a commit in detail', () => {
  test('a click shows its files with their marks, bars and counts; the patch opens under its file', async () => {
    await show();
    await click(rows()[2]);
    expect(host.argsOf('git_commit_detail')).toEqual([{ path: '/p', commitId: LOG[2].id }]);
    expect($('[data-testid="git-commit-stats"]')!.textContent).toBe('2 个文件+5-1');
    const files = $$('[data-testid="git-commit-file"]');
    expect(files.map((f) => f.textContent)).toEqual(['Msrc/a.vx+3-1', 'Ab.vx+2']);
    expect(files[0].querySelector('[data-testid="git-change-bar"]')!.getAttribute('title')).toBe('+3 -1');
    expect(files[0].querySelector('[data-testid="git-change-bar"]')!.children).toHaveLength(4);

    await click(files[0]);
    expect(host.argsOf('git_commit_diff')).toEqual([{ path: '/p', commitId: LOG[2].id, filePath: 'src/a.vx' }]);
    const lines = $$('[data-testid="git-patch-line"]');
    expect(lines.map((l) => l.textContent)).toEqual(['11 启动', '2-旧', '2+  新']);
    expect($('[data-testid="git-hunk"]')!.firstElementChild!.textContent).toBe('@@ -1,2 +1,4 @@');

    await click($$('[data-testid="git-commit-file"]')[0]);
    expect($('[data-testid="git-patch-line"]')).toBeNull();
    expect(useGitStore.getState().commitDiffResults).toEqual([]);
  });

  test('back returns to the list and clears the commit; the next commit opens with its files closed', async () => {
    await show();
    await click(rows()[2]);
    await click($$('[data-testid="git-commit-file"]')[0]);
    await click(button('返回列表'));
    expect(rows()).toHaveLength(4);
    const s = useGitStore.getState();
    expect([s.selectedCommitId, s.commitDetail, s.commitDiffResults]).toEqual([null, null, []]);
    await click(rows()[1]);
    expect($$('[data-testid="git-commit-file"]').map((f) => f.getAttribute('aria-expanded'))).toEqual([
      'false',
      'false',
    ]);
  });

  test('a failed read of the detail stays in the list', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    host.handlers.git_commit_detail = () => {
      throw 'bad';
    };
    await show();
    await click(rows()[0]);
    expect(rows()).toHaveLength(4);
  });
});

describe('the commit menu', () => {
  const openMenu = async (row: HTMLElement) => {
    await act(async () => {
      row.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 10, clientY: 10 }));
    });
  };
  const item = (label: string) => $$('[role="menuitem"]').find((m) => m.textContent === label)!;

  test('its items, with dividers after copying and after reverting', () => {
    expect(commitMenuItems().map((i) => i.label + (i.dividerAfter ? ' |' : ''))).toEqual([
      '复制提交 ID |',
      '回退此提交 (Revert) |',
      '重置到此提交 (Soft)',
      '重置到此提交 (Mixed)',
      '重置到此提交 (Hard)',
    ]);
  });

  test('copying writes the full id; reverting asks nothing', async () => {
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    await show();
    await openMenu(rows()[1]);
    await click(item('复制提交 ID'));
    expect(writeText).toHaveBeenCalledWith(LOG[1].id);
    await openMenu(rows()[1]);
    await click(item('回退此提交 (Revert)'));
    expect(host.argsOf('git_revert_commit')).toEqual([{ path: '/p', commitId: LOG[1].id }]);
    expect($('[role="dialog"]')).toBeNull();
  });

  test.each<[string, string, string]>([
    ['Soft', 'soft', 'Soft：保留工作区和暂存区的更改。'],
    ['Mixed', 'mixed', 'Mixed：保留工作区更改，清除暂存区。'],
    ['Hard', 'hard', 'Hard：丢弃所有更改，工作区和暂存区都将被重置。此操作不可撤销！'],
  ])('reset (%s) asks first: cancel sends nothing, confirm resets and closes', async (label, mode, explanation) => {
    await show();
    await openMenu(rows()[2]);
    await click(item(`重置到此提交 (${label})`));
    const dialog = () => $('[role="dialog"]');
    expect(dialog()!.textContent).toContain(
      `确认重置 (${mode})将 HEAD 重置到提交：${LOG[2].short_id}修复${explanation}`,
    );
    const confirm = () => [...dialog()!.querySelectorAll('button')].find((b) => b.textContent === '确认重置')!;
    expect(confirm().className.includes('colorError')).toBe(mode === 'hard');
    await click([...dialog()!.querySelectorAll('button')].find((b) => b.textContent === '取消')!);
    expect(host.argsOf('git_reset_to_commit')).toEqual([]);

    await openMenu(rows()[2]);
    await click(item(`重置到此提交 (${label})`));
    await click(confirm());
    expect(host.argsOf('git_reset_to_commit')).toEqual([{ path: '/p', commitId: LOG[2].id, mode }]);
    await vi.waitFor(() => expect(dialog()).toBeNull());
  });
});

test('a scroll asks for the next page once it comes within half a page (250 rows) of the end', () => {
  const end = 550 * 40;
  expect(nearEnd({ scrollTop: end - 10_000 - 401, clientHeight: 400, scrollHeight: end })).toBe(false);
  expect(nearEnd({ scrollTop: end - 10_000 - 400, clientHeight: 400, scrollHeight: end })).toBe(true);
  // A first page of fifty rows is always that close.
  expect(nearEnd({ scrollTop: 0, clientHeight: 400, scrollHeight: 50 * 40 })).toBe(true);
});
