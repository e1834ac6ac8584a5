// The help page's search: one keyword string per chapter and a plain substring match over it.
import { chapterTitle, docChapters, type DocChapterId } from './docChapters';

export interface DocSearchEntry {
  sectionId: DocChapterId;
  title: string;
  text: string;
}

export interface DocSearchResult {
  sectionId: DocChapterId;
  sectionLabel: string;
  snippet: string;
}

const words = (...lines: string[]) => lines.join(' ');

// Key combinations stand without spaces ("Ctrl+S"), and only in the chapters that are about keys, so that a
// search for one finds those chapters and not every page that happens to mention a shortcut.
const texts: Record<DocChapterId, string> = {
  welcome: words(
    '岚枢 VexOrinIDE VexOrin 中文编程语言 现代 IDE 原生桌面应用 AI 助手 Git 多终端 启动与打开项目 欢迎页 新建项目',
    '打开项目 从 Git 克隆 最近项目 重新打开 文件树 创建第一个文件 新建文件 .vx 编译器 WebAssembly 代码补全 错误诊断',
    '核心特色 VexOrin 语言支持 AI 编程助手 Git 集成 Monaco 编辑器 多终端 高度可定制 自定义主题 背景图片 亚克力效果',
    '字体 快捷键',
  ),
  interface: words(
    '界面布局 顶部应用栏 左侧边栏 编辑器区域 右侧边栏 底部面板 状态栏 Logo 项目名称 切换项目 工具栏 保存 撤销 重做',
    '运行 调试 主题切换 设置入口 窗口按钮 拖动窗口 项目浏览器 搜索 Git 扩展 AI 助手 代码大纲 通知 帮助 快速入门',
    '快捷键参考 功能指南 终端 问题 输出 Git 日志 调整高度 折叠 Git 分支 错误 警告 编译器状态 光标位置 文件编码 语言 版本',
  ),
  editor: words(
    'Monaco 编辑器 标签页管理 标签页 拖动排序 未保存 关闭 关闭其他 关闭右侧 关闭全部 复制完整路径 复制相对路径',
    '标签页右键菜单 面包屑导航 支持的语言 VexOrin TypeScript JavaScript HTML CSS SCSS Less JSON Markdown Python Rust',
    'C C++ Java XML SVG SQL 编辑器功能 代码补全 悬停提示 转到定义 查找引用 重命名 格式化 括号匹配 自动闭合 移动行',
    '删除行 复制行 切换注释 查找 替换 编辑器右键菜单 撤销 重做 剪切 复制 粘贴 全选 重命名符号 格式化文档 命令面板',
    '代码大纲 符号树',
  ),
  files: words(
    '文件管理 文件浏览器 项目浏览器 文件树 文件图标 文件右键菜单 文件夹右键菜单 空白区域右键菜单 新建文件 新建文件夹',
    '剪切 复制 粘贴 复制路径 重命名 删除 确认对话框 添加到 AI 上下文 发送到 AI 对话 添加文件夹到 AI 上下文 刷新',
    '文件保存 保存 Ctrl+S 自动保存',
  ),
  search: words(
    '搜索与替换 全局搜索 搜索面板 文件内容 按文件分组 编辑器内搜索 查找 替换 查找栏 查找替换栏 Ctrl+F Ctrl+H F3',
    '查找下一个 查找上一个 Ctrl+G 跳转到指定行号',
  ),
  terminal: words(
    '终端 基本使用 集成终端 底部面板 终端标签页 新建终端 切换终端 Ctrl+` Shell 类型 默认 Shell $SHELL sh',
    '/bin/sh 登录 Shell bash 终端设置 字体 光标样式 块状 下划线 竖线 光标闪烁 滚动回溯 右键粘贴',
  ),
  git: words(
    'Git 版本控制 Git 面板 修改 新增 删除 未跟踪 增删行数 暂存 取消暂存 提交 分支管理 推送 拉取 放弃修改 Diff 查看',
    '差异 并排对比 暂存区 工作区 Git 日志 提交历史 分支图 提交信息 作者 日期 标签 分支标签 提交详情 变更文件',
  ),
  ai: words(
    'AI 助手 配置 AI 模型 模型 预设 DeepSeek ChatGLM 智谱 OpenAI 兼容服务 API Key 对话功能 Markdown 代码块 附加文件',
    '附加文件夹 Agent 模式 工具 read_file create_file edit_file delete_file create_directory rename_path run_terminal',
    '权限 Agent 权限 允许路径 AI 规则与技能 规则 技能 解释代码 优化代码 修复缺陷 单元测试 代码索引 上下文',
  ),
  vexorin: words(
    'VexOrin 中文编程语言 岚枢 .vx 编译器集成 WebAssembly libvoxc Web Worker 实时编译 语法错误 语义错误 语义高亮',
    '语言服务 代码补全 悬停提示 定义跳转 引用查找 签名帮助 符号重命名 文档格式化 文档符号 问题面板 诊断 错误 警告',
  ),
  theme: words(
    '主题与外观 内置主题 浅色 Light 深色 Dark 高对比度 主题切换 自定义主题 主题编辑器 基础模式 主色 辅色 背景色',
    '面板色 分割线 文字颜色 背景图片 不透明度 模糊 亚克力效果 毛玻璃 GPU 加速 其他外观设置 菜单栏 状态栏 界面缩放',
    '界面字体',
  ),
  settings: words(
    '设置 设置页面 Ctrl+, 外观 主题编辑器 编辑器 终端 AI 助手 Agent 权限 字体 快捷键 插件 Git 存储 开发者选项 关于',
    '缩进 自动保存 小地图 默认 Shell API Key 通知',
  ),
  shortcuts: words(
    '快捷键 Ctrl+S 保存 Ctrl+N 新建 Ctrl+W 关闭 Ctrl+, 设置 Ctrl+Z 撤销 Ctrl+Shift+Z 重做 Ctrl+A 全选 Ctrl+X 剪切',
    'Ctrl+C 复制 Ctrl+V 粘贴 Ctrl+/ 注释 Ctrl+Shift+K 删除行 Ctrl+Shift+D 复制行 Alt+上 Alt+下 移动行 Tab 缩进',
    'Ctrl+Shift+F 格式化 Ctrl+F 查找 Ctrl+H 替换 F3 查找下一个 Ctrl+G 跳转 Ctrl+Shift+P 命令面板 Ctrl+B 侧边栏',
    'Ctrl+` 终端 Ctrl+= 放大 Ctrl+- 缩小 Ctrl+0 重置缩放 F5 运行 F9 调试',
  ),
  about: words(
    '关于 岚枢 VexOrinIDE v1.2.0-alpha 技术栈 C++20 GTK WebKitGTK libgit2 Emscripten WebAssembly React TypeScript',
    'MUI Monaco Editor 项目标识 应用标识符 com.vexorin.ide 项目负责人 相关仓库 感谢 交流群',
  ),
};

