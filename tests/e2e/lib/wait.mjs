// Waiting on the page and the native side's stand-ins in end-to-end tests.
import assert from 'node:assert/strict';

// Polls `check` until it holds (answers true) or `ms` have passed.
export async function until(check, what, ms = 20000) {
  for (let waited = 0; waited < ms; waited += 50) {
    if (await check()) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.fail('timed out waiting for ' + what);
}

// Answers the folder picker with `path` (null: cancelled) once it is open.
export async function answerPicker(control, path) {
  await until(async () => (await control.call('vexorin-test:state')).value.pendingPickers === 1, 'the folder picker');
  await control.call('vexorin-test:answer_folder', { path });
}
