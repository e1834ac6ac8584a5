// Builds the web fixture (libvoxc/tests/fixtures/web with the repository's standard library) to the web
// target with build/voxc, into a fresh temporary folder; shared by the module and browser tests.
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const ROOT = join(import.meta.dirname, '..', '..', '..');
const FIXTURE = join(ROOT, 'libvoxc', 'tests', 'fixtures', 'web');

// Answers the folder of the generated modules and pages.
export function buildWebFixture() {
  const project = mkdtempSync(join(tmpdir(), 'vexorin-web-'));
  cpSync(join(ROOT, 'tests', 'fixtures', '基本库'), join(project, '基本库'), { recursive: true });
  cpSync(join(FIXTURE, 'res'), join(project, 'res'), { recursive: true });
  for (const name of readdirSync(FIXTURE)) if (name.endsWith('.vx')) cpSync(join(FIXTURE, name), join(project, 'src', name));
  const out = join(project, 'out');
  execFileSync(join(ROOT, 'build', 'voxc'), ['--platform', 'html', '--output', out, '--names', 'original',
    '--package', '示例.网页', '--search-prefix', `res=${join(project, 'res')}`, project], { stdio: 'pipe' });
  return join(out, 'src');
}
