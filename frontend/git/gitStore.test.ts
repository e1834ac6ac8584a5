import { beforeEach, describe, expect, test, vi } from 'vitest';

// The native side as a table of command handlers; every call is recorded.
const host = await vi.hoisted(async () => (await import('../base/testdata/fakeHost')).fakeHost());
vi.mock('../base/host', () => host.module);

const { useGitStore } = await import('./gitStore');
const { useProjectStore } = await import('../project/projectStore');
import type { CommitInfo, FileStatus } from './gitStore';
import { commit, change as rec, remotesNamed as remotes } from './testRecords';

const store = () => useGitStore.getState();
const initial = useGitStore.getState();
const { cmds, argsOf } = host;
const fail = (text: string) => () => {
  throw text;
};
// A reply the test releases by hand.
function later<T>() {
  let release!: (v: T) => void;
  const promise = new Promise<T>((r) => (release = r));
  return { promise, release };
}

const projectCalls: string[] = [];

beforeEach(() => {
  host.reset();
  projectCalls.length = 0;
  useGitStore.setState(initial, true);
  useProjectStore.setState({
    reloadFile: async (p: string) => void projectCalls.push(`reloadFile ${p}`),
    reloadOpenFiles: async () => void projectCalls.push('reloadOpenFiles'),
    refreshFileTree: async () => void projectCalls.push('refreshFileTree'),
  });
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('the remote choice', () => {
  test.each<[string, string, string[], string]>([
    ['no remotes keep the default', 'gitee', [], 'gitee'],
    ['a chosen remote that still exists stays', 'origin', ['origin', 'gitee'], 'origin'],
    ['a missing choice falls to gitee first', 'mine', ['origin', 'gitee'], 'gitee'],
    ['then to origin', 'gitee', ['upstream', 'origin'], 'origin'],
    ['then to the first name', 'gitee', ['upstream', 'fork'], 'upstream'],
  ])('%s', async (_name, selected, names, expected) => {
    useGitStore.setState({ selectedRemote: selected });
    host.handlers.git_list_remotes = () => remotes(...names);
    await store().fetchRemotes('/p');
    expect(store().selectedRemote).toBe(expected);
    expect(store().remotes.map((r) => r.name)).toEqual(names);
  });

  test.each<[string, string | undefined, string, Record<string, unknown>]>([
    ['the remote asked for', 'fork', 'origin', { remote: 'fork' }],
    ['else the chosen one', undefined, 'origin', { remote: 'origin' }],
    ['else no remote key, so the native side chooses', '', '', {}],
  ])('push sends %s, no branch and no upstream', async (_name, asked, selected, expected) => {
    useGitStore.setState({ selectedRemote: selected });
    host.handlers.git_push = () => 'pushed';
    host.handlers.git_repo_info = () => ({ is_repo: true, branch: 'main', ahead: 0, behind: 0, root: '/p' });
    expect(await store().push('/p', asked)).toBe('pushed');
    expect(argsOf('git_push')).toEqual([{ path: '/p', ...expected, branch: null, setUpstream: false }]);
    expect(cmds()).toEqual(['git_push', 'git_repo_info']);
  });

  test("a push without remotes sends the default and shows the program's complaint", async () => {
    host.handlers.git_push = fail('fatal: gitee does not appear to be a git repository');
    const seen: boolean[] = [];
    const unsubscribe = useGitStore.subscribe((s) => seen.push(s.loading));
    expect(await store().push('/p')).toBeNull();
    unsubscribe();
    expect(argsOf('git_push')[0]).toMatchObject({ remote: 'gitee' });
    expect(store().error).toBe('推送失败: fatal: gitee does not appear to be a git repository');
    expect([seen[0], seen.at(-1)]).toEqual([true, false]);
  });
});

describe('the commit flow', () => {
  beforeEach(() => {
    host.handlers.git_commit = () => 'abc1234';
    host.handlers.git_status = () => [];
    host.handlers.git_log = () => [];
    host.handlers.git_push = () => 'pushed';
    host.handlers.git_repo_info = () => ({ is_repo: true, branch: 'main', ahead: 0, behind: 0, root: '/p' });
  });

  test('a blank message is refused before anything is sent', async () => {
    store().setCommitMessage('   \n ');
    expect(await store().commit('/p')).toBeNull();
    expect(store().error).toBe('请输入提交信息');
    expect(host.calls).toEqual([]);
  });

  test('sends the message as typed, then clears it and reads status and log', async () => {
    useGitStore.setState({ commitMessage: '  修复 \n', error: 'old failure' });
    const loadingAtCommit: boolean[] = [];
    host.handlers.git_commit = () => (loadingAtCommit.push(store().loading), 'abc1234');
    expect(await store().commit('/p')).toBe('abc1234');
    expect(argsOf('git_commit')).toEqual([{ path: '/p', message: '  修复 \n' }]);
    expect(loadingAtCommit).toEqual([true]);
    expect(cmds()).toEqual(['git_commit', 'git_status', 'git_log', 'git_repo_info']);
    expect(argsOf('git_log')).toEqual([{ path: '/p', limit: 50 }]);
    expect(store()).toMatchObject({ commitMessage: '', error: null, loading: false });
  });

  test.each<[string, boolean, string[], boolean]>([
    ['automatic push with a remote pushes', true, ['origin'], true],
    ['automatic push without remotes does not', true, [], false],
    ['no automatic push does not', false, ['origin'], false],
  ])('%s', async (_name, auto, names, pushes) => {
    useGitStore.setState({ commitMessage: 'x', autoPushAfterCommit: auto, remotes: remotes(...names) });
    expect(await store().commit('/p')).toBe('abc1234');
    expect(cmds().includes('git_push')).toBe(pushes);
  });

  test('a failed automatic push leaves the commit standing with its own error', async () => {
    host.handlers.git_push = fail('rejected');
    useGitStore.setState({ commitMessage: 'x', autoPushAfterCommit: true, remotes: remotes('origin') });
    expect(await store().commit('/p')).toBe('abc1234');
    expect(store()).toMatchObject({ error: '推送失败: rejected', commitMessage: '', loading: false });
  });

  test('a refused commit keeps the message and shows the reason', async () => {
    host.handlers.git_commit = fail('nothing to commit');
    useGitStore.setState({ commitMessage: 'x' });
    expect(await store().commit('/p')).toBeNull();
    expect(store()).toMatchObject({ error: '提交失败: nothing to commit', commitMessage: 'x', loading: false });
    expect(cmds()).toEqual(['git_commit']);
  });
});

describe('the change records', () => {
  test('an unchanged poll keeps the very same list; a change keeps the records that did not change', async () => {
    const first = [
      rec('a.vx', 'modified', true),
      rec('a.vx', 'modified', false, 2, 1),
      rec('b.vx', 'untracked', false, 0),
    ];
    host.handlers.git_status = () => structuredClone(first);
    await store().fetchStatus('/p');
    const list = store().fileStatuses;
    expect(list).toEqual(first);

    // old_path is not part of the comparison.
    host.handlers.git_status = () => first.map((r) => ({ ...r, old_path: r.path === 'b.vx' ? 'x' : null }));
    await store().fetchStatus('/p');
    expect(store().fileStatuses).toBe(list);

    host.handlers.git_status = () => [
      rec('a.vx', 'modified', true),
      rec('a.vx', 'modified', false, 3, 1),
      rec('b.vx', 'untracked', false, 0),
    ];
    await store().fetchStatus('/p');
    const next = store().fileStatuses;
    expect(next).not.toBe(list);
    expect(next[0]).toBe(list[0]);
    expect(next[1]).not.toBe(list[1]);
    expect(next[1].additions).toBe(3);
    expect(next[2]).toBe(list[2]);
  });

  test('a failed status empties the list and logs; other failed reads keep their field', async () => {
    useGitStore.setState({ fileStatuses: [rec('a.vx', 'modified', false)], branches: [] });
    const branches = store().branches;
    host.handlers.git_status = fail('无法打开 Git 仓库: gone');
    host.handlers.git_branches = fail('gone');
    await store().fetchStatus('/p');
    await store().fetchBranches('/p');
    expect(store().fileStatuses).toEqual([]);
    expect(store().branches).toBe(branches);
    expect(store().error).toBeNull();
    expect(console.error).toHaveBeenCalledWith('git_status failed:', '无法打开 Git 仓库: gone');
    expect(console.error).toHaveBeenCalledWith('git_branches failed:', 'gone');
  });

  test('a diff without a file asks for the whole side; a failed one keeps the last answer', async () => {
    const diff = [{ file_path: 'a.vx', hunks: [] }];
    host.handlers.git_diff = () => diff;
    await store().fetchDiff('/p');
    await store().fetchDiff('/p', 'a.vx', true);
    expect(argsOf('git_diff')).toEqual([
      { path: '/p', filePath: null, staged: false },
      { path: '/p', filePath: 'a.vx', staged: true },
    ]);
    host.handlers.git_diff = fail('bad');
    await store().fetchDiff('/p', 'b.vx');
    expect(store().diffResults).toBe(diff);
    expect(store().diffAnswer).toEqual({ path: '/p', filePath: 'b.vx', staged: false, ok: false });
  });

  test('a diff answer that comes back after a newer request is dropped, so it never stands for the newer file', async () => {
    const first = later<unknown>();
    const second = later<unknown>();
    const replies = [first, second];
    host.handlers.git_diff = () => replies.shift()!.promise;
    const a = store().fetchDiff('/p', 'a.vx');
    const b = store().fetchDiff('/p', 'b.vx', true);
    second.release([{ file_path: 'b.vx', hunks: [] }]);
    await b;
    first.release([{ file_path: 'a.vx', hunks: [] }]);
    await a;
    expect(store().diffResults).toEqual([{ file_path: 'b.vx', hunks: [] }]);
    expect(store().diffAnswer).toEqual({ path: '/p', filePath: 'b.vx', staged: true, ok: true });
  });
});

describe('changing actions', () => {
  const inRepo = (root: string | null) => () =>
    useGitStore.setState({ repoInfo: { is_repo: true, branch: 'main', ahead: 0, behind: 0, root } });

  test.each<[string, () => Promise<unknown>, string, string[], string[]]>([
    [
      'discarding a file of a project at the repository root',
      () => (inRepo('/p')(), store().discardFile('/p', 'src/a.vx')),
      'git_discard_file',
      ['git_status'],
      ['reloadFile src/a.vx', 'refreshFileTree'],
    ],
    [
      'discarding a file of a project in a subfolder reloads its tab under the project path',
      () => (inRepo('/r')(), store().discardFile('/r/app', 'app/src/a.vx')),
      'git_discard_file',
      ['git_status'],
      ['reloadFile src/a.vx', 'refreshFileTree'],
    ],
    [
      'discarding a file outside the project folder touches no tab',
      () => (inRepo('/r')(), store().discardFile('/r/app', 'lib/b.vx')),
      'git_discard_file',
      ['git_status'],
      [],
    ],
    [
      'discarding a file before the root is known reads every open file again',
      () => (inRepo(null)(), store().discardFile('/p', 'src/a.vx')),
      'git_discard_file',
      ['git_status'],
      ['reloadOpenFiles', 'refreshFileTree'],
    ],
    [
      'discarding everything',
      () => store().discardAll('/p'),
      'git_discard_all',
      ['git_status'],
      ['reloadOpenFiles', 'refreshFileTree'],
    ],
    [
      'switching branches',
      () => store().checkoutBranch('/p', 'dev'),
      'git_checkout_branch',
      ['git_repo_info', 'git_status', 'git_branches', 'git_list_remotes'],
      ['reloadOpenFiles', 'refreshFileTree'],
    ],
    ['creating a branch', () => store().createBranch('/p', 'dev'), 'git_create_branch', ['git_branches'], []],
  ])('%s refreshes what it changed', async (_name, action, cmd, reads, projectSteps) => {
    for (const c of [cmd, ...reads])
      host.handlers[c] = () => (c === 'git_list_remotes' || c === 'git_status' || c === 'git_branches' ? [] : null);
    await action();
    expect(cmds()).toEqual([cmd, ...reads]);
    expect(projectCalls).toEqual(projectSteps);
    expect(store().error).toBeNull();
  });

  test('a failure shows its prefix and the text as received, and clears the busy flag', async () => {
    host.handlers.git_create_branch = fail('创建分支失败: a reference with that name already exists');
    host.handlers.git_checkout_branch = fail("找不到分支 'x': not found");
    await store().createBranch('/p', 'main');
    expect(store().error).toBe('创建分支失败: 创建分支失败: a reference with that name already exists');
    await store().checkoutBranch('/p', 'x');
    expect(store()).toMatchObject({ error: "切换分支失败: 找不到分支 'x': not found", loading: false });
    expect(projectCalls).toEqual([]);
  });

  test('without the native host nothing is sent and nothing changes', async () => {
    host.present = false;
    useGitStore.setState({ commitMessage: '' });
    expect(await store().commit('/p')).toBeNull();
    expect(await store().push('/p')).toBeNull();
    await store().refreshAll('/p');
    await store().stageAll('/p');
    expect(host.calls).toEqual([]);
    expect(store().error).toBeNull();
  });
});

describe('paging the log', () => {
  const log = (n: number) => Array.from({ length: n }, (_, i) => commit(`c${i}-`, 0, []));

  test.each<[string, number, number, number[]]>([
    ['a full first page asks for the next one', 50, 50, [50, 550]],
    ['a short reply was the whole history', 50, 12, [50]],
    ['a full longer page asks for one more', 550, 550, [550, 1050]],
  ])('%s', async (_name, limit, answered, limits) => {
    host.handlers.git_log = ({ limit: asked }) => log(Math.min(Number(asked), answered));
    await store().fetchLog('/p', limit);
    await store().fetchMoreLog('/p');
    expect(argsOf('git_log').map((a) => a.limit)).toEqual(limits);
    expect(store().logLimit).toBe(limits.at(-1));
  });

  test('a scroll that keeps asking sends one read; a reset lets the next project ask again', async () => {
    host.handlers.git_log = () => log(50);
    await store().fetchLog('/p');
    const page = later<CommitInfo[]>();
    host.handlers.git_log = () => page.promise;
    const first = store().fetchMoreLog('/p');
    expect(store().fetchMoreLog('/p')).toBe(first);
    store().reset();
    expect(store().logLimit).toBe(50);
    host.handlers.git_log = () => log(50);
    await store().fetchLog('/new');
    await store().fetchMoreLog('/new');
    page.release(log(550));
    await first;
    expect(argsOf('git_log').map((a) => [a.path, a.limit])).toEqual([
      ['/p', 50],
      ['/p', 550],
      ['/new', 50],
      ['/new', 550],
    ]);
    // The old project's page came back after the switch and is dropped.
    expect(store().logEntries).toHaveLength(50);
  });
});

describe('the project switch', () => {
  test('reset clears the project part and keeps the remote choice and the automatic push', () => {
    useGitStore.setState({
      repoInfo: { is_repo: true, branch: 'main', ahead: 1, behind: 0, root: '/p' },
      fileStatuses: [rec('a.vx', 'modified', false)],
      remotes: remotes('origin'),
      selectedRemote: 'origin',
      autoPushAfterCommit: true,
      commitMessage: 'wip',
      selectedFile: 'a.vx',
      error: 'x',
      loading: true,
      showDiff: true,
    });
    store().reset();
    expect(store()).toMatchObject({
      repoInfo: null,
      fileStatuses: [],
      remotes: [],
      commitMessage: '',
      selectedFile: null,
      error: null,
      loading: false,
      showDiff: false,
      selectedRemote: 'origin',
      autoPushAfterCommit: true,
    });
  });

  test('answers of the old project that arrive after the reset are dropped', async () => {
    const status = later<FileStatus[]>();
    const info = later<unknown>();
    host.handlers.git_status = () => status.promise;
    host.handlers.git_repo_info = () => info.promise;
    const oldStatus = store().fetchStatus('/old');
    const oldInfo = store().fetchRepoInfo('/old');
    store().reset();
    status.release([rec('old.vx', 'modified', false)]);
    info.release({ is_repo: false, branch: null, ahead: 0, behind: 0, root: null });
    await Promise.all([oldStatus, oldInfo]);
    expect(store().fileStatuses).toEqual([]);
    expect(store().repoInfo).toBeNull();

    // The new project's own answers land as usual.
    host.handlers.git_status = () => [rec('new.vx', 'added', true)];
    await store().fetchStatus('/new');
    expect(store().fileStatuses.map((r) => r.path)).toEqual(['new.vx']);
  });

  test("a slow commit of the old project neither ends the new project's busy state nor refreshes", async () => {
    const answer = later<string>();
    host.handlers.git_commit = () => answer.promise;
    useGitStore.setState({ commitMessage: 'old work' });
    const committing = store().commit('/old');
    store().reset();
    // The new project starts a long action of its own meanwhile.
    useGitStore.setState({ loading: true, commitMessage: 'new work' });
    answer.release('abc1234');
    await committing;
    expect(store()).toMatchObject({ loading: true, commitMessage: 'new work', error: null });
    expect(cmds()).toEqual(['git_commit']);

    const refused = later<string>();
    host.handlers.git_push = () => refused.promise.then((t) => Promise.reject(t));
    const pushing = store().push('/old');
    store().reset();
    refused.release('rejected');
    await pushing;
    expect(store().error).toBeNull();
  });
});
