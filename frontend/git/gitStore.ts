// Everything Git the page knows: the repository summary, the change records, branches, remotes, the log, diffs,
// the selected commit, the commit message being typed, a busy flag and the last failed action's text. Its
// actions are the only place where the page calls the native Git commands; the Git panel, the history view and
// the editor's diff view read it.
//
// Reading actions log a failure to the console and keep their field; changing actions put their Chinese prefix
// and the command's text into `error`, which the views show. Not persisted; `reset` clears the project's part
// when another project is opened, and answers of the project that was open before it are dropped.
import { create } from 'zustand';
import { hasHost, invoke } from '../base/host';
import { useProjectStore } from '../project/projectStore';
import type { BranchInfo, CommitDetail, CommitInfo, FileDiff, FileStatus, RemoteInfo, RepoInfo } from './records';
import { gitAbsolutePath, gitPathInProject } from './repoPaths';

export type * from './records';

export const DEFAULT_REMOTE = 'gitee';
export const LOG_LIMIT = 50;
// How many commits each further page of the history adds.
export const LOG_PAGE = 500;
export const EMPTY_MESSAGE_ERROR = '请输入提交信息';

export interface DiffAnswer {
  path: string;
  filePath: string | null;
  staged: boolean;
  ok: boolean;
}

export interface GitState {
  repoInfo: RepoInfo | null;
  fileStatuses: FileStatus[];
  branches: BranchInfo[];
  logEntries: CommitInfo[];
  // The limit of the read whose reply is in `logEntries`: a reply that filled it may have more behind it.
  logLimit: number;
  diffResults: FileDiff[];
  // Which request `diffResults` answers, or the newest request when that one failed (`ok` false); a view shows
  // `diffResults` only under the file and side it asked for.
  diffAnswer: DiffAnswer | null;
  commitDetail: CommitDetail | null;
  commitDiffResults: FileDiff[];
  selectedCommitId: string | null;
  remotes: RemoteInfo[];
  selectedRemote: string;
  autoPushAfterCommit: boolean;
  commitMessage: string;
  loading: boolean;
  error: string | null;
  selectedFile: string | null;
  showDiff: boolean;
  diffStaged: boolean;

  setAutoPushAfterCommit(value: boolean): void;
  setCommitMessage(value: string): void;
  setSelectedFile(value: string | null): void;
  setShowDiff(value: boolean): void;
  setDiffStaged(value: boolean): void;
  setSelectedCommitId(value: string | null): void;
  setSelectedRemote(value: string): void;
  setError(value: string | null): void;

  fetchRepoInfo(path: string): Promise<void>;
  fetchStatus(path: string): Promise<void>;
  fetchBranches(path: string): Promise<void>;
  fetchRemotes(path: string): Promise<void>;
  fetchLog(path: string, limit?: number): Promise<void>;
  // The next page of the history, when the last reply was full and no page is on its way already.
  fetchMoreLog(path: string): Promise<void>;
  fetchDiff(path: string, filePath?: string | null, staged?: boolean): Promise<void>;
  fetchCommitDetail(path: string, commitId: string): Promise<void>;
  fetchCommitDiff(path: string, commitId: string, filePath?: string | null): Promise<void>;
  refreshAll(path: string): Promise<void>;

  initRepo(path: string): Promise<void>;
  stageFile(path: string, filePath: string): Promise<void>;
  unstageFile(path: string, filePath: string): Promise<void>;
  stageAll(path: string): Promise<void>;
  unstageAll(path: string): Promise<void>;
  discardFile(path: string, filePath: string): Promise<void>;
  discardAll(path: string): Promise<void>;
  commit(path: string): Promise<string | null>;
  checkoutBranch(path: string, branchName: string): Promise<void>;
  createBranch(path: string, branchName: string): Promise<void>;
  deleteBranch(path: string, branchName: string): Promise<void>;
  addRemote(path: string, name: string, url: string): Promise<void>;
  removeRemote(path: string, name: string): Promise<void>;
  push(path: string, remote?: string | null, setUpstream?: boolean): Promise<string | null>;
  pull(path: string, remote?: string | null): Promise<string | null>;
  revertCommit(path: string, commitId: string): Promise<string | null>;
  resetToCommit(path: string, commitId: string, mode: string): Promise<void>;

  reset(): void;
}

// Two status lists are the same when they agree, position by position, on what the panel shows.
function sameRecord(a: FileStatus, b: FileStatus): boolean {
  return (
    a.path === b.path &&
    a.status === b.status &&
    a.staged === b.staged &&
    a.additions === b.additions &&
    a.deletions === b.deletions
  );
}

