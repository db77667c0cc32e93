// A 640 x 480 capture in the page beside zova3's on the same paced virtual
// unit: one report per millisecond each way, a reply no sooner than the
// millisecond after the report it answers.
//
//   node bench/web_capture.js SITE UNIT_MODEL_JS ZOVA3 ZOVA3_SIM [runs]
//
// zova3: `zova3 capture` against `zova3-sim --link-pace`, the whole run (the
// program's start and its presence query included). The page: in headless
// Chromium, the unit model behind the WebHID stand-in paced the same way,
// from the click on Capture until the page is idle again (after its start-up
// check). Both serve the unit's built-in picture at 633 x 470 counts. The
// median of the runs; goal: the page within 1.15 times zova3.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve, launch, sleep } = require('../tests/web/cdp');

const [site, modelJs, zova3, sim, runsText] = process.argv.slice(2).map((a, i) => (i < 4 ? path.resolve(a) : a));
const runs = Number(runsText || 3);

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function native() {
  const runtime = fs.mkdtempSync(path.join(os.tmpdir(), 'zova3-bench-'));
  try {
    fs.mkdirSync(path.join(runtime, 'zova3'), { mode: 0o700 });
    const log = path.join(runtime, 'sim.out');
    const out = fs.openSync(log, 'w');
    const unit = childProcess.spawn(
      sim,
      ['--socket', path.join(runtime, 'zova3', 'zova3-sim.sock'), '--link-pace', '--picture-size', '633x470'],
      { stdio: ['ignore', out, 'inherit'] }
    );
    fs.closeSync(out);
    const ended = new Promise((resolve) => unit.on('exit', resolve));
    while (!fs.readFileSync(log, 'utf8').includes('serving')) await sleep(20);
    const start = process.hrtime.bigint();
    const r = childProcess.spawnSync(zova3, ['capture', '-o', 'frame.bmp'], {
      cwd: runtime,
      encoding: 'utf8',
      env: Object.assign({}, process.env, { XDG_RUNTIME_DIR: runtime }),
    });
    const ms = Number(process.hrtime.bigint() - start) / 1e6;
    unit.kill('SIGTERM');
    await ended;
    if (r.status !== 0) throw new Error(`zova3 capture failed: ${r.error || r.stderr}`);
    return ms;
  } finally {
    fs.rmSync(runtime, { recursive: true, force: true });
  }
}

async function page(browser, origin) {
  const tab = await browser.page();
  const standIn = fs.readFileSync(path.join(__dirname, '..', 'tests', 'web', 'fake_webhid.js'), 'utf8');
  await tab.addScript(
    `window.zovaTestUnitConfig = ${JSON.stringify({ pace: true, picture: { h: 633, v: 470 } })};\n` +
      `${fs.readFileSync(modelJs, 'utf8')}\n${standIn}`
  );
  await tab.goto(`${origin}/index.html`);
  await tab.eval('window.zovaTestUnit.ready.then(() => true)');
  await tab.idle();
  await tab.eval(`document.getElementById('connect').click()`);
  await tab.idle();
  const ms = await tab.eval(`new Promise((resolve) => {
    const start = performance.now();
    document.getElementById('capture-start').click();
    (function poll() {
      if (document.body.getAttribute('aria-busy') === 'false') resolve(performance.now() - start);
      else setTimeout(poll, 5);
    })();
  })`);
  const lines = await tab.eval(`window.zovaTestUnit.frames().filter((f) => f.hex.startsWith('15')).length`);
  await tab.send('Page.close').catch(() => {});
  if (lines !== 480) throw new Error(`the page read ${lines} lines, not 480`);
  return ms;
}

async function main() {
  const nativeMs = [];
  for (let i = 0; i < runs; ++i) nativeMs.push(await native());
  const server = await serve(site);
  const browser = await launch();
  const pageMs = [];
  try {
    for (let i = 0; i < runs; ++i) pageMs.push(await page(browser, server.origin));
  } finally {
    await browser.close();
    server.close();
  }
  const n = median(nativeMs);
  const p = median(pageMs);
  console.log(`capture 640 x 480 on a paced unit, median of ${runs} runs`);
  console.log(`${'zova3 capture'.padEnd(24)} ${n.toFixed(0).padStart(8)} ms`);
  console.log(`${'the page in Chromium'.padEnd(24)} ${p.toFixed(0).padStart(8)} ms`);
  console.log(`${'ratio page / zova3'.padEnd(24)} ${(p / n).toFixed(2).padStart(8)}    (goal: at most 1.15)`);
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
