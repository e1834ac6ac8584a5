// A private session bus with an unlocked keyring of its own (gnome-keyring's Secret Service) in a temporary
// home, for a server whose API keys must really be stored and removed; no test sees the user's own keyring.
import { execFile, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const firstLine = (stream, what) =>
  new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`${what}: no line within 10 s`)), 10000);
    stream.on('data', (d) => {
      out += d;
      const nl = out.indexOf('\n');
      if (nl >= 0) {
        clearTimeout(timer);
        resolve(out.slice(0, nl).trim());
      }
    });
  });

// Waits until the keyring has taken the Secret Service's name on the bus.
async function serviceOnBus(env) {
  const owned = () =>
    new Promise((resolve) =>
      execFile(
        'dbus-send',
        [
          '--session',
          '--print-reply=literal',
          '--dest=org.freedesktop.DBus',
          '/org/freedesktop/DBus',
          'org.freedesktop.DBus.NameHasOwner',
          'string:org.freedesktop.secrets',
        ],
        { env },
        (err, stdout) => resolve(!err && /true/.test(stdout)),
      ),
    );
  for (const until = Date.now() + 10000; Date.now() < until;) {
    if (await owned()) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('gnome-keyring-daemon: no Secret Service on the bus within 10 s');
}

const stopped = (child) =>
  child.exitCode !== null || child.signalCode !== null
    ? Promise.resolve()
    : new Promise((resolve) => {
        child.once('exit', resolve);
        child.kill('SIGTERM');
      });

// Resolves with the bus address to hand the server as DBUS_SESSION_BUS_ADDRESS, and stop().
export async function startKeyring() {
  const home = mkdtempSync(join(tmpdir(), 'vexorin-keyring-'));
  const env = {
    PATH: process.env.PATH,
    HOME: join(home, 'home'),
    XDG_DATA_HOME: join(home, 'data'),
    XDG_RUNTIME_DIR: join(home, 'runtime'),
  };
  for (const d of [env.HOME, env.XDG_DATA_HOME, env.XDG_RUNTIME_DIR]) mkdirSync(d, { recursive: true, mode: 0o700 });
  const children = [];
  const stop = async () => {
    await Promise.all(children.reverse().map(stopped));
    rmSync(home, { recursive: true, force: true });
  };
  try {
    const bus = spawn(
      'dbus-daemon',
      ['--session', '--nofork', `--address=unix:path=${join(home, 'bus')}`, '--print-address=1'],
      {
        env,
        stdio: ['ignore', 'pipe', 'ignore'],
      },
    );
    children.push(bus);
    const address = await firstLine(bus.stdout, 'dbus-daemon');
    // The keyring is unlocked with the password read from standard input; it never prompts without a display.
    const onBus = { ...env, DBUS_SESSION_BUS_ADDRESS: address };
    const keyring = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
      env: onBus,
      stdio: ['pipe', 'ignore', 'ignore'],
    });
    children.push(keyring);
    keyring.stdin.end('vexorin-test');
    await serviceOnBus(onBus);
    return { address, stop };
  } catch (e) {
    await stop();
    throw e;
  }
}
