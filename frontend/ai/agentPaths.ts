// The permission checks every agent tool call passes before it touches the disk, and where its paths lead.
//
// A path is normalised once (blanks trimmed, "\" made "/", repeated "/" collapsed, a leading "/" and "."
// segments dropped) and every check, and the tool itself, works on that one form, so ".//.git/config" and
// "./.git/config" meet the same rules as ".git/config". Any ".." segment is refused. Links are not visible
// from here: the native side confirms that the target, links followed, lies in the project.
import { hasHost, invoke } from '../base/host';
import type { AgentPermissionConfig, PathRule } from './agentDefaults';

export const REFUSALS = {
  absolute: '不允许使用绝对路径操作项目外的文件',
  parent: '不允许使用 ".." 访问项目外的文件',
  extension: (ext: string) => `不允许操作 "${ext}" 类型的文件`,
  pathRule: (path: string, pattern: string) => `不允许操作 "${path}"：该路径被规则 "${pattern}" 禁止`,
  projectRoot: '不允许删除或移动项目根目录',
  rejectedByUser: '用户拒绝了此操作',
  tooLarge: (bytes: number, limit: number) => `文件大小 ${bytes} 字节超过限制 ${limit} 字节，不允许操作`,
  noHost: '当前页面没有连接本地程序，无法确认路径',
};

// The tools that act on the named path itself rather than inside it; the project folder is never theirs.
const ROOT_PROTECTED_TOOLS = new Set(['delete_file', 'rename_path']);

const slashed = (raw: string) => raw.trim().replace(/\\/g, '/');

// The project-relative form of a tool path ("" is the project folder itself).
export function normalizeToolPath(raw: string): string {
  return slashed(raw)
    .split('/')
    .filter((segment) => segment !== '' && segment !== '.')
    .join('/');
}

// The full path sent to the native commands for a normalised path.
export function resolveToolPath(projectPath: string, relative: string): string {
  const root = projectPath.replace(/\/+$/, '');
  return relative === '' ? root : `${root}/${relative}`;
}

const compiled = new Map<string, RegExp>();

function globExpression(pattern: string): RegExp {
  let expression = compiled.get(pattern);
  if (!expression) {
    let source = '';
    for (let i = 0; i < pattern.length; i++) {
      if (pattern.startsWith('**', i)) {
        source += '.*';
        i++;
      } else if (pattern[i] === '*') {
        source += '[^/]*';
      } else {
        source += pattern[i].replace(/[.+?^${}()|[\]\\/-]/g, '\\$&');
      }
    }
    expression = new RegExp(`^${source}$`, 'is');
    compiled.set(pattern, expression);
  }
  return expression;
}

// Whole-path match, letters without regard to case; "dir/**" also matches "dir" itself.
export function matchesPathPattern(pattern: string, relative: string): boolean {
  if (globExpression(pattern).test(relative)) return true;
  return pattern.endsWith('/**') && globExpression(pattern.slice(0, -3)).test(relative);
}

// The first "deny" rule that matches the normalised path, if any; "allow" rules never refuse.
export function checkPathRules(relative: string, rules: PathRule[]): PathRule | null {
  return rules.find((r) => r.mode === 'deny' && matchesPathPattern(r.pattern, relative)) ?? null;
}

// "." and the text after the path's last ".", or the whole path when it has none.
export function extensionOf(relative: string): string {
  const dot = relative.lastIndexOf('.');
  return '.' + (dot < 0 ? relative : relative.slice(dot + 1));
}

// Checks of one path argument, in order: absolute, parent reference, blocked extension, path rules.
export function checkToolPath(raw: string, config: AgentPermissionConfig): string | null {
  if (!config.allowOutsideProject && slashed(raw).startsWith('/')) return REFUSALS.absolute;
  const relative = normalizeToolPath(raw);
  if (relative.split('/').includes('..')) return REFUSALS.parent;
  const ext = extensionOf(relative);
  if (config.blockedExtensions.includes(ext.toLowerCase())) return REFUSALS.extension(ext);
  const rule = checkPathRules(relative, config.pathRules);
  if (rule) return REFUSALS.pathRule(relative, rule.pattern);
  return null;
}

export interface CheckedPath {
  // As the model wrote it; results name it this way.
  given: string;
  // Normalised, project-relative: the key of an open file in the project store.
  relative: string;
  // What the native commands receive.
  full: string;
}

export type PathCheck = { error: string } | { paths: CheckedPath[] };

// Every path argument of one call, in argument order; the first refusal decides.
export function checkToolPaths(
  tool: string,
  projectPath: string,
  raws: string[],
  config: AgentPermissionConfig,
): PathCheck {
  const paths: CheckedPath[] = [];
  for (const given of raws) {
    const refusal = checkToolPath(given, config);
    if (refusal) return { error: refusal };
    const relative = normalizeToolPath(given);
    if (relative === '' && ROOT_PROTECTED_TOOLS.has(tool)) return { error: REFUSALS.projectRoot };
    paths.push({ given, relative, full: resolveToolPath(projectPath, relative) });
  }
  return { paths };
}

// The native side's word that each path, links followed, stays in the project: null, or the refusal text.
export async function confirmInsideProject(projectPath: string, paths: CheckedPath[]): Promise<string | null> {
  if (!hasHost()) return REFUSALS.noHost;
  for (const p of paths) {
    try {
      await invoke('check_agent_path', { projectPath, path: p.full });
    } catch (e) {
      return typeof e === 'string' ? e : String(e);
    }
  }
  return null;
}

// Content larger than the limit, counted in UTF-8 bytes, refuses the call.
export function checkFileSize(text: string, config: AgentPermissionConfig): string | null {
  const bytes = new TextEncoder().encode(text).length;
  return bytes > config.maxFileSizeBytes ? REFUSALS.tooLarge(bytes, config.maxFileSizeBytes) : null;
}
