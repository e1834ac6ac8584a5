// The project's own credits, shown by the help page's about chapter and the quick help panel.
//
// Avatars are drawn from the names' first characters rather than fetched from an outside service: the page
// must look the same offline and should not announce every opening of the help to a third party. No chat
// group number is printed here; the group's number is published on the project's home page.

export interface CreditLink {
  label: string;
  url: string;
}

export interface Repository {
  name: string;
  description: string;
  // Absent for a repository that is not public yet.
  url?: string;
}

export const HOME_PAGE = 'https://vexorin-ide.org';

export const projectLead = {
  name: '岚枢项目组',
  links: [
    { label: '项目主页', url: HOME_PAGE },
    { label: '代码仓库', url: 'https://code.vexorin-ide.org/vexorin' },
  ] satisfies CreditLink[],
};

export const relatedRepositories: Repository[] = [
  { name: 'VexOrinIDE', description: '集成开发环境', url: 'https://code.vexorin-ide.org/vexorin/ide' },
  { name: 'libvoxc', description: '岚枢编译器', url: 'https://code.vexorin-ide.org/vexorin/libvoxc' },
  { name: 'LumaTrace', description: '语法高亮引擎', url: 'https://code.vexorin-ide.org/vexorin/lumatrace' },
  { name: '岚枢基本库', description: '标准库（整理中）' },
];

export const contributors = ['测试志愿者', '文档志愿者', '早期用户'];

export const userGroup = {
  name: 'VexorinIDE 交流群',
  number: '群号见项目主页',
};
