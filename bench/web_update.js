// The page's firmware update beside zova3's, on the same paced virtual unit:
// the example package, timed from the first frame of the update to its last.
//
//   node bench/web_update.js SITE UNIT_MODEL_JS ZOVA3 ZOVA3_SIM EXAMPLES
//
// SITE is the built page folder (scripts/web.sh), UNIT_MODEL_JS the virtual
// unit's model in WebAssembly (tests/web/build.sh puts both in one folder),
// EXAMPLES the folder of example.z3b. zova3 runs against zova3-sim
// --link-pace; the page against the unit model behind the WebHID stand-in,
// paced as zova3-sim paces (a report a millisecond each way, the flash's
// erase and checksum times). Figures: both times and the page's divided by
// zova3's, once in a tab in front (goal: at most 1.15) and once in a tab
// with another opened over it (goal: at most 1.5).
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve, launch, sleep } = require('../tests/web/cdp');

const [site, modelJs, zova3, zova3Sim, examples] = process.argv.slice(2);
const files = ['example.z3b', 'app.bin', 'data.hex', 'cpu.hex', 'boot.hex', 'prog.hex'].map((n) =>
  path.resolve(examples, n)
);

// zova3 update against a paced zova3-sim: seconds from the first frame after
// the presence query to the last frame, by zova3's own trace.
async function zova3Seconds() {
  const runtime = fs.mkdtempSync(path.join(os.tmpdir(), 'zova3-bench-'));
  try {
    fs.mkdirSync(path.join(runtime, 'zova3'));
    const socket = path.join(runtime, 'zova3', 'zova3-sim.sock');
    const trace = path.join(runtime, 'update.jsonl');
    const env = Object.assign({}, process.env, { XDG_RUNTIME_DIR: runtime, LANGUAGE: 'en', LC_ALL: 'C.UTF-8' });
    const sim = childProcess.spawn(zova3Sim, ['--socket', socket, '--link-pace'], { env, stdio: 'ignore' });
    const ended = new Promise((r) => sim.once('exit', r));
    while (!fs.existsSync(socket)) {
      await sleep(50);
    }
    const r = childProcess.spawnSync(zova3, ['--record', trace, 'update', files[0]], { env, encoding: 'utf8' });
    sim.kill('SIGTERM');
    await ended;
    if (r.status !== 0) {
      throw new Error(`zova3 update failed: ${r.stderr}`);
    }
    const out = fs
      .readFileSync(trace, 'utf8')
      .split('\n')
      .filter((l) => l.trim() !== '')
      .map((l) => JSON.parse(l))
      .filter((e) => e.e === 'out');
    return (out[out.length - 1].t - out[1].t) / 1e6;
  } finally {
    fs.rmSync(runtime, { recursive: true, force: true });
  }
}

async function idle(page) {
  for (;;) {
    const r = await page.send('Runtime.evaluate', {
      expression: `document.body.getAttribute('aria-busy')`,
      returnByValue: true,
    });
    if (r.result.value === 'false') return;
    await sleep(50);
  }
}

const evaluate = async (page, expression) =>
  (await page.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true, userGesture: true }))
    .result.value;

// The page's update on the paced stand-in, in front or hidden under another
// tab: seconds from its first frame to its last, by the page's clock.
async function pageSeconds(browser, origin, hide) {
  const page = await browser.page();
  const standIn = fs.readFileSync(path.join(__dirname, '../tests/web/fake_webhid.js'), 'utf8');
  await page.addScript(`window.zovaTestUnitConfig = { pace: true };\n${fs.readFileSync(modelJs, 'utf8')}\n${standIn}`);
  await page.goto(`${origin}/index.html`);
  await evaluate(page, 'window.zovaTestUnit.ready.then(() => true)');
  await sleep(100);
  await idle(page);
  await evaluate(page, `document.getElementById('connect').click()`);
  await sleep(100);
  await idle(page);
  const input = await page.send('Runtime.evaluate', { expression: `document.getElementById('update-files')` });
  await page.send('DOM.setFileInputFiles', { files, objectId: input.result.objectId });
  await sleep(100);
  await idle(page);
  await evaluate(page, `document.getElementById('update-write').click()`);
  let cover = null;
  if (hide) {
    await sleep(200);
    cover = await browser.page();
  }
  await sleep(100);
  await idle(page);
  const times = await evaluate(page, 'window.zovaTestUnit.sentTimes()');
  const state = await evaluate(page, 'document.visibilityState');
  for (const p of [cover, page]) {
    if (p) await p.send('Page.close').catch(() => {});
  }
  if (hide && state !== 'hidden') {
    throw new Error(`the covered tab was ${state}`);
  }
  return (times[times.length - 1] - times[1]) / 1000;
}

async function main() {
  const native = await zova3Seconds();
  const server = await serve(site);
  const browser = await launch();
  try {
    const front = await pageSeconds(browser, server.origin, false);
    const hidden = await pageSeconds(browser, server.origin, true);
    console.log(`example package on the paced virtual unit: zova3 ${native.toFixed(2)} s`);
    console.log(`page, tab in front: ${front.toFixed(2)} s, ${(front / native).toFixed(2)} of zova3's (goal <= 1.15)`);
    console.log(`page, hidden tab:   ${hidden.toFixed(2)} s, ${(hidden / native).toFixed(2)} of zova3's (goal <= 1.5)`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
