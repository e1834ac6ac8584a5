// The project configuration file `vexorin.json` in a project's root folder, and what the compiler copies make
// of it.

export interface ProjectConfig {
  packageName: string;
  // "html", "windows" or "android"; any other value compiles for HTML.
  platform: string;
  // Read and passed on; every project compiles as source version 4.7.
  sourceVersion?: unknown;
  // Any JSON value: only the boolean false turns debugging off.
  debug: unknown;
}

export const DEFAULT_PROJECT_CONFIG: ProjectConfig = { packageName: '岚枢.项目', platform: 'html', debug: true };

const text = (value: unknown) => (typeof value === 'string' && value !== '' ? value : undefined);

// The configuration in `json`, members missing or empty taking the defaults; throws when the text is no JSON
// object.
export function parseProjectConfig(json: string): ProjectConfig {
  const value: unknown = JSON.parse(json);
  if (typeof value !== 'object' || value === null || Array.isArray(value))
    throw new Error('vexorin.json 不是 JSON 对象');
  const members = value as Record<string, unknown>;
  const config: ProjectConfig = {
    packageName: text(members.packageName) ?? text(members.package_name) ?? DEFAULT_PROJECT_CONFIG.packageName,
    platform: text(members.platform) ?? DEFAULT_PROJECT_CONFIG.platform,
    debug: members.debug ?? true,
  };
  const sourceVersion = members.sourceVersion ?? members.source_version;
  if (sourceVersion !== undefined) config.sourceVersion = sourceVersion;
  return config;
}
