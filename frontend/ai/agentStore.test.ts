import { beforeEach, describe, expect, test, vi } from 'vitest';

// The native path check: paths under /proj/escape lead outside the project through a link.
const invoked: Array<[string, Record<string, unknown>]> = [];
vi.mock('../base/host', () => ({
  hasHost: () => true,
  invoke: async (cmd: string, args: Record<string, unknown>) => {
    invoked.push([cmd, args]);
    if (cmd === 'check_agent_path' && String(args.path).startsWith('/proj/escape'))
      throw `路径位于项目之外: ${args.path}`;
    return null;
  },
}));

const {
  AGENT_STORAGE_KEY,
  REFUSALS,
  checkToolPaths,
  confirmInsideProject,
  createAgentStore,
  defaultPermissionConfig,
  needsConfirmation,
  offeredTools,
} = await import('./agentStore');

beforeEach(() => {
  localStorage.clear();
  invoked.length = 0;
});

describe('path checks', () => {
  const config = defaultPermissionConfig();
  const outside = { ...config, allowOutsideProject: true };
  const rule = (path: string, pattern: string) => REFUSALS.pathRule(path, pattern);
  // [tool, paths as the model wrote them, configuration, refusal or the full paths the tool is to use]
  const cases: Array<[string, string[], typeof config, string | string[]]> = [
    ['read_file', ['.//.git/config'], config, rule('.git/config', '.git/**')],
    ['read_file', ['./.git/config'], config, rule('.git/config', '.git/**')],
    ['read_file', ['.git'], config, rule('.git', '.git/**')],
    ['read_file', ['NODE_MODULES/x/y.js'], config, rule('NODE_MODULES/x/y.js', 'node_modules/**')],
    ['read_file', ['node_modules'], config, rule('node_modules', 'node_modules/**')],
    ['read_file', ['.env.local'], config, rule('.env.local', '.env*')],
    ['read_file', ['config/.env'], config, ['/proj/config/.env']],
    ['read_file', ['a/../../x'], config, REFUSALS.parent],
    ['read_file', ['x\\..\\..\\y'], config, REFUSALS.parent],
    ['read_file', ['..'], outside, REFUSALS.parent],
    ['read_file', ['notes..txt'], config, ['/proj/notes..txt']],
    ['read_file', ['/etc/passwd'], config, REFUSALS.absolute],
    ['read_file', ['\\etc\\passwd'], config, REFUSALS.absolute],
    ['read_file', ['/etc/passwd'], outside, ['/proj/etc/passwd']],
    ['read_file', ['//.git/config'], outside, rule('.git/config', '.git/**')],
    ['read_file', ['C:\\x.txt'], config, ['/proj/C:/x.txt']],
    ['read_file', ['exe'], config, REFUSALS.extension('.exe')],
    ['read_file', ['tools/run.EXE'], outside, REFUSALS.extension('.EXE')],
    ['read_file', ['keys/'], config, ['/proj/keys']],
    ['read_file', [' ./src/./a.vx/ '], config, ['/proj/src/a.vx']],
    ['read_file', ['src//lib\\b.vx'], config, ['/proj/src/lib/b.vx']],
    ['read_file', [''], config, ['/proj']],
    ['read_file', ['.'], config, ['/proj']],
    ['delete_file', ['./'], config, REFUSALS.projectRoot],
    ['delete_file', ['.'], config, REFUSALS.projectRoot],
    ['delete_file', ['src/a.vx'], config, ['/proj/src/a.vx']],
    ['rename_path', ['src/a.vx', ''], config, REFUSALS.projectRoot],
    ['rename_path', ['src/a.vx', 'node_modules/a.vx'], config, rule('node_modules/a.vx', 'node_modules/**')],
    ['rename_path', ['src/a.vx', 'src/b.vx'], config, ['/proj/src/a.vx', '/proj/src/b.vx']],
  ];
  test.each(cases)('%s %j', (tool, paths, cfg, expected) => {
    const result = checkToolPaths(tool, '/proj/', paths, cfg);
    if (typeof expected === 'string') expect(result).toEqual({ error: expected });
    else expect('paths' in result && result.paths.map((p) => p.full)).toEqual(expected);
  });

  test('a path that passes the text checks still has to be confirmed inside by the native side', async () => {
    const ok = checkToolPaths('read_file', '/proj', ['escape/passwd'], config);
    if (!('paths' in ok)) throw new Error(ok.error);
    expect(await confirmInsideProject('/proj', ok.paths)).toBe('路径位于项目之外: /proj/escape/passwd');
    expect(invoked).toEqual([['check_agent_path', { projectPath: '/proj', path: '/proj/escape/passwd' }]]);
    const inside = checkToolPaths('rename_path', '/proj', ['a', 'b'], config);
    if (!('paths' in inside)) throw new Error(inside.error);
    expect(await confirmInsideProject('/proj', inside.paths)).toBeNull();
  });
});

