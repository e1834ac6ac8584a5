import { act } from 'react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { BranchInfo, FileStatus, RemoteInfo, RepoInfo } from './gitStore';
import { change as rec } from './testRecords';
import { $, $$, flush, mount } from './testView';

// A repository behind the Git commands, as plain data the tests set.
const repo: { info: RepoInfo; status: FileStatus[]; branches: BranchInfo[]; remotes: RemoteInfo[] } = {
  info: { is_repo: true, branch: 'main', ahead: 0, behind: 0, root: '/p' },
  status: [],
  branches: [],
  remotes: [],
};
const calls: Array<[string, Record<string, unknown>]> = [];
vi.mock('../base/host', () => ({
  hasHost: () => true,
  invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
    calls.push([cmd, args]);
    const answers: Record<string, unknown> = {
      git_repo_info: repo.info,
      git_status: repo.status,
      git_branches: repo.branches,
      git_list_remotes: repo.remotes,
      git_log: [],
      git_diff: [],
    };
    return answers[cmd] ?? null;
  },
}));

const { useGitStore } = await import('./gitStore');
const { useProjectStore } = await import('../project/projectStore');
const { GitPanel } = await import('./GitPanel');
const { areaMenuItems, fileMenuItems } = await import('./GitMenus');

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const initialGit = useGitStore.getState();

let view: Awaited<ReturnType<typeof mount>>;
const rows = (list: 'staged' | 'unstaged') => $$(`[data-testid="git-${list}"] [data-testid="git-file-row"]`);
const commitButton = () => $$('button').find((b) => b.textContent?.startsWith('提交'))! as HTMLButtonElement;
const text = () => view.box.textContent ?? '';

async function show() {
  view = await mount(<GitPanel />);
}

beforeEach(() => {
  calls.length = 0;
  repo.info = { is_repo: true, branch: 'main', ahead: 0, behind: 0, root: '/p' };
  repo.status = [];
  repo.branches = [{ name: 'main', is_current: true, is_remote: false, upstream: null }];
  repo.remotes = [];
  useGitStore.setState(initialGit, true);
  useProjectStore.setState({ currentProjectPath: '/p', openTabs: [], diffTabs: new Map(), activeTab: null });
});
afterEach(() => {
  view.close();
});

describe('what the panel shows', () => {
  test('no project, then a folder that is no repository', async () => {
    useProjectStore.setState({ currentProjectPath: null });
    await show();
    expect(text()).toBe('请先打开项目');
    expect(calls).toEqual([]);
    view.close();

    repo.info = { is_repo: false, branch: null, ahead: 0, behind: 0, root: null };
    useProjectStore.setState({ currentProjectPath: '/p' });
    await show();
    expect(text()).toContain('当前目录不是 Git 仓库');
    const init = $$('button').find((b) => b.textContent === '初始化仓库')!;
    repo.info = { is_repo: true, branch: null, ahead: 0, behind: 0, root: '/p' };
    await act(async () => init.click());
    await flush();
    expect(calls.map(([c]) => c)).toContain('git_init');
    expect($('[data-testid="git-panel"]')).not.toBeNull();
  });

  test('reads everything once at the start and the log with its limit', async () => {
    await show();
    expect(calls.map(([c]) => c).sort()).toEqual(
      ['git_branches', 'git_list_remotes', 'git_log', 'git_repo_info', 'git_status'].sort(),
    );
    expect(calls.find(([c]) => c === 'git_log')![1]).toEqual({ path: '/p', limit: 50 });
  });

  test.each<[string, RepoInfo, string]>([
    ['a detached HEAD', { is_repo: true, branch: 'HEAD', ahead: 0, behind: 0, root: '/p' }, 'HEAD'],
    ['an unborn branch', { is_repo: true, branch: null, ahead: 0, behind: 0, root: '/p' }, 'HEAD'],
    ['a branch ahead and behind', { is_repo: true, branch: 'dev', ahead: 2, behind: 1, root: '/p' }, 'dev↑2↓1'],
  ])('the branch chip of %s', async (_name, info, label) => {
    repo.info = info;
    await show();
    expect($('[data-testid="git-branch-chip"]')!.textContent).toBe(label);
    // Without remotes the chip names the default remote and no count.
    expect($('[data-testid="git-remote-chip"]')!.textContent).toBe('gitee');
  });

  test('the commit button needs a staged record and a message', async () => {
    repo.status = [rec('a.vx', 'modified', false)];
    await show();
    act(() => useGitStore.getState().setCommitMessage('修复'));
    expect(commitButton().disabled).toBe(true);
    expect(commitButton().textContent).toBe('提交 ');
    repo.status = [rec('a.vx', 'modified', true)];
    await act(() => useGitStore.getState().fetchStatus('/p'));
    expect(commitButton().textContent).toBe('提交 (1)');
    expect(commitButton().disabled).toBe(false);
    act(() => useGitStore.getState().setCommitMessage('   '));
    expect(commitButton().disabled).toBe(true);
  });
});

