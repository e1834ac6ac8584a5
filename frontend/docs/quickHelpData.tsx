// The quick help panel's fixed texts. The shortcut reference is a copy, not a view of the stored key bindings:
// the bindings are display-only, and the reference reads the same whatever they say.
import BugReportIcon from '@mui/icons-material/BugReportOutlined';
import CallSplitIcon from '@mui/icons-material/CallSplit';
import CodeIcon from '@mui/icons-material/Code';
import EditIcon from '@mui/icons-material/EditOutlined';
import FolderIcon from '@mui/icons-material/FolderOutlined';
import PaletteIcon from '@mui/icons-material/PaletteOutlined';
import SearchIcon from '@mui/icons-material/Search';
import SettingsIcon from '@mui/icons-material/SettingsOutlined';
import SmartToyIcon from '@mui/icons-material/SmartToyOutlined';
import TerminalIcon from '@mui/icons-material/Terminal';
import type { ReactNode } from 'react';
import { terminalShellList } from '../base/terminalShells';
import { SOURCE_EXTENSION } from './docContent';

export const quickStartSteps = [
  { step: '1', text: '点击顶部项目名称 → 「打开项目」选择文件夹' },
  { step: '2', text: '在左侧文件浏览器中点击文件开始编辑' },
  { step: '3', text: '右键文件树空白处可新建文件或文件夹' },
  { step: '4', text: 'Ctrl + S 保存，Ctrl + Z 撤销' },
  { step: '5', text: 'Ctrl + ` 打开终端，运行命令' },
  { step: '6', text: '右侧 AI 助手面板可进行智能对话' },
];

export interface ShortcutGroup {
  title: string;
  items: { keys: string; label: string }[];
}

export const shortcutGroups: ShortcutGroup[] = [
  {
    title: '文件操作',
    items: [
      { keys: 'Ctrl + S', label: '保存文件' },
      { keys: 'Ctrl + N', label: '新建文件' },
      { keys: 'Ctrl + W', label: '关闭标签页' },
      { keys: 'Ctrl + ,', label: '打开设置' },
    ],
  },
  {
    title: '编辑操作',
    items: [
      { keys: 'Ctrl + Z', label: '撤销' },
      { keys: 'Ctrl + Shift + Z', label: '重做' },
      { keys: 'Ctrl + /', label: '切换注释' },
      { keys: 'Ctrl + Shift + K', label: '删除行' },
      { keys: 'Ctrl + Shift + D', label: '复制行' },
      { keys: 'Alt + ↑/↓', label: '上下移动行' },
      { keys: 'Ctrl + Shift + F', label: '格式化文档' },
    ],
  },
  {
    title: '查找与导航',
    items: [
      { keys: 'Ctrl + F', label: '查找' },
      { keys: 'Ctrl + H', label: '替换' },
      { keys: 'Ctrl + G', label: '跳转到行' },
      { keys: 'F3 / Shift + F3', label: '查找下/上一个' },
      { keys: 'Ctrl + Shift + P', label: '命令面板' },
    ],
  },
  {
    title: '视图控制',
    items: [
      { keys: 'Ctrl + B', label: '切换侧边栏' },
      { keys: 'Ctrl + `', label: '切换终端' },
      { keys: 'Ctrl + = / -', label: '放大 / 缩小' },
    ],
  },
  {
    title: '运行与调试',
    items: [
      { keys: 'F5', label: '运行' },
      { keys: 'F9', label: '调试' },
    ],
  },
];

export interface FeatureGuideCard {
  icon: ReactNode;
  title: string;
  content: string;
}

const icon = { fontSize: 16 } as const;

export const featureGuideCards: FeatureGuideCard[] = [
  {
    icon: <FolderIcon sx={icon} />,
    title: '项目管理',
    content:
      '点击顶部栏的项目名称可以切换项目或打开新项目。左侧「项目浏览器」面板显示文件树，右键可以新建、重命名和删除文件与文件夹。',
  },
  {
    icon: <EditIcon sx={icon} />,
    title: '代码编辑',
    content:
      `编辑器提供多标签页、语法高亮、代码补全、括号匹配和自动缩进。VexOrin（${SOURCE_EXTENSION}）文件还支持转到定义、` +
      '查找引用和重命名。',
  },
  {
    icon: <SearchIcon sx={icon} />,
    title: '搜索',
    content: '左侧「搜索」面板在整个项目中搜索；在编辑器中按 Ctrl + F 查找，Ctrl + H 替换。',
  },
  {
    icon: <CallSplitIcon sx={icon} />,
    title: 'Git 版本控制',
    content:
      '左侧「Git」面板可以暂存、提交、管理分支、推送和拉取，点击文件查看差异。底部「Git 日志」标签显示提交历史和分支图。',
  },
  {
    icon: <TerminalIcon sx={icon} />,
    title: '集成终端',
    content: `底部「终端」标签可以同时打开多个终端，可选 ${terminalShellList()}。点击 + 新建终端，Ctrl + \` 切换显示。`,
  },
  {
    icon: <SmartToyIcon sx={icon} />,
    title: 'AI 助手',
    content:
      '右侧「AI 助手」面板可与 DeepSeek、ChatGLM、OpenAI 等多种模型对话。Agent 模式能读写文件、运行命令；' +
      '附加的文件和代码索引为对话提供上下文。API Key 和权限在设置中配置。',
  },
  {
    icon: <CodeIcon sx={icon} />,
    title: 'VexOrin 语言',
    content:
      '内置的 WebAssembly 编译器提供实时编译、错误诊断、语义高亮、代码补全、悬停提示和定义跳转；底部「问题」面板列出诊断信息。',
  },
  {
    icon: <BugReportIcon sx={icon} />,
    title: '问题诊断',
    content:
      '底部「问题」标签实时显示编译器报告的错误和警告，按文件分组，点击即可跳转到对应位置；状态栏显示错误和警告的数量。',
  },
  {
    icon: <PaletteIcon sx={icon} />,
    title: '主题与外观',
    content:
      '内置浅色、深色和高对比度三种主题，也可以在设置中制作自定义主题；支持背景图片、亚克力毛玻璃效果和「50%-200%」的界面缩放。',
  },
  {
    icon: <SettingsIcon sx={icon} />,
    title: '设置',
    content:
      '按 Ctrl + , 打开设置页面，可以调整外观、编辑器、字体、终端、快捷键、AI 模型、Agent 权限、Git、通知以及其他所有选项。',
  },
];