export function sameStatuses(a: readonly FileStatus[], b: readonly FileStatus[]): boolean {
  return a.length === b.length && a.every((r, i) => sameRecord(r, b[i]));
}

// A file's staged, unstaged and conflict records share its path; this tells them apart.
export const recordKey = (r: FileStatus) => `${r.staged ? 'S' : 'W'}${r.status === 'conflicted' ? 'C' : ''}\0${r.path}`;

// A changed list keeps the old object of every record that did not change, so the panel's memoised rows
// redraw only for the records that did.
export function mergeStatuses(old: readonly FileStatus[], next: FileStatus[]): FileStatus[] {
  const byKey = new Map(old.map((r) => [recordKey(r), r]));
  return next.map((r) => {
    const before = byKey.get(recordKey(r));
    return before && sameRecord(before, r) && before.old_path === r.old_path ? before : r;
  });
}

// The remote that push and pull use once the configured names are known: the chosen one while it exists,
// else "gitee", "origin" or the first name; with no remotes the choice stays as it is.
export function chooseRemote(selected: string, names: readonly string[]): string {
  if (names.length === 0 || names.includes(selected)) return selected;
  if (names.includes(DEFAULT_REMOTE)) return DEFAULT_REMOTE;
  if (names.includes('origin')) return 'origin';
  return names[0];
}

// The remote key of a push or pull: the one asked for, else the chosen one; none lets the native side choose.
function remoteArg(asked: string | null | undefined, selected: string): { remote?: string } {
  if (asked) return { remote: asked };
  if (selected) return { remote: selected };
  return {};
}

// Where a Git path leads in the open project: the file's tab id (null outside the project folder, or while the
// repository's root is not known) and its absolute path.
export function changedFile(gitPath: string): { inProject: string | null; absolute: string | null } {
  const root = useGitStore.getState().repoInfo?.root ?? null;
  const projectPath = project().currentProjectPath;
  if (root === null) return { inProject: null, absolute: null };
  return {
    inProject: projectPath === null ? null : gitPathInProject(root, projectPath, gitPath),
    absolute: gitAbsolutePath(root, gitPath),
  };
}

const errorText = (e: unknown) => (typeof e === 'string' ? e : e instanceof Error ? e.message : String(e));
const project = () => useProjectStore.getState();

const EMPTY: never[] = [];

const PROJECT_STATE = {
  repoInfo: null,
  fileStatuses: EMPTY,
  branches: EMPTY,
  logEntries: EMPTY,
  logLimit: LOG_LIMIT,
  diffResults: EMPTY,
  diffAnswer: null,
  commitDetail: null,
  commitDiffResults: EMPTY,
  selectedCommitId: null,
  remotes: EMPTY,
  commitMessage: '',
  loading: false,
  error: null,
  selectedFile: null,
  showDiff: false,
  diffStaged: false,
} satisfies Partial<GitState>;

// Raised by `reset`: an answer that comes back under an older generation belongs to the project that was open
// before and is dropped, together with every step that would have followed it.
let generation = 0;
// The page of the history on its way, so a scroll that keeps asking sends one read.
let morePending: Promise<void> | null = null;
// Counts `fetchDiff` requests.
let diffTicket = 0;

