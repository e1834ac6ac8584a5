// @vitest-environment node
import type { UIMessage } from 'ai';
import { describe, expect, test } from 'vitest';
import {
  CUT_MARK,
  TOOL_OUTPUT_LIMIT,
  activeFileLabel,
  attachmentChips,
  collectToolParts,
  contextChips,
  messageText,
  toolOutputText,
  toolStateLabel,
} from './chatParts';

const message = (parts: unknown[]): Pick<UIMessage, 'parts'> => ({ parts: parts as UIMessage['parts'] });

describe('a message', () => {
  const reply = message([
    { type: 'step-start' },
    { type: 'text', text: '先读' },
    { type: 'tool-read_file', toolCallId: 'c1', state: 'output-available', input: { path: 'a' }, output: 'x' },
    { type: 'text', text: '再改。' },
    { type: 'dynamic-tool', toolName: 'edit_file', toolCallId: 'c2', state: 'output-error', errorText: 'no' },
    { type: 'tool-create_file' },
  ]);

  test('joins its text parts around tool calls without a separator', () => {
    expect(messageText(reply)).toBe('先读再改。');
  });

  test('lists its tool calls in part order, filling in what a part leaves out', () => {
    expect(collectToolParts(reply)).toEqual([
      { toolName: 'read_file', toolCallId: 'c1', state: 'output-available', input: { path: 'a' }, output: 'x' },
      { toolName: 'edit_file', toolCallId: 'c2', state: 'output-error', errorText: 'no' },
      { toolName: 'create_file', toolCallId: '', state: 'output-available' },
    ]);
  });
});

describe('a tool card', () => {
  test.each([
    ['output-error', false, '❌ 错误', 'error'],
    ['output-available', false, '✅ 完成', 'success'],
    ['input-available', false, '⏳ 执行中', 'info'],
    ['input-streaming', false, '⏳ 执行中', 'info'],
    ['input-available', true, '⏳ 等待确认', 'warning'],
  ])('state %s (waiting %s) reads %s', (state, waiting, label, tone) => {
    expect(toolStateLabel(state, waiting)).toEqual({ label, tone });
  });

  test('shows a text result as it is and anything else as indented JSON, cut after 2000 characters', () => {
    expect(toolOutputText('a\n"b"')).toBe('a\n"b"');
    expect(toolOutputText({ error: '用户拒绝' })).toBe('{\n  "error": "用户拒绝"\n}');
    const whole = 'x'.repeat(TOOL_OUTPUT_LIMIT);
    expect(toolOutputText(whole)).toBe(whole);
    expect(toolOutputText(`${whole}y`)).toBe(`${whole}\n${CUT_MARK}`);
    expect(toolOutputText({ content: 'z'.repeat(3000) }).endsWith(`\n${CUT_MARK}`)).toBe(true);
  });
});

describe('the rows under the conversation', () => {
  test('attachment chips name the last part; folders keep their mark', () => {
    expect(attachmentChips(['src/lib/', 'README.md', 'src/a/b.vx'])).toEqual([
      { entry: 'src/lib/', label: '📁 lib', folder: true },
      { entry: 'README.md', label: 'README.md', folder: false },
      { entry: 'src/a/b.vx', label: 'b.vx', folder: false },
    ]);
  });

  test('the active-file chip shows the last path part, also of a diff tab', () => {
    expect(activeFileLabel('src/main.vx')).toBe('main.vx');
    expect(activeFileLabel('diff://staged/src/界面/主页.vx')).toBe('主页.vx');
    expect(activeFileLabel('README.md')).toBe('README.md');
  });

  const none = {
    enabledRules: 0,
    enabledSkills: 0,
    includeActiveFile: false,
    activeTab: null,
    useCodeIndex: false,
    indexExists: false,
    agentEnabled: false,
  };
  test.each([
    ['nothing on', none, []],
    [
      'everything on, index built',
      {
        ...none,
        enabledRules: 3,
        enabledSkills: 1,
        includeActiveFile: true,
        activeTab: 'a/b.vx',
        useCodeIndex: true,
        indexExists: true,
        agentEnabled: true,
      },
      ['3 规则', '1 技能', 'b.vx', '索引就绪', 'Agent (AI SDK)'],
    ],
    ['the file switch on without a tab', { ...none, includeActiveFile: true }, []],
    ['a tab with the file switch off', { ...none, activeTab: 'a.vx' }, []],
    ['the index switch on without an index', { ...none, useCodeIndex: true }, ['索引未建']],
  ])('context chips with %s', (_what, state, labels) => {
    expect(contextChips(state).map((c) => c.label)).toEqual(labels);
  });
});
