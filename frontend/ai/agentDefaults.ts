// The agent's permission configuration and its defaults: which tools it may use, on which paths, within which
// limits.

export type AgentMode = 'supervised' | 'autonomous';

export interface ToolPermission {
  tool: string;
  label: string;
  description: string;
  // Offered to the model at all.
  enabled: boolean;
  // In autonomous mode the call waits for the user's approval.
  requireConfirm: boolean;
}

export interface PathRule {
  id: string;
  // Wildcards on the project-relative path: "**" crosses "/", "*" does not.
  pattern: string;
  mode: 'deny' | 'allow';
  description: string;
}

export interface AgentPermissionConfig {
  mode: AgentMode;
  permissions: ToolPermission[];
  pathRules: PathRule[];
  maxToolCallsPerTurn: number;
  maxFileSizeBytes: number;
  // With the dot, lower case.
  blockedExtensions: string[];
  // Admits paths written with a leading "/" (they still resolve inside the project).
  allowOutsideProject: boolean;
}

export const AGENT_TOOLS = [
  'read_file',
  'create_file',
  'edit_file',
  'delete_file',
  'create_directory',
  'rename_path',
  'run_terminal',
] as const;

const DEFAULT_PERMISSIONS: readonly ToolPermission[] = [
  { tool: 'read_file', label: '读取文件', description: '读取项目中的文件内容', enabled: true, requireConfirm: false },
  { tool: 'create_file', label: '创建文件', description: '在项目中创建新文件', enabled: true, requireConfirm: true },
  { tool: 'edit_file', label: '编辑文件', description: '修改已有文件的内容', enabled: true, requireConfirm: true },
  {
    tool: 'delete_file',
    label: '删除文件',
    description: '删除项目中的文件或目录',
    enabled: false,
    requireConfirm: true,
  },
  {
    tool: 'create_directory',
    label: '创建目录',
    description: '在项目中创建新目录',
    enabled: true,
    requireConfirm: true,
  },
  {
    tool: 'rename_path',
    label: '重命名/移动',
    description: '重命名或移动文件和目录',
    enabled: true,
    requireConfirm: true,
  },
  {
    tool: 'run_terminal',
    label: '执行终端命令',
    description: '在终端中执行 shell 命令',
    enabled: false,
    requireConfirm: true,
  },
];

const DEFAULT_PATH_RULES: readonly PathRule[] = [
  { id: 'deny-node-modules', pattern: 'node_modules/**', mode: 'deny', description: '禁止操作 node_modules' },
  { id: 'deny-git', pattern: '.git/**', mode: 'deny', description: '禁止操作 .git 目录' },
  { id: 'deny-env', pattern: '.env*', mode: 'deny', description: '禁止操作环境变量文件' },
  { id: 'allow-src', pattern: 'src/**', mode: 'allow', description: '允许操作 src 目录' },
  { id: 'allow-public', pattern: 'public/**', mode: 'allow', description: '允许操作 public 目录' },
];

export function defaultPermissionConfig(): AgentPermissionConfig {
  return {
    mode: 'supervised',
    permissions: DEFAULT_PERMISSIONS.map((p) => ({ ...p })),
    pathRules: DEFAULT_PATH_RULES.map((r) => ({ ...r })),
    maxToolCallsPerTurn: 10,
    maxFileSizeBytes: 512 * 1024,
    blockedExtensions: ['.exe', '.dll', '.so', '.dylib', '.bin', '.key', '.pem', '.p12'],
    allowOutsideProject: false,
  };
}
