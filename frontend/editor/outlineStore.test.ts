import { beforeEach, expect, test, vi } from 'vitest';
import type { ElementNode } from './compilerRecords';

// The compiler client as the outline store sees it: a generation the test moves and answers it releases.
const client = vi.hoisted(() => ({
  generation: 0,
  answers: [] as Array<{ path: string; resolve(v: unknown): void; reject(e: unknown): void }>,
}));
vi.mock('./compilerWorkerClient', () => ({
  getProjectGeneration: () => client.generation,
  sourceElements: (path: string) => new Promise((resolve, reject) => client.answers.push({ path, resolve, reject })),
}));
const { useOutlineStore } = await import('./outlineStore');
const store = () => useOutlineStore.getState();
const initial = useOutlineStore.getState();

const element = (name: string): ElementNode => ({
  element: {
    kind: 1,
    name,
    detail: '',
    range: { startLine: 0, startCol: 0, endLine: 1, endCol: 0 },
    identifierRange: { startLine: 0, startCol: 0, endLine: 0, endCol: 0 },
  },
  children: [],
});

beforeEach(() => {
  client.generation = 0;
  client.answers.length = 0;
  useOutlineStore.setState(initial, true);
});

test('an answer is stored for its file; a refused request gives that file an empty outline', async () => {
  const a = store().refresh('a.vx');
  client.answers[0].resolve([element('甲')]);
  await a;
  expect(store()).toMatchObject({ cachedFile: 'a.vx', elements: [element('甲')], version: 1 });
  const b = store().refresh('b.vx');
  client.answers[1].reject(new Error('未打开项目'));
  await b;
  expect(store()).toMatchObject({ cachedFile: 'b.vx', elements: [], version: 2 });
});

test('answers that come back after a project switch leave the store as the reset left it', async () => {
  const answered = store().refresh('a.vx');
  const refused = store().refresh('b.vx');
  client.generation = 1;
  store().clear();
  client.answers[0].resolve([element('旧')]);
  client.answers[1].reject(new Error('Project switching, request cancelled'));
  await Promise.all([answered, refused]);
  expect(store()).toMatchObject({ cachedFile: null, elements: [], version: 1 });
});

test('of two refreshes in flight, the one answered last wins', async () => {
  const first = store().refresh('a.vx');
  const second = store().refresh('b.vx');
  client.answers[1].resolve([element('乙')]);
  await second;
  client.answers[0].resolve([element('甲')]);
  await first;
  expect(store().cachedFile).toBe('a.vx');
  expect(store().version).toBe(2);
});

test('an answer equal to the last keeps the stored list; one that changed keeps the elements it did not change', async () => {
  const answer = async (elements: ElementNode[]) => {
    const done = store().refresh('a.vx');
    client.answers.at(-1)!.resolve(structuredClone(elements));
    await done;
    return store().elements;
  };
  const first = await answer([element('甲'), element('乙')]);
  expect(await answer([element('甲'), element('乙')])).toBe(first);
  const renamed = await answer([element('甲'), element('丙')]);
  expect(renamed).not.toBe(first);
  expect(renamed[0]).toBe(first[0]);
  expect(renamed[1]).toEqual(element('丙'));
  expect(store().version).toBe(3);
});
