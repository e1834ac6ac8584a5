import { Box } from '@mui/material';
import { useLayoutStore } from '../base/layoutStore';
import { BackgroundImageSection } from './BackgroundImageSection';
import {
  Column,
  Dimmed,
  Group,
  HintBox,
  SectionTitle,
  SelectBox,
  SliderRow,
  SwitchRow,
  type SelectOption,
} from './controls';
import { NotificationSection } from './NotificationSection';

const BUILT_IN_THEMES: SelectOption[] = [
  { value: 'light', label: '浅色' },
  { value: 'dark', label: '深色' },
  { value: 'highContrast', label: '高对比度' },
];

const GPU_HINT =
  '提示：亚克力效果依赖 backdrop-filter CSS 属性，需要浏览器/WebView 支持。 GPU 加速通过 CSS transform: translateZ(0) 和 ' +
  'will-change 将元素提升到独立合成层， 覆盖范围包括：标签栏、侧边栏、底部面板、AI 聊天、Git 面板、终端、 右键菜单、' +
  '状态栏及拖拽分隔条等频繁滚动/动画区域。 可能增加显存占用。如遇到渲染异常，请尝试关闭这些选项。';

function ThemeDot({ color }: { color: string }) {
  return (
    <Box
      component="span"
      sx={{
        display: 'inline-block',
        width: 12,
        height: 12,
        borderRadius: '50%',
        bgcolor: color,
        border: 1,
        borderColor: 'divider',
        mr: '8px',
        verticalAlign: 'middle',
      }}
    />
  );
}

export function AppearanceSection() {
  const s = useLayoutStore();
  const a = s.appearanceSettings;
  const themeOptions: SelectOption[] = [
    ...BUILT_IN_THEMES,
    ...s.customThemes.map((t, i) => ({
      value: t.id,
      dividerBefore: i === 0,
      label: (
        <>
          <ThemeDot color={String(t.colors?.primary ?? '')} />
          {t.name}
        </>
      ),
    })),
  ];
  return (
    <Column>
      <SectionTitle title="外观" />
      <SelectBox
        label="主题"
        value={s.themeMode}
        options={themeOptions}
        onChange={s.setThemeMode}
        testId="theme-mode"
      />
      <SliderRow
        label="界面缩放"
        min={50}
        max={200}
        step={10}
        ticks
        value={a.uiScale}
        format={(v) => `${v}%`}
        onChange={(v) => s.setAppearanceSettings({ uiScale: v })}
      />

      <Group title="亚克力模糊效果" />
      <SwitchRow
        label="启用亚克力效果"
        caption="为面板添加毛玻璃模糊背景"
        checked={s.acrylicEnabled}
        onChange={s.setAcrylicEnabled}
      />
      <Dimmed when={!s.acrylicEnabled}>
        <SliderRow
          label="模糊强度"
          min={4}
          max={32}
          step={2}
          value={s.acrylicBlur}
          format={(v) => `${v}px`}
          onChange={s.setAcrylicBlur}
        />
      </Dimmed>
      <Dimmed when={!s.acrylicEnabled}>
        <SliderRow
          label="背景透明度"
          min={0.3}
          max={0.95}
          step={0.05}
          value={s.acrylicOpacity}
          format={(v) => `${Math.round(v * 100)}%`}
          onChange={s.setAcrylicOpacity}
        />
      </Dimmed>

      <Group title="性能" />
      <SwitchRow
        label="GPU 硬件加速"
        caption="使用 GPU 渲染界面元素，提升滚动和动画流畅度"
        checked={s.gpuAcceleration}
        onChange={s.setGpuAcceleration}
      />
      <HintBox>{GPU_HINT}</HintBox>

      <Group />
      <SwitchRow
        label="显示菜单栏"
        checked={a.showMenuBar}
        onChange={(v) => s.setAppearanceSettings({ showMenuBar: v })}
      />
      <SwitchRow
        label="显示状态栏"
        checked={a.showStatusBar}
        onChange={(v) => s.setAppearanceSettings({ showStatusBar: v })}
      />
      <SwitchRow
        label="启用动画效果"
        checked={a.enableAnimations}
        onChange={(v) => s.setAppearanceSettings({ enableAnimations: v })}
      />

      <Group title="通知" />
      <NotificationSection />

      <Group title="背景图片" />
      <BackgroundImageSection />
    </Column>
  );
}