describe('confirmation and offer', () => {
  test('supervised mode asks for every call, autonomous only for tools that require it', () => {
    const config = defaultPermissionConfig();
    expect(needsConfirmation('read_file', config)).toBe(true);
    const autonomous = { ...config, mode: 'autonomous' as const };
    expect(needsConfirmation('read_file', autonomous)).toBe(false);
    expect(needsConfirmation('edit_file', autonomous)).toBe(true);
    expect(offeredTools(config)).toEqual(['read_file', 'create_file', 'edit_file', 'create_directory', 'rename_path']);
  });

  test('two waiting calls are shown and decided in the order they asked; a reset refuses what waits', async () => {
    const store = createAgentStore(null);
    const s = () => store.getState();
    const first = s().addToolCall({ toolName: 'edit_file', args: { path: 'a' } });
    const second = s().addToolCall({ toolName: 'create_file', args: { path: 'b' } });
    const [a, b] = s().toolCalls;
    const decisions: string[] = [];
    const firstAnswer = s()
      .requestApproval(a)
      .then((ok) => decisions.push(`${first} ${ok}`));
    const secondAnswer = s()
      .requestApproval(b)
      .then((ok) => decisions.push(`${second} ${ok}`));
    expect(s().pendingApproval?.id).toBe(first);
    s().answerApproval(false);
    await firstAnswer;
    expect(s().pendingApproval?.id).toBe(second);
    s().answerApproval(true);
    await secondAnswer;
    expect(decisions).toEqual([`${first} false`, `${second} true`]);
    expect(s().pendingApproval).toBeNull();

    const third = s().requestApproval(a);
    const fourth = s().requestApproval(b);
    s().setPendingApproval(null);
    expect(await Promise.all([third, fourth])).toEqual([false, false]);
    expect(s().pendingApproval).toBeNull();
  });

  test('ending the turn refuses what waits and stops every turn still registered, once', async () => {
    const store = createAgentStore(null);
    const s = () => store.getState();
    const stops: string[] = [];
    const doneA = s().beginTurn(() => stops.push('a'));
    s().beginTurn(() => stops.push('b'));
    const ended = s().beginTurn(() => stops.push('ended'));
    ended();
    s().setAgentRunning(true);
    s().addToolCall({ toolName: 'run_terminal', args: { command: 'ls' } });
    const waiting = s().requestApproval(s().toolCalls[0]);
    s().endTurn();
    expect(await waiting).toBe(false);
    expect(stops).toEqual(['a', 'b']);
    expect(s()).toMatchObject({ pendingApproval: null, agentRunning: false });
    // A turn that unregisters after the end changes nothing; a second end stops nobody again.
    doneA();
    s().endTurn();
    expect(stops).toEqual(['a', 'b']);
  });
  test('tool call records: ids, status, and updates that change nothing notify nobody', () => {
    const store = createAgentStore(null);
    const id = store.getState().addToolCall({ toolName: 'read_file', args: {} });
    expect(id).toMatch(/^tc-\d+-[0-9a-z]{1,4}$/);
    expect(store.getState().toolCalls[0]).toMatchObject({ status: 'pending', toolName: 'read_file' });
    let notified = 0;
    store.subscribe(() => notified++);
    store.getState().updateToolCall(id, { status: 'pending' });
    store.getState().updateToolCall('tc-none', { status: 'done' });
    expect(notified).toBe(0);
    store.getState().updateToolCall(id, { status: 'done' });
    expect(notified).toBe(1);
    store.getState().incrementTurnCallCount();
    store.getState().clearToolCalls();
    expect(store.getState()).toMatchObject({ toolCalls: [], turnCallCount: 0 });
  });
});

