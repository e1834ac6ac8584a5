// The fault trials (bench/faults/trials.mjs) with a few trials per operation: a server killed at random points of
// saves, copies, index builds and Git operations leaves files old or new, a clean repository, and nothing behind
// after the next operation. The large count is run by hand.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { runTrials } from '../../bench/faults/trials.mjs';

const count = Number(process.env.VX_FAULT_TRIALS ?? 2);

async function trialsOf(t, only) {
  const lines = [];
  const { faults } = await runTrials({ count, only, log: (line) => lines.push(line) });
  for (const line of lines) t.diagnostic(line);
  assert.deepEqual(faults, []);
}

test('kills at random points leave every file old or new and nothing behind after the next operation', (t) =>
  trialsOf(t, ['save', 'folder copy', 'index build', 'commit', 'stage-all', 'checkout', 'reset']));

test('a revert killed at a random point leaves the edits on disk and the stash list as it was', (t) =>
  trialsOf(t, ['revert']));
