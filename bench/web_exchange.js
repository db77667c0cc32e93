// The browser's cost of one exchange beside the native one, and the size of
// the page's built folder.
//
//   node bench/web_exchange.js SITE UNIT_MODEL_JS BENCH_EXCHANGE count WASM_EXCHANGE_JS
//
// SITE is the built page folder (scripts/web.sh), UNIT_MODEL_JS the virtual
// unit's model in WebAssembly (tests/web/build.sh puts both in one folder),
// BENCH_EXCHANGE the native benchmark program, WASM_EXCHANGE_JS the link's
// exchange compiled as the page is (bench/wasm_exchange.cpp). Figures:
//  - wasm link: the page's own path for a frame (the link's write and read)
//    with the unit in the same module, in node;
//  - wasm model: a presence query handed to the unit model and its answer
//    taken back, in node (the model's own cost in WebAssembly);
//  - WebHID path: in headless Chromium on the served page, the page's way to
//    the unit: sendReport, the unit model behind the WebHID stand-in, the
//    inputreport event;
//  - native: bench_exchange's in-process unit (the link's write and read).
// Goals: the wasm link within 3x native per frame; the folder under 2 MB. The
// WebHID path adds the browser's own hop, which a real unit's USB frame
// (a millisecond or more) dwarfs.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const { serve, launch } = require('../tests/web/cdp');

const [site, modelJs, benchExchange, countText, wasmExchange] = process.argv.slice(2);
const count = Number(countText || 2000);

function folderSize(folder) {
  let total = 0;
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const p = path.join(folder, entry.name);
    total += entry.isDirectory() ? folderSize(p) : fs.statSync(p).size;
  }
  return total;
}

async function modelInNode() {
  const m = await require(path.resolve(modelJs))();
  m._unit_reset(0x17a7, 1);
  const p = m._malloc(128);
  m.HEAPU8.fill(0, p, p + 64);
  m.HEAPU8[p] = 0x02;
  const start = process.hrtime.bigint();
  for (let i = 0; i < count; ++i) {
    m._unit_output_report(0, p, 64);
    m._unit_take_input_report(p + 64);
  }
  return Number(process.hrtime.bigint() - start) / 1000 / count;
}

async function webhidPath() {
  const server = await serve(site);
  const browser = await launch();
  try {
    const page = await browser.page();
    const standIn = fs.readFileSync(path.join(__dirname, '..', 'tests', 'web', 'fake_webhid.js'), 'utf8');
    await page.addScript(`${fs.readFileSync(modelJs, 'utf8')}\n${standIn}`);
    await page.goto(`${server.origin}/index.html`);
    return await page.eval(`(async () => {
      await window.zovaTestUnit.ready;
      const [device] = await navigator.hid.requestDevice({ filters: [{ vendorId: 0x17a7 }] });
      await device.open();
      const out = new Uint8Array(64);
      out[0] = 0x02;
      const exchange = () => new Promise((resolve) => {
        device.addEventListener('inputreport', resolve, { once: true });
        device.sendReport(0, out);
      });
      for (let i = 0; i < 100; ++i) await exchange();
      const start = performance.now();
      for (let i = 0; i < ${count}; ++i) await exchange();
      return (performance.now() - start) * 1000 / ${count};
    })()`);
  } finally {
    await browser.close();
    server.close();
  }
}

function native() {
  const r = childProcess.spawnSync(benchExchange, [String(count)], {
    encoding: 'utf8',
    env: Object.assign({}, process.env, { QT_QPA_PLATFORM: 'offscreen' }),
  });
  const m = /([\d.]+) us per exchange/.exec(r.stdout || '');
  if (!m) {
    throw new Error(`${benchExchange} gave no figure: ${r.stdout}${r.stderr}`);
  }
  return Number(m[1]);
}

function linkInWasm() {
  const r = childProcess.spawnSync(process.execPath, [wasmExchange, String(count)], { encoding: 'utf8' });
  const m = /([\d.]+) us per exchange/.exec(r.stdout || '');
  if (!m) {
    throw new Error(`${wasmExchange} gave no figure: ${r.stdout}${r.stderr}`);
  }
  return Number(m[1]);
}

async function main() {
  const nativeUs = native();
  const wasmLinkUs = linkInWasm();
  const modelUs = await modelInNode();
  const webhidUs = await webhidPath();
  const size = folderSize(site);
  const row = (name, us) => console.log(`${name.padEnd(34)} ${us.toFixed(1).padStart(10)} us per exchange`);
  row('native, in-process unit', nativeUs);
  row('wasm link, in-process unit (node)', wasmLinkUs);
  row('wasm unit model alone (node)', modelUs);
  row('WebHID path in Chromium', webhidUs);
  console.log(
    `${'ratio wasm link / native'.padEnd(34)} ${(wasmLinkUs / nativeUs).toFixed(1).padStart(10)} x   (goal: within 3x)`
  );
  console.log(`${'ratio WebHID path / native'.padEnd(34)} ${(webhidUs / nativeUs).toFixed(1).padStart(10)} x`);
  console.log(`${'built page folder'.padEnd(34)} ${(size / 1024).toFixed(0).padStart(10)} KiB (goal: under 2048 KiB)`);
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
