import { useLayoutStore, type TerminalSettings } from '../base/layoutStore';
import { TERMINAL_SHELLS } from '../base/terminalShells';
import { Column, Group, HintBox, SectionTitle, SelectBox, SliderRow, SwitchRow, TextFieldRow } from './controls';

type SwitchMember = {
  [K in keyof TerminalSettings]: TerminalSettings[K] extends boolean ? K : never;
}[keyof TerminalSettings];

const HINT =
  '提示：部分设置需要重新创建终端才能生效。终端支持 Ctrl+C 复制（有选区时）、Ctrl+V 粘贴、Ctrl+A 全选等快捷键。';

// The integrated terminal's preferences, and the terminal font values also edited in the font section (here
// with a shorter line-height range, so a value set there beyond 2 shows with this slider at its end).
export function TerminalSection() {
  const t = useLayoutStore((s) => s.terminalSettings);
  const f = useLayoutStore((s) => s.fontSettings);
  const setTerminal = useLayoutStore((s) => s.setTerminalSettings);
  const setFont = useLayoutStore((s) => s.setFontSettings);
  const switchRow = (member: SwitchMember, label: string, caption?: string) => (
    <SwitchRow label={label} caption={caption} checked={t[member]} onChange={(v) => setTerminal({ [member]: v })} />
  );
  return (
    <Column>
      <SectionTitle title="终端" />
      <Group title="Shell" />
      <SelectBox
        label="默认 Shell"
        value={t.defaultShell}
        options={TERMINAL_SHELLS}
        onChange={(defaultShell) => setTerminal({ defaultShell })}
      />

      <Group title="光标" />
      <SelectBox
        label="光标样式"
        value={t.cursorStyle}
        options={[
          { value: 'block', label: '方块 (Block)' },
          { value: 'underline', label: '下划线 (Underline)' },
          { value: 'bar', label: '竖线 (Bar)' },
        ]}
        onChange={(cursorStyle) => setTerminal({ cursorStyle })}
      />
      {switchRow('cursorBlink', '光标闪烁')}

      <Group title="字体" />
      <TextFieldRow
        label="终端字体"
        hint="推荐使用等宽字体"
        value={f.terminalFontFamily}
        onChange={(terminalFontFamily) => setFont({ terminalFontFamily })}
      />
      <SliderRow
        label="字体大小"
        heading={`字体大小: ${f.terminalFontSize}px`}
        min={10}
        max={24}
        step={1}
        value={f.terminalFontSize}
        format={String}
        onChange={(terminalFontSize) => setFont({ terminalFontSize })}
      />
      <SliderRow
        label="行高"
        heading={`行高: ${f.terminalLineHeight}`}
        min={1}
        max={2}
        step={0.1}
        value={f.terminalLineHeight}
        format={String}
        onChange={(terminalLineHeight) => setFont({ terminalLineHeight })}
      />
      {switchRow('enableLigatures', '启用连字')}

      <Group title="滚动" />
      <SliderRow
        label="回滚缓冲区"
        heading={`回滚缓冲区: ${t.scrollback} 行`}
        min={100}
        max={10000}
        step={100}
        value={t.scrollback}
        format={String}
        onChange={(scrollback) => setTerminal({ scrollback })}
      />

      <Group title="交互" />
      {switchRow('copyOnSelect', '选中即复制', '选中文本后自动复制到剪贴板')}
      {switchRow('rightClickPaste', '右键粘贴', '右键点击时粘贴剪贴板内容')}
      {switchRow('bellSound', '响铃声音')}
      <HintBox>{HINT}</HintBox>
    </Column>
  );
}
