import { useLayoutStore, type EditorSettings } from '../base/layoutStore';
import { Column, Dimmed, Group, SectionTitle, SelectBox, SliderRow, SwitchRow } from './controls';

type SwitchMember = {
  [K in keyof EditorSettings]: EditorSettings[K] extends boolean ? K : never;
}[keyof EditorSettings];

const DISPLAY_SWITCHES: Array<[SwitchMember, string]> = [
  ['showLineNumbers', '显示行号'],
  ['wordWrap', '自动换行'],
  ['renderWhitespace', '渲染空白字符'],
  ['highlightActiveLine', '高亮当前行'],
];

const SMART_EDIT_SWITCHES: Array<[SwitchMember, string]> = [
  ['autoSave', '自动保存'],
  ['bracketPairHighlight', '括号配对高亮'],
  ['matchBrackets', '括号匹配'],
  ['autoCloseBrackets', '自动关闭括号'],
  ['autoCloseQuotes', '自动关闭引号'],
];

const MINIMAP_MARKS = [1, 2, 3].map((value) => ({ value, label: `${value}x` }));

// How the code editor behaves and looks; the editor follows every change at once.
export function EditorSection() {
  const e = useLayoutStore((s) => s.editorSettings);
  const set = useLayoutStore((s) => s.setEditorSettings);
  const switchRow = ([member, label]: [SwitchMember, string], caption?: string) => (
    <SwitchRow
      key={member}
      label={label}
      caption={caption}
      checked={e[member]}
      onChange={(v) => set({ [member]: v })}
    />
  );
  return (
    <Column>
      <SectionTitle title="编辑器" />
      <Group title="缩进" />
      <SelectBox
        label="缩进类型"
        value={e.indentType}
        options={[
          { value: 'spaces', label: '空格' },
          { value: 'tabs', label: 'Tab' },
        ]}
        onChange={(indentType) => set({ indentType })}
      />
      <SelectBox
        label="Tab 大小"
        value={String(e.tabSize)}
        options={[2, 4, 8].map((n) => ({ value: String(n), label: `${n} 空格` }))}
        onChange={(v) => set({ tabSize: Number(v) })}
      />

      <Group title="光标" />
      <SelectBox
        label="光标样式"
        value={e.cursorStyle}
        options={[
          { value: 'line', label: '竖线 (Line)' },
          { value: 'block', label: '方块 (Block)' },
          { value: 'underline', label: '下划线 (Underline)' },
        ]}
        onChange={(cursorStyle) => set({ cursorStyle })}
      />
      {switchRow(['cursorBlink', '光标闪烁'])}

      <Group title="缩略图 (Minimap)" />
      {switchRow(['minimap', '显示缩略图'])}
      <Dimmed when={!e.minimap}>
        <SliderRow
          label="缩略图缩放"
          heading={`缩略图缩放: ${e.minimapScale}x`}
          min={1}
          max={3}
          step={1}
          marks={MINIMAP_MARKS}
          value={e.minimapScale}
          format={(v) => `${v}x`}
          onChange={(minimapScale) => set({ minimapScale })}
        />
      </Dimmed>

      <Group title="滚动" />
      <SelectBox
        label="滚动行为"
        value={e.smoothScrolling}
        options={[
          { value: 'smooth', label: '平滑滚动' },
          { value: 'auto', label: '默认' },
        ]}
        onChange={(smoothScrolling) => set({ smoothScrolling })}
      />
      {switchRow(['scrollBeyondLastLine', '滚动超过最后一行'], '允许滚动到文件末尾之后')}

      <Group title="显示" />
      {DISPLAY_SWITCHES.map((row) => switchRow(row))}

      <Group title="智能编辑" />
      {SMART_EDIT_SWITCHES.map((row) => switchRow(row))}
    </Column>
  );
}
