import { expect, test } from 'vitest';
import { gitAbsolutePath, gitPathInProject } from './repoPaths';

test.each<[string, string, string, string | null, string | null]>([
  // root, project, Git path → absolute, in the project
  ['/r', '/r', 'src/a.vx', '/r/src/a.vx', 'src/a.vx'],
  ['/r/', '/r/', 'a.vx', '/r/a.vx', 'a.vx'],
  ['/r', '/r/app', 'app/src/a.vx', '/r/app/src/a.vx', 'src/a.vx'],
  ['/r', '/r/app/', 'app/a.vx', '/r/app/a.vx', 'a.vx'],
  ['/', '/app', 'app/a.vx', '/app/a.vx', 'a.vx'],
  // Outside the project folder: a sibling folder, and one whose name only starts like the project's.
  ['/r', '/r/app', 'lib/b.vx', '/r/lib/b.vx', null],
  ['/r', '/r/app', 'apple/b.vx', '/r/apple/b.vx', null],
  ['/r', '/r/app', 'app', '/r/app', null],
  // Windows separators and steps that would leave the root are refused.
  ['/r', '/r/app', 'app\\src\\a.vx', null, null],
  ['C:\\r', 'C:\\r\\app', 'app/a.vx', null, null],
  ['/r', 'C:\\r\\app', 'app/a.vx', '/r/app/a.vx', null],
  ['/r', '/r/app', '../etc/passwd', null, null],
  ['/r', '/r/app', 'app/./a.vx', null, null],
  ['/r', '/r/app', '/etc/passwd', null, null],
  ['/r', '/r/app', '', null, null],
  ['r', '/r/app', 'app/a.vx', null, null],
])('root %s, project %s, %s', (root, project, gitPath, absolute, inProject) => {
  expect(gitAbsolutePath(root, gitPath)).toBe(absolute);
  expect(gitPathInProject(root, project, gitPath)).toBe(inProject);
});