describe('the change lists', () => {
  test('a file staged and modified has a row in each list; a click lights both and opens its own diff', async () => {
    repo.status = [
      rec('src/a.vx', 'modified', true, 3, 1),
      rec('src/a.vx', 'modified', false, 2, 0),
      rec('b.vx', 'untracked', false, 0),
    ];
    await show();
    expect(rows('staged').map((r) => r.dataset.path)).toEqual(['src/a.vx']);
    expect(rows('unstaged').map((r) => r.dataset.path)).toEqual(['src/a.vx', 'b.vx']);
    // Name, folder, the line bar (its tooltip) and the status letter.
    expect(rows('staged')[0].textContent).toBe('a.vxsrcM');
    expect(rows('staged')[0].querySelector('[title="+3 -1"]')?.children).toHaveLength(4);
    expect(rows('unstaged')[1].querySelector('[title^="+"]')).toBeNull();

    await act(async () => rows('unstaged')[0].click());
    await flush();
    expect($$('[aria-selected="true"]').map((r) => `${r.dataset.path} ${r.dataset.staged}`)).toEqual([
      'src/a.vx true',
      'src/a.vx false',
    ]);
    expect(calls.filter(([c]) => c === 'git_diff').map(([, a]) => a)).toEqual([
      { path: '/p', filePath: 'src/a.vx', staged: false },
    ]);
    await act(async () => rows('staged')[0].click());
    expect(useProjectStore.getState().openTabs).toEqual(['diff://working/src/a.vx', 'diff://staged/src/a.vx']);
  });

  test.each<[number, boolean, number]>([
    [30, false, 30],
    [31, true, 31],
    [120, true, 50],
  ])('%i records: virtual %s, %i rows drawn', async (n, virtual, drawn) => {
    repo.status = Array.from({ length: n }, (_, i) => rec(`f${String(i).padStart(3, '0')}.vx`, 'untracked', false, 0));
    await show();
    expect($('[data-testid="git-virtual-list"]') !== null).toBe(virtual);
    expect(rows('unstaged')).toHaveLength(drawn);
    expect(text()).not.toContain('没有更改');
  });
  test('the statistics count every record, the branches and the log', async () => {
    repo.status = [
      rec('a.vx', 'modified', true, 3, 1),
      rec('a.vx', 'modified', false, 2, 0),
      rec('b.vx', 'untracked', false, 0),
    ];
    repo.branches = [
      { name: 'main', is_current: true, is_remote: false, upstream: null },
      { name: 'origin/main', is_current: false, is_remote: true, upstream: null },
    ];
    await show();
    const stats = () => $('[data-testid="git-stats"]')!.textContent;
    expect(stats()).toBe('统计历史+5-1M 2U 11 本地 / 1 远程');
    await act(() => useGitStore.setState({ logEntries: new Array(3).fill({}) }));
    expect(stats()).toContain('3 次提交');
  });
});

describe('the menus', () => {
  const labels = (items: Array<{ label: string; dividerAfter?: boolean }>) =>
    items.map((i) => i.label + (i.dividerAfter ? ' |' : ''));

  test.each<[string, FileStatus, string[]]>([
    [
      'a staged record',
      rec('a.vx', 'modified', true),
      ['查看差异', '在编辑器中打开 |', '取消暂存 |', '复制绝对路径', '复制相对路径'],
    ],
    [
      'an unstaged record',
      rec('a.vx', 'modified', false),
      ['查看差异', '在编辑器中打开 |', '暂存文件', '放弃更改 |', '复制绝对路径', '复制相对路径'],
    ],
    [
      'a deleted record',
      rec('a.vx', 'deleted', false),
      ['查看差异 |', '暂存文件', '放弃更改 |', '复制绝对路径', '复制相对路径'],
    ],
    [
      'a record outside the project folder',
      rec('../other/a.vx', 'modified', false),
      ['查看差异 |', '暂存文件', '放弃更改 |', '复制绝对路径', '复制相对路径'],
    ],
  ])('the file menu of %s', (_name, file, expected) => {
    expect(labels(fileMenuItems(file, !file.path.startsWith('../')))).toEqual(expected);
  });

  test.each<[string, 'staged' | 'unstaged' | 'blank', number, number, string[]]>([
    ['the staged header', 'staged', 1, 0, ['全部取消暂存 |', '刷新', '拉取', '推送 |', '查看提交历史']],
    ['the unstaged header', 'unstaged', 0, 2, ['全部暂存', '放弃所有更改 |', '刷新', '拉取', '推送 |', '查看提交历史']],
    ['an empty staged header', 'staged', 0, 2, ['刷新', '拉取', '推送 |', '查看提交历史']],
    ['the blank area', 'blank', 1, 1, ['刷新', '拉取', '推送 |', '查看提交历史']],
  ])('the area menu of %s', (_name, area, staged, unstaged, expected) => {
    expect(labels(areaMenuItems(area, staged, unstaged))).toEqual(expected);
  });

  test('the remote menu deletes at once and the branch menu switches at once', async () => {
    repo.remotes = [{ name: 'origin', url: '/srv/a.git' }];
    repo.branches = [
      { name: 'main', is_current: true, is_remote: false, upstream: null },
      { name: 'dev', is_current: false, is_remote: false, upstream: null },
      { name: 'origin/main', is_current: false, is_remote: true, upstream: null },
    ];
    await show();
    expect($('[data-testid="git-remote-chip"]')!.textContent).toBe('origin(1)');
    await act(async () => $('[data-testid="git-branch-chip"]')!.click());
    expect($$('[aria-label^="删除分支"]').map((b) => b.getAttribute('aria-label'))).toEqual(['删除分支 dev']);
    expect($('[data-testid="git-remote-branch-item"]')!.getAttribute('aria-disabled')).toBe('true');
    const dev = $$('[data-testid="git-branch-item"]').find((b) => b.textContent === 'dev')!;
    await act(async () => dev.click());
    await flush();
    expect(calls.filter(([c]) => c === 'git_checkout_branch').map(([, a]) => a)).toEqual([
      { path: '/p', branchName: 'dev' },
    ]);

    await act(async () => $('[data-testid="git-remote-chip"]')!.click());
    await act(async () => $('[aria-label="删除远程仓库 origin"]')!.click());
    await flush();
    expect(calls.filter(([c]) => c === 'git_remove_remote').map(([, a]) => a)).toEqual([
      { path: '/p', name: 'origin' },
    ]);
  });
});
