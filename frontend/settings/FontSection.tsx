import { Box, Typography } from '@mui/material';
import { useLayoutStore, type FontSettings } from '../base/layoutStore';
import { Column, Group, SectionTitle, SelectBox, SliderRow, SwitchRow, TextFieldRow } from './controls';

export const FONT_WEIGHTS: Array<[number, string]> = [
  [100, 'Thin (100)'],
  [200, 'Extra Light (200)'],
  [300, 'Light (300)'],
  [400, 'Regular (400)'],
  [500, 'Medium (500)'],
  [600, 'SemiBold (600)'],
  [700, 'Bold (700)'],
  [800, 'Extra Bold (800)'],
  [900, 'Black (900)'],
];

// The preview's family list: the chosen family first, then monospace fall-backs. A quote or backslash in the
// typed name is escaped so that it cannot end the quoted name early and void the whole list.
export const monospaceStack = (family: string): string =>
  `'${family.replace(/[\\']/g, '\\$&')}', 'Noto Sans Mono', 'Fira Code', 'Consolas', monospace`;

const px = (v: number) => `${v}px`;
const oneDecimal = (v: number) => v.toFixed(1);

const EDITOR_SAMPLE = [
  'function greet(name) {',
  '  return `你好, ${name}!`;',
  '}',
  '',
  '// 连字测试: => !== === <=',
].join('\n');

const TERMINAL_SAMPLE = ['$ npm run build', '> vexorin-ide@1.2.0 build', '> vite build', '', '✓ built in 7.69s'].join(
  '\n',
);

// A size in whole pixels, its line showing the size.
function PxSizeSlider(props: { label: string; min: number; max: number; value: number; onChange(v: number): void }) {
  return (
    <SliderRow
      label={props.label}
      heading={`${props.label}: ${props.value}px`}
      min={props.min}
      max={props.max}
      step={1}
      ticks
      value={props.value}
      format={px}
      onChange={props.onChange}
    />
  );
}

function LineHeightSlider(props: { label: string; value: number; onChange(v: number): void }) {
  return (
    <SliderRow
      label={props.label}
      heading={`${props.label}: ${oneDecimal(props.value)}`}
      min={1}
      max={2.5}
      step={0.1}
      value={props.value}
      format={oneDecimal}
      onChange={props.onChange}
    />
  );
}

function PreviewBox(props: { caption: string; testId: string; sx: Record<string, unknown>; text: string }) {
  return (
    <Box>
      <Typography variant="caption" color="textSecondary">
        {props.caption}
      </Typography>
      <Box
        component="pre"
        data-testid={props.testId}
        sx={{
          m: 0,
          maxWidth: 500,
          p: '12px',
          border: 1,
          borderColor: 'divider',
          borderRadius: '4px',
          bgcolor: 'background.default',
          whiteSpace: 'pre',
          overflowX: 'auto',
          ...props.sx,
        }}
      >
        {props.text}
      </Box>
    </Box>
  );
}

// The editor, interface and terminal fonts with a live preview of the editor and terminal text.
export function FontSection() {
  const f = useLayoutStore((s) => s.fontSettings);
  const set = useLayoutStore((s) => s.setFontSettings);
  const text = (member: 'fontFamily' | 'uiFontFamily' | 'terminalFontFamily') => (value: string) =>
    set({ [member]: value } as Partial<FontSettings>);
  return (
    <Column>
      <SectionTitle title="字体" />
      <Group title="编辑器字体" />
      <TextFieldRow
        label="字体族"
        hint="输入系统已安装的等宽字体名称"
        value={f.fontFamily}
        onChange={text('fontFamily')}
      />
      <PxSizeSlider label="字体大小" min={10} max={24} value={f.fontSize} onChange={(fontSize) => set({ fontSize })} />
      <SelectBox
        label="字重"
        value={String(f.fontWeight)}
        options={FONT_WEIGHTS.map(([value, label]) => ({ value: String(value), label }))}
        onChange={(v) => set({ fontWeight: Number(v) })}
      />
      <LineHeightSlider label="行高" value={f.lineHeight} onChange={(lineHeight) => set({ lineHeight })} />
      <SliderRow
        label="字间距"
        heading={`字间距: ${oneDecimal(f.letterSpacing)}px`}
        min={-1}
        max={5}
        step={0.1}
        value={f.letterSpacing}
        format={px}
        onChange={(letterSpacing) => set({ letterSpacing })}
      />
      <SwitchRow
        label="启用连字"
        caption="如 => !== 等符号组合显示为连字"
        checked={f.ligatures}
        onChange={(ligatures) => set({ ligatures })}
      />

      <Group title="界面字体" />
      <TextFieldRow
        label="UI 字体族"
        hint="菜单、侧边栏、标签页等界面元素使用的字体"
        value={f.uiFontFamily}
        onChange={text('uiFontFamily')}
      />
      <PxSizeSlider
        label="UI 字体大小"
        min={10}
        max={18}
        value={f.uiFontSize}
        onChange={(uiFontSize) => set({ uiFontSize })}
      />

      <Group title="终端字体" />
      <TextFieldRow
        label="终端字体族"
        hint="集成终端使用的字体"
        value={f.terminalFontFamily}
        onChange={text('terminalFontFamily')}
      />
      <PxSizeSlider
        label="终端字体大小"
        min={10}
        max={24}
        value={f.terminalFontSize}
        onChange={(terminalFontSize) => set({ terminalFontSize })}
      />
      <LineHeightSlider
        label="终端行高"
        value={f.terminalLineHeight}
        onChange={(terminalLineHeight) => set({ terminalLineHeight })}
      />

      <Group title="渲染" />
      <SelectBox
        label="字体平滑"
        value={f.fontSmoothing}
        options={[
          { value: 'auto', label: '自动' },
          { value: 'antialiased', label: '抗锯齿' },
          { value: 'none', label: '无' },
        ]}
        onChange={(fontSmoothing) => set({ fontSmoothing })}
      />

      <Group title="预览" />
      <PreviewBox
        caption="编辑器字体"
        testId="editor-font-preview"
        text={EDITOR_SAMPLE}
        sx={{
          fontFamily: monospaceStack(f.fontFamily),
          fontSize: px(f.fontSize),
          fontWeight: f.fontWeight,
          lineHeight: f.lineHeight,
          letterSpacing: px(f.letterSpacing),
          fontVariantLigatures: f.ligatures ? 'normal' : 'none',
          WebkitFontSmoothing: f.fontSmoothing,
        }}
      />
      <PreviewBox
        caption="终端字体"
        testId="terminal-font-preview"
        text={TERMINAL_SAMPLE}
        sx={{
          fontFamily: monospaceStack(f.terminalFontFamily),
          fontSize: px(f.terminalFontSize),
          lineHeight: f.terminalLineHeight,
          color: 'text.primary',
        }}
      />
    </Column>
  );
}