export const useGitStore = create<GitState>()((set, get) => {
  // A reading action: the reply goes into the store unless the project was switched meanwhile.
  async function read<T>(cmd: string, args: Record<string, unknown>, apply: (reply: T) => void, onFail?: () => void) {
    if (!hasHost()) return;
    const asked = generation;
    try {
      const reply = await invoke<T>(cmd, args);
      if (asked === generation) apply(reply);
    } catch (e) {
      console.error(`${cmd} failed:`, e);
      if (asked === generation) onFail?.();
    }
  }

  // A changing action: `body` runs the command and its follow-ups; `live()` turns false once the project was
  // switched, and then nothing more is written. A failure anywhere in `body` becomes `prefix` + its text.
  async function change<T>(
    prefix: string,
    busy: boolean,
    body: (live: () => boolean) => Promise<T>,
  ): Promise<T | null> {
    if (!hasHost()) return null;
    const asked = generation;
    const live = () => asked === generation;
    if (busy) set({ loading: true });
    try {
      return await body(live);
    } catch (e) {
      if (live()) set({ error: prefix + errorText(e) });
      return null;
    } finally {
      if (busy && live()) set({ loading: false });
    }
  }

  // The command, then (unless the project changed meanwhile) its follow-ups in order.
  const run =
    <T>(cmd: string, args: Record<string, unknown>, ...after: Array<() => Promise<unknown>>) =>
    async (live: () => boolean): Promise<T> => {
      const reply = await invoke<T>(cmd, args);
      for (const step of after) {
        if (!live()) break;
        await step();
      }
      return reply;
    };

  // The same for a command that changes files of the working tree (`files`, or "" for all of them): nothing
  // writes them (a pending automatic save) until the open files have been read again.
  const runOnFiles =
    <T>(files: string, cmd: string, args: Record<string, unknown>, ...after: Array<() => Promise<unknown>>) =>
    (live: () => boolean): Promise<T> =>
      project().holdFiles(files, () => run<T>(cmd, args, ...after)(live));

  const reloadProjectFiles = [() => project().reloadOpenFiles(), () => project().refreshFileTree()];

  return {
    ...PROJECT_STATE,
    selectedRemote: DEFAULT_REMOTE,
    autoPushAfterCommit: false,

    setAutoPushAfterCommit: (autoPushAfterCommit) => set({ autoPushAfterCommit }),
    setCommitMessage: (commitMessage) => set({ commitMessage }),
    setSelectedFile: (selectedFile) => set({ selectedFile }),
    setShowDiff: (showDiff) => set({ showDiff }),
    setDiffStaged: (diffStaged) => set({ diffStaged }),
    setSelectedCommitId: (selectedCommitId) => set({ selectedCommitId }),
    setSelectedRemote: (selectedRemote) => set({ selectedRemote }),
    setError: (error) => set({ error }),

    fetchRepoInfo: (path) => read<RepoInfo>('git_repo_info', { path }, (repoInfo) => set({ repoInfo })),

    fetchStatus: (path) =>
      read<FileStatus[]>(
        'git_status',
        { path },
        (reply) => {
          const old = get().fileStatuses;
          // An unchanged list leaves the store untouched, so a poll of a quiet repository redraws nothing.
          if (!sameStatuses(old, reply)) set({ fileStatuses: mergeStatuses(old, reply) });
        },
        // Stale records would offer actions on files whose state is unknown.
        () => set({ fileStatuses: EMPTY }),
      ),

    fetchBranches: (path) => read<BranchInfo[]>('git_branches', { path }, (branches) => set({ branches })),

    fetchRemotes: (path) =>
      read<RemoteInfo[]>('git_list_remotes', { path }, (remotes) =>
        set((s) => ({
          remotes,
          selectedRemote: chooseRemote(
            s.selectedRemote,
            remotes.map((r) => r.name),
          ),
        })),
      ),

    fetchLog: (path, limit = LOG_LIMIT) =>
      read<CommitInfo[]>('git_log', { path, limit }, (logEntries) => set({ logEntries, logLimit: limit })),

    fetchMoreLog(path) {
      const { logEntries, logLimit } = get();
      if (morePending) return morePending;
      if (logEntries.length < logLimit) return Promise.resolve();
      // The native log has no offset (each row's lanes depend on every row above it), so a page is a longer read.
      const asked = get()
        .fetchLog(path, logLimit + LOG_PAGE)
        .finally(() => {
          if (morePending === asked) morePending = null;
        });
      morePending = asked;
      return asked;
    },

    // Only the newest request's answer is kept: an older one that comes back late would put another file's
    // diff under the file asked for last.
    fetchDiff(path, filePath, staged = false) {
      const ticket = ++diffTicket;
      const asked = { path, filePath: filePath ?? null, staged };
      return read<FileDiff[]>(
        'git_diff',
        asked,
        (diffResults) => {
          if (ticket === diffTicket) set({ diffResults, diffAnswer: { ...asked, ok: true } });
        },
        () => {
          if (ticket === diffTicket) set({ diffAnswer: { ...asked, ok: false } });
        },
      );
    },

    fetchCommitDetail: (path, commitId) =>
      read<CommitDetail>('git_commit_detail', { path, commitId }, (commitDetail) =>
        set({ commitDetail, selectedCommitId: commitId }),
      ),

    fetchCommitDiff: (path, commitId, filePath) =>
      read<FileDiff[]>('git_commit_diff', { path, commitId, filePath: filePath ?? null }, (commitDiffResults) =>
        set({ commitDiffResults }),
      ),

    async refreshAll(path) {
      const s = get();
      await Promise.all([s.fetchRepoInfo(path), s.fetchStatus(path), s.fetchBranches(path), s.fetchRemotes(path)]);
    },

    async initRepo(path) {
      await change(
        '初始化仓库失败: ',
        true,
        run('git_init', { path }, () => get().refreshAll(path)),
      );
    },

    async stageFile(path, filePath) {
      await change(
        '暂存失败: ',
        false,
        run('git_stage', { path, filePath }, () => get().fetchStatus(path)),
      );
    },

    async unstageFile(path, filePath) {
      await change(
        '取消暂存失败: ',
        false,
        run('git_unstage', { path, filePath }, () => get().fetchStatus(path)),
      );
    },

    async stageAll(path) {
      await change(
        '全部暂存失败: ',
        false,
        run('git_stage_all', { path }, () => get().fetchStatus(path)),
      );
    },

    async unstageAll(path) {
      await change(
        '全部取消暂存失败: ',
        false,
        run('git_unstage_all', { path }, () => get().fetchStatus(path)),
      );
    },

    async discardFile(path, filePath) {
      const root = get().repoInfo?.root ?? null;
      const file = root === null ? null : gitPathInProject(root, path, filePath);
      const args = { path, filePath };
      const status = () => get().fetchStatus(path);
      // Git's path is the repository's: the tab it concerns is found through the root. A file outside the project
      // folder has no tab; while the root is not known, every open file is held and read again.
      const body =
        root !== null && file === null
          ? run('git_discard_file', args, status)
          : file === null
            ? runOnFiles('', 'git_discard_file', args, status, ...reloadProjectFiles)
            : runOnFiles(
                file,
                'git_discard_file',
                args,
                status,
                () => project().reloadFile(file),
                () => project().refreshFileTree(),
              );
      await change('放弃更改失败: ', false, body);
    },

    async discardAll(path) {
      await change(
        '放弃所有更改失败: ',
        true,
        runOnFiles('', 'git_discard_all', { path }, () => get().fetchStatus(path), ...reloadProjectFiles),
      );
    },

    commit(path) {
      if (!hasHost()) return Promise.resolve(null);
      const message = get().commitMessage;
      if (message.trim() === '') {
        set({ error: EMPTY_MESSAGE_ERROR });
        return Promise.resolve(null);
      }
      return change('提交失败: ', true, async (live) => {
        // The message goes as typed; only the emptiness test trims it.
        const id = await invoke<string>('git_commit', { path, message });
        if (!live()) return id;
        set({ commitMessage: '', error: null });
        // The summary too: the branch is one commit further ahead of its remote.
        await Promise.all([get().fetchStatus(path), get().fetchLog(path), get().fetchRepoInfo(path)]);
        // A failed push reports itself; the commit stands either way.
        if (live() && get().autoPushAfterCommit && get().remotes.length > 0) await get().push(path);
        return id;
      });
    },

    async checkoutBranch(path, branchName) {
      await change(
        '切换分支失败: ',
        true,
        runOnFiles(
          '',
          'git_checkout_branch',
          { path, branchName },
          () => get().refreshAll(path),
          ...reloadProjectFiles,
        ),
      );
    },

    async createBranch(path, branchName) {
      await change(
        '创建分支失败: ',
        false,
        run('git_create_branch', { path, branchName }, () => get().fetchBranches(path)),
      );
    },

    async deleteBranch(path, branchName) {
      await change(
        '删除分支失败: ',
        false,
        run('git_delete_branch', { path, branchName }, () => get().fetchBranches(path)),
      );
    },

    async addRemote(path, name, url) {
      await change(
        '添加远程仓库失败: ',
        false,
        run('git_add_remote', { path, name, url }, () => get().fetchRemotes(path)),
      );
    },

    async removeRemote(path, name) {
      await change(
        '删除远程仓库失败: ',
        false,
        run('git_remove_remote', { path, name }, () => get().fetchRemotes(path)),
      );
    },

    push(path, remote, setUpstream) {
      // The branch is always HEAD's, which the native side reads itself.
      const args = {
        path,
        ...remoteArg(remote, get().selectedRemote),
        branch: null,
        setUpstream: setUpstream ?? false,
      };
      return change(
        '推送失败: ',
        true,
        run<string>('git_push', args, () => get().fetchRepoInfo(path)),
      );
    },

    pull(path, remote) {
      const args = { path, ...remoteArg(remote, get().selectedRemote) };
      return change(
        '拉取失败: ',
        true,
        runOnFiles<string>('', 'git_pull', args, () => get().refreshAll(path), ...reloadProjectFiles),
      );
    },

    revertCommit(path, commitId) {
      return change(
        '回退提交失败: ',
        true,
        runOnFiles<string>(
          '',
          'git_revert_commit',
          { path, commitId },
          () => Promise.all([get().fetchStatus(path), get().fetchLog(path), get().fetchRepoInfo(path)]),
          ...reloadProjectFiles,
        ),
      );
    },

    async resetToCommit(path, commitId, mode) {
      await change(
        '重置失败: ',
        true,
        runOnFiles(
          '',
          'git_reset_to_commit',
          { path, commitId, mode },
          () => get().refreshAll(path),
          () => get().fetchLog(path),
          ...reloadProjectFiles,
        ),
      );
    },

    reset() {
      generation += 1;
      morePending = null;
      set(PROJECT_STATE);
    },
  };
});