describe('"vexorin-agent"', () => {
  test('the switch and the configuration are written after every change and come back whole', () => {
    const store = createAgentStore(null);
    store.getState().setAgentEnabled(true);
    store.getState().setPermissionConfig({
      mode: 'autonomous',
      permissions: store.getState().permissionConfig.permissions.filter((p) => p.tool !== 'read_file'),
    });
    store.getState().addPathRule({ pattern: 'docs/**', mode: 'deny', description: '禁止操作 docs/**' });
    const text = localStorage.getItem(AGENT_STORAGE_KEY)!;
    expect(Object.keys(JSON.parse(text).state)).toEqual(['agentEnabled', 'permissionConfig']);
    const again = createAgentStore(text).getState();
    expect(again.agentEnabled).toBe(true);
    expect(again.permissionConfig.mode).toBe('autonomous');
    // Not merged with the defaults: the removed row stays removed.
    expect(again.permissionConfig.permissions.map((p) => p.tool)).not.toContain('read_file');
    expect(again.permissionConfig.pathRules.at(-1)).toMatchObject({
      pattern: 'docs/**',
      id: expect.stringMatching(/^rule-/),
    });
  });

  const config = defaultPermissionConfig();
  test.each<[string, Record<string, unknown>, unknown, string[]]>([
    [
      'permissions of no rows keep the default rows and the other members',
      { agentEnabled: true, permissionConfig: { mode: 'autonomous', permissions: [1, null] } },
      { agentEnabled: true, permissionConfig: { ...config, mode: 'autonomous' } },
      ['permissionConfig.permissions.0', 'permissionConfig.permissions.1'],
    ],
    [
      'a configuration as null',
      { permissionConfig: null },
      { agentEnabled: false, permissionConfig: config },
      ['permissionConfig'],
    ],
    [
      'members of wrong types, and a row lacking its label',
      {
        agentEnabled: 'yes',
        permissionConfig: {
          mode: 'chaos',
          maxFileSizeBytes: 'big',
          blockedExtensions: ['.a', 3],
          pathRules: [],
          permissions: [{ tool: 'read_file', enabled: false }],
        },
      },
      {
        agentEnabled: false,
        permissionConfig: {
          ...config,
          blockedExtensions: ['.a'],
          pathRules: [],
          permissions: [{ ...config.permissions[0], enabled: false }],
        },
      },
      [
        'agentEnabled',
        'permissionConfig.mode',
        'permissionConfig.maxFileSizeBytes',
        'permissionConfig.blockedExtensions.1',
      ],
    ],
    [
      'path rules as a text',
      { permissionConfig: { pathRules: 'x' } },
      { agentEnabled: false, permissionConfig: config },
      ['permissionConfig.pathRules'],
    ],
  ])('a damaged member: %s', (_name, state, expected, named) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    try {
      const s = createAgentStore(JSON.stringify({ state, version: 0 })).getState();
      expect({ agentEnabled: s.agentEnabled, permissionConfig: s.permissionConfig }).toEqual(expected);
      const members = warn.mock.calls.map((c) => /vexorin-agent\.(\S+) /.exec(String(c[0]))?.[1]);
      expect(members.sort()).toEqual([...named].sort());
    } finally {
      warn.mockRestore();
    }
  });

  test.each(['not json', JSON.stringify({ state: { agentEnabled: true }, version: 1 })])(
    'a stored value %j is ignored',
    (text) => {
      const s = createAgentStore(text).getState();
      expect(s.agentEnabled).toBe(false);
      expect(s.permissionConfig).toEqual(defaultPermissionConfig());
    },
  );
});