export const docSearchIndex: DocSearchEntry[] = docChapters.map((c) => ({
  sectionId: c.id,
  title: chapterTitle(c.id),
  text: texts[c.id],
}));

const BEFORE = 20;
const AFTER = 40;
const TITLE_ONLY_LENGTH = 60;

// The passage around the first occurrence of `q` (already lower-cased) in the entry's text.
export function docSnippet(text: string, q: string): string {
  const p = text.toLowerCase().indexOf(q);
  if (p < 0) return text.slice(0, TITLE_ONLY_LENGTH) + '...';
  const start = Math.max(0, p - BEFORE);
  const end = Math.min(text.length, p + q.length + AFTER);
  return (start > 0 ? '...' : '') + text.slice(start, end) + (end < text.length ? '...' : '');
}

// Null while the query is blank: the page then shows its chapters. Otherwise every matching entry in index
// order; the query is not trimmed for the match itself, so a space typed around a word stays part of it.
export function searchDocs(query: string): DocSearchResult[] | null {
  if (query.trim() === '') return null;
  const q = query.toLowerCase();
  return docSearchIndex
    .filter((e) => e.title.toLowerCase().includes(q) || e.text.toLowerCase().includes(q))
    .map((e) => ({
      sectionId: e.sectionId,
      sectionLabel: docChapters.find((c) => c.id === e.sectionId)!.label,
      snippet: docSnippet(e.text, q),
    }));
}
