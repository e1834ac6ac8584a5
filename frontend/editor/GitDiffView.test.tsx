import { act } from 'react';
import { beforeEach, expect, test, vi } from 'vitest';
import { useTestRoot } from '../base/testRoot';
import type { FileDiff } from '../git/gitStore';

const host = await vi.hoisted(async () => (await import('../base/testdata/fakeHost')).fakeHost());
vi.mock('../base/host', () => host.module);

const { GitDiffView } = await import('./GitDiffView');
const { useGitStore } = await import('../git/gitStore');
const { useProjectStore } = await import('../project/projectStore');

const root = useTestRoot();
const initialGit = useGitStore.getState();
const $ = (sel: string) => root.container.querySelector(sel) as HTMLElement | null;
const $$ = (sel: string) => [...root.container.querySelectorAll(sel)] as HTMLElement[];
const settle = () => act(async () => {});

const line = (origin: string, content: string, old_lineno: number | null, new_lineno: number | null) => ({
  origin,
  content,
  old_lineno,
  new_lineno,
});
const A_DIFF: FileDiff = {
  file_path: 'src/a.vx',
  hunks: [
    {
      header: '@@ -1,3 +1,3 @@',
      // Git hands each line over with its line break.
      lines: [line(' ', '类 甲\n', 1, 1), line('-', '\t变量 x = 1\r\n', 2, null), line('+', '\t变量 x = 2\n', null, 2)],
    },
    { header: '@@ -9 +9,2 @@', lines: [line(' ', '结束 类', 9, 9), line('+', '', null, 10)] },
  ],
};
const B_DIFF: FileDiff = { file_path: 'b.vx', hunks: [{ header: '@@ -1 +1 @@', lines: [line('+', 'b', null, 1)] }] };

// Answers of git_diff by the file asked for ("staged " before it for the staged side); no entry fails.
let answers: Record<string, FileDiff[] | Promise<FileDiff[]>>;

beforeEach(() => {
  host.reset();
  answers = {};
  host.handlers.git_diff = ({ filePath, staged }) => {
    const answer = answers[`${staged ? 'staged ' : ''}${filePath}`];
    if (!answer) throw '无法打开 Git 仓库: gone';
    return answer;
  };
  vi.spyOn(console, 'error').mockImplementation(() => {});
  useGitStore.setState(initialGit, true);
  useProjectStore.setState({ currentProjectPath: '/p' });
});

const counts = () => [
  $('[data-testid="diff-additions"]')?.textContent,
  $('[data-testid="diff-deletions"]')?.textContent,
];
const rows = () => $$('[data-testid="diff-line"]').map((r) => [...r.children].map((c) => c.textContent).join('|'));

test('a modified file: its hunks line by line, with the side and the counts', async () => {
  answers['src/a.vx'] = [B_DIFF, A_DIFF];
  root.render(<GitDiffView filePath="src/a.vx" staged={false} />);
  await settle();
  expect(host.argsOf('git_diff')).toEqual([{ path: '/p', filePath: 'src/a.vx', staged: false }]);
  expect($('[data-testid="diff-side"]')?.textContent).toBe('工作区');
  expect(counts()).toEqual(['2', '1']);
  expect($$('[data-testid="diff-hunk"]').map((h) => h.firstElementChild!.textContent)).toEqual([
    '@@ -1,3 +1,3 @@',
    '@@ -9 +9,2 @@',
  ]);
  expect(rows()).toEqual(['1|1| |类 甲', '2||-|\t变量 x = 1', '|2|+|\t变量 x = 2', '9|9| |结束 类', '|10|+|']);
});

test('an empty diff shows the empty text and no counts', async () => {
  answers['staged src/a.vx'] = [{ file_path: 'src/a.vx', hunks: [] }];
  root.render(<GitDiffView filePath="src/a.vx" staged />);
  await settle();
  expect($('[data-testid="diff-side"]')?.textContent).toBe('暂存区');
  expect(root.container.textContent).toContain('无差异内容');
  expect(counts()).toEqual([undefined, undefined]);
});

test("another file's diff fetched elsewhere is never shown under this file; its own answer is", async () => {
  useGitStore.setState({
    diffResults: [B_DIFF],
    diffAnswer: { path: '/p', filePath: 'b.vx', staged: false, ok: true },
  });
  let release!: (d: FileDiff[]) => void;
  answers['src/a.vx'] = new Promise((r) => (release = r));
  root.render(<GitDiffView filePath="src/a.vx" staged={false} />);
  await settle();
  expect(rows()).toEqual([]);
  expect(root.container.textContent).toContain('无差异内容');
  await act(async () => release([A_DIFF]));
  expect(counts()).toEqual(['2', '1']);
});

test('a failed fetch shows the empty state, not the diff shown before', async () => {
  answers['src/a.vx'] = [A_DIFF];
  root.render(<GitDiffView filePath="src/a.vx" staged={false} />);
  await settle();
  expect(rows()).toHaveLength(5);
  // The same file on the other side: that request fails.
  root.render(<GitDiffView filePath="src/a.vx" staged />);
  await settle();
  expect(rows()).toEqual([]);
  expect(root.container.textContent).toContain('无差异内容');
  expect(useGitStore.getState().diffResults).toEqual([A_DIFF]);
});
