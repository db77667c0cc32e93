// Drives the ZOVA-3 page in headless Chromium against the virtual unit's
// model behind the WebHID stand-in, and checks what the unit received.
//
//   node drive.js CHECK --site DIR --model unit-model.js [--cases FILE] [--lang en|ja] [--zova3 PATH]
//   node drive.js real --site DIR --port N --cases FILE --expect FILE
// Both take --limit S (the whole check, default 300) and --idle-limit S (one
// action, default 30).
//
// CHECK is one of: frames, startup, keyboard, pull, trace; real drives a
// unit behind real WebHID (see checkReal). Exits 0 when the
// check holds; otherwise prints what differed and exits 1.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve, launch, sleep, setIdleLimit } = require('./cdp');

const texts = {
  en: { connected: 'ZOVA-3 connected.', notConnected: 'ZOVA-3 not connected.', lost: 'ZOVA-3 disconnected.' },
  ja: {
    connected: 'ＺＯＶＡ－３  Ｃｏｎｎｅｃｔ',
    notConnected: 'ＺＯＶＡ－３\u3000No\u3000Ｃｏｎｎｅｃｔ',
    lost: 'ZOVA-3との接続が切れました。',
  },
};

function options(argv) {
  const o = { check: argv[0], lang: 'en' };
  for (let i = 1; i < argv.length; i += 2) {
    o[argv[i].replace(/^--/, '')] = argv[i + 1];
  }
  return o;
}

const failures = [];
function expect(ok, what) {
  if (!ok) {
    failures.push(what);
  }
  return ok;
}

// A fresh page with a fresh unit behind navigator.hid.
async function openPage(browser, origin, model, unitConfig = {}) {
  const page = await browser.page();
  const stand_in = fs.readFileSync(path.join(__dirname, 'fake_webhid.js'), 'utf8');
  await page.addScript(
    `window.zovaTestUnitConfig = ${JSON.stringify(unitConfig)};\n${fs.readFileSync(model, 'utf8')}\n${stand_in}`
  );
  await page.goto(`${origin}/index.html`);
  await page.eval('window.zovaTestUnit.ready.then(() => true)');
  // The page's controls work once its own module is loaded: it says so by idling.
  await page.idle();
  return page;
}

const click = (page, id) =>
  page.eval(`(() => { const e = document.getElementById(${JSON.stringify(id)});
    if (!e) throw new Error('no element #${id}'); e.click(); return true; })()`);

async function act(page, a, vectors) {
  switch (a.do) {
    case 'connect':
    case 'timing-open':
      await click(page, a.do);
      break;
    case 'key':
      await click(page, `key-${a.name}`);
      break;
    case 'set':
      // As a slider moved by a person: the value, then input and change.
      await page.eval(`(() => { const e = document.getElementById('range-${a.name}');
      if (!e) throw new Error('no element #range-${a.name}');
      e.value = ${JSON.stringify(String(a.value))};
      e.dispatchEvent(new Event('input', { bubbles: true }));
      e.dispatchEvent(new Event('change', { bubbles: true }));
      return true; })()`);
      break;
    case 'type':
      // Typed into the number box and applied with Enter, keys and all.
      await page.eval(`(() => { const e = document.getElementById('number-${a.name}');
      if (!e) throw new Error('no element #number-${a.name}');
      e.focus(); e.select && e.select(); return true; })()`);
      await page.eval(`document.getElementById('number-${a.name}').value = ''`);
      await page.typeText(String(a.value));
      await page.key('Enter');
      break;
    case 'timing-load':
      await page.setFile('#timing-load', path.resolve(vectors, a.file));
      break;
    default:
      throw new Error(`unknown action ${JSON.stringify(a)}`);
  }
  await page.idle();
}

const commandFrames = (page) => page.eval('window.zovaTestUnit.frames().filter((f) => !f.data).map((f) => f.hex)');
const statusText = (page) => page.eval(`(document.getElementById('status') || {}).textContent || ''`);

async function checkFrames(browser, origin, o) {
  const cases = JSON.parse(fs.readFileSync(o.cases, 'utf8')).cases;
  const vectors = path.dirname(o.cases);
  expect(cases.length > 0, `${o.cases} holds no case`);
  for (const c of cases) {
    const page = await openPage(browser, origin, o.model);
    try {
      for (const a of c.actions) {
        await act(page, a, vectors);
      }
      const got = await commandFrames(page);
      const want = c.frames.map((f) => f.toLowerCase());
      if (!expect(JSON.stringify(got) === JSON.stringify(want), `case "${c.name}": frames differ`)) {
        console.log(`case "${c.name}"\n  want: ${want.join(' ')}\n  got:  ${got.join(' ')}`);
      } else {
        console.log(`case "${c.name}": ${got.length} frames as expected`);
      }
    } catch (e) {
      expect(false, `case "${c.name}": ${e.message}`);
    }
    await page.send('Page.close').catch(() => {});
  }
}

async function checkStartup(browser, origin, o) {
  const t = texts[o.lang];
  let page = await openPage(browser, origin, o.model);
  const lang = await page.eval('document.documentElement.lang');
  expect(lang === o.lang, `the document's language is "${lang}", not "${o.lang}"`);
  await act(page, { do: 'connect' });
  let s = await statusText(page);
  expect(s.trim() === t.connected, `after connect with a unit the status says "${s}", not "${t.connected}"`);
  expect(
    JSON.stringify(await commandFrames(page)) === JSON.stringify(['0200000000000000']),
    'the start-up check sent other frames than one presence query'
  );
  // No unit to choose: nothing is sent and the status says so.
  page = await openPage(browser, origin, o.model, { plugged: false });
  await act(page, { do: 'connect' });
  s = await statusText(page);
  expect(s.trim().startsWith(t.notConnected), `with no unit the status says "${s}", not "${t.notConnected}"`);
  expect((await page.eval('window.zovaTestUnit.sent().length')) === 0, 'with no unit a frame was sent');
}

// The controls a person must reach: everything focusable and enabled.
const controlsExpression = `Array.from(document.querySelectorAll('button, input, select, textarea, a[href]'))
  .filter((e) => !e.disabled && e.offsetParent !== null)
  .map((e) => ({ id: e.id, tag: e.tagName, type: e.type || '',
    label: (e.labels && e.labels.length ? Array.from(e.labels).map((l) => l.textContent).join(' ') : '') ||
      e.getAttribute('aria-label') ||
      (e.getAttribute('aria-labelledby') || '').split(' ').map((i) => (document.getElementById(i) || {}).textContent || '').join(' ') ||
      (e.tagName === 'BUTTON' ? e.textContent : '') }))`;

async function tabTo(page, id, limit = 400) {
  for (let i = 0; i < limit; ++i) {
    await page.key('Tab');
    if ((await page.eval('document.activeElement && document.activeElement.id')) === id) {
      return true;
    }
  }
  return false;
}

async function checkKeyboard(browser, origin, o) {
  const page = await openPage(browser, origin, o.model);
  // Connect with the keyboard alone.
  if (expect(await tabTo(page, 'connect'), 'Tab never reaches #connect')) {
    await page.key('Enter');
    await page.idle();
    expect((await statusText(page)).trim() === texts[o.lang].connected, 'Enter on #connect did not connect');
  }
  if (await page.eval(`!!document.getElementById('timing-open')`)) {
    if (expect(await tabTo(page, 'timing-open'), 'Tab never reaches #timing-open')) {
      await page.key(' ');
      await page.idle();
    }
  }
  // Every control is reached by Tab and has a label.
  const controls = await page.eval(controlsExpression);
  const reached = new Set();
  for (let i = 0; i < controls.length * 2 + 10; ++i) {
    await page.key('Tab');
    reached.add(await page.eval('document.activeElement && document.activeElement.id'));
  }
  for (const c of controls) {
    expect(c.id === '' || reached.has(c.id), `Tab never reaches #${c.id}`);
    expect(c.label.trim() !== '', `#${c.id || c.tag} has no label`);
  }
  // A remote key with Space, a slider with an arrow key.
  const keyButton = controls.find((c) => c.id.startsWith('key-'));
  if (expect(keyButton, 'no remote key button')) {
    const before = (await commandFrames(page)).length;
    await tabTo(page, keyButton.id);
    await page.key(' ');
    await page.idle();
    const after = await commandFrames(page);
    expect(
      after.length === before + 1 && after[after.length - 1].startsWith('13'),
      `Space on #${keyButton.id} did not send one remote key frame`
    );
  }
  if (controls.some((c) => c.id === 'range-h2pos')) {
    const before = (await commandFrames(page)).length;
    await tabTo(page, 'range-h2pos');
    await page.key('ArrowRight');
    await page.idle();
    expect((await commandFrames(page)).length > before, 'ArrowRight on #range-h2pos sent no frame');
  }
}

async function checkPull(browser, origin, o) {
  const page = await openPage(browser, origin, o.model);
  await act(page, { do: 'connect' });
  const timing = await page.eval(`!!document.getElementById('timing-open')`);
  await page.eval('window.zovaTestUnit.pullAfterFrames(1)');
  await click(page, timing ? 'timing-open' : 'key-menu');
  await page.idle();
  const s = await statusText(page);
  expect(s.includes(texts[o.lang].lost), `after the pull the status says "${s}", not "${texts[o.lang].lost}"`);
  expect(!(await page.eval('window.zovaTestUnit.plugged()')), 'the unit was never pulled');
}

async function checkTrace(browser, origin, o) {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'zova3-trace-'));
  try {
    await browser.send('Browser.setDownloadBehavior', {
      behavior: 'allowAndName',
      downloadPath: downloads,
      eventsEnabled: true,
    });
    const page = await openPage(browser, origin, o.model);
    await act(page, { do: 'connect' });
    await act(page, { do: 'key', name: 'menu' });
    const done = browser.waitFor('Browser.downloadProgress', (p) => p.state === 'completed');
    await click(page, 'trace-download');
    const { guid } = await done;
    const file = path.join(downloads, guid);
    const r = childProcess.spawnSync(o.zova3, ['trace', file], {
      encoding: 'utf8',
      env: Object.assign({}, process.env, { LANGUAGE: 'en', LC_ALL: 'C.UTF-8' }),
    });
    if (!expect(r.status === 0, `zova3 trace refuses the download (exit ${r.status}): ${r.stderr}`)) {
      console.log(fs.readFileSync(file, 'utf8'));
    }
    const m = /(\d+) exchanges/.exec(r.stdout || '');
    expect(m && Number(m[1]) >= 2, `the trace holds too few exchanges: ${r.stdout}`);
  } finally {
    fs.rmSync(downloads, { recursive: true, force: true });
  }
}

// The page over real WebHID (the kernel tests' guest): no stand-in; the unit
// is granted to the page's origin by the browser's policy. Runs one case of
// the vectors that only connects, opens the timing session, moves sliders
// and presses keys, and writes the frames it expects the unit to have
// received into the file --expect, one per line, for the guest to compare
// with the unit's trace.
async function checkReal(browser, origin, o) {
  const page = await browser.page();
  await page.goto(`${origin}/index.html`);
  await page.idle();
  const devices = await page.eval(`navigator.hid.getDevices().then((ds) =>
    ds.map((d) => ({ vendor: d.vendorId, product: d.productId, name: d.productName })))`);
  console.log(`devices granted to ${origin}: ${JSON.stringify(devices)}`);
  expect(devices.length > 0, 'no device is granted to the page');
  const cases = JSON.parse(fs.readFileSync(o.cases, 'utf8')).cases;
  const plain = cases.filter((c) => c.actions.every((a) => ['connect', 'timing-open', 'set', 'key'].includes(a.do)));
  const c = plain.find((x) => x.actions.some((a) => a.do === 'set')) || plain[0];
  if (!expect(c, `${o.cases} holds no case the real unit can run`)) {
    return;
  }
  console.log(`case "${c.name}"`);
  for (const a of c.actions) {
    await act(page, a, path.dirname(o.cases));
  }
  const s = (await statusText(page)).trim();
  if (!expect(s === texts[o.lang].connected, `the status says "${s}", not "${texts[o.lang].connected}"`)) {
    console.log(`the page's console:\n${page.log.join('\n')}`);
  }
  fs.writeFileSync(o.expect, c.frames.map((f) => f.toLowerCase()).join('\n') + '\n');
}

// A timing data file imported as a profile: applied, it sends the frames a
// data load of the same file sends; exported, it is the file byte for byte.
async function checkProfiles(browser, origin, o) {
  const bytes = Buffer.alloc(257);
  for (let i = 0; i < bytes.length; ++i) {
    bytes[i] = (i * 7 + 3) & 0xff;
  }
  // Every 12-bit parameter's high byte within 0 to 15, as a load requires.
  for (const high of [4, 8, 12, 16, 42, 46, 56, 60, 64, 68]) {
    bytes[high] &= 0x0f;
  }
  bytes[256] = 0xa5;
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zova3-profiles-'));
  const file = path.join(folder, 'tuned.bin');
  fs.writeFileSync(file, bytes);

  const page = await openPage(browser, origin, o.model);
  await act(page, { do: 'connect' });
  await act(page, { do: 'timing-open' });
  let before = (await commandFrames(page)).length;
  await act(page, { do: 'timing-load', file }, folder);
  const loaded = (await commandFrames(page)).slice(before);
  expect(loaded.length === 20, `the data load sent ${loaded.length} frames, not 20`);

  await page.setFile('#profile-import', file);
  await page.idle();
  const names = await page.eval(`Array.from(document.getElementById('profile-list').options, (e) => e.value)`);
  expect(JSON.stringify(names) === JSON.stringify(['tuned']), `the list holds ${JSON.stringify(names)}, not ["tuned"]`);
  await page.eval(`(() => { const e = document.getElementById('profile-list'); e.value = 'tuned';
    e.dispatchEvent(new Event('change', { bubbles: true })); return true; })()`);
  before = (await commandFrames(page)).length;
  await click(page, 'profile-apply');
  await page.idle();
  const applied = (await commandFrames(page)).slice(before);
  if (!expect(JSON.stringify(applied) === JSON.stringify(loaded), 'apply sent other frames than the data load')) {
    console.log(`  load:  ${loaded.join(' ')}\n  apply: ${applied.join(' ')}`);
  }

  // The export's bytes, caught where the page hands them to the download.
  await page.eval(`(() => { window.exported = []; const make = URL.createObjectURL;
    URL.createObjectURL = (blob) => { window.exported.push(blob); return make(blob); }; return true; })()`);
  await click(page, 'profile-export');
  const hex = await page.eval(`window.exported[0].arrayBuffer().then((b) =>
    Array.from(new Uint8Array(b), (x) => x.toString(16).padStart(2, '0')).join(''))`);
  expect(hex === bytes.toString('hex'), 'the exported profile is not the imported file byte for byte');
  fs.rmSync(folder, { recursive: true });
}

const checks = {
  profiles: checkProfiles,
  real: checkReal,
  frames: checkFrames,
  startup: checkStartup,
  keyboard: checkKeyboard,
  pull: checkPull,
  trace: checkTrace,
};

async function main() {
  const o = options(process.argv.slice(2));
  if (!checks[o.check]) {
    console.error(
      `usage: drive.js ${Object.keys(checks).join('|')} --site DIR --model FILE [--cases FILE] [--lang en|ja] [--zova3 PATH]`
    );
    return 2;
  }
  for (const f of o.check === 'real' ? [o.site] : [o.site, o.model]) {
    if (!f || !fs.existsSync(f)) {
      console.error(`missing: ${f} (the page or the unit model was not built)`);
      return 1;
    }
  }
  const server = await serve(o.site, Number(o.port || 0));
  // --limit: seconds the whole check may take; --idle-limit: seconds an
  // action may keep the page busy (both longer in an emulated guest).
  const limit = Number(o.limit || 300);
  setIdleLimit(Number(o['idle-limit'] || 30) * 1000);
  const timer = setTimeout(() => {
    console.error(`the check took over ${limit} s`);
    process.exit(1);
  }, limit * 1000);
  let browser = null;
  try {
    browser = await launch({ lang: o.lang === 'ja' ? 'ja' : 'en-US' });
    await checks[o.check](browser, server.origin, o);
  } catch (e) {
    failures.push(e.stack || String(e));
  } finally {
    clearTimeout(timer);
    if (browser) {
      await browser.close();
    }
    server.close();
  }
  for (const f of failures) {
    console.error(`FAILED: ${f}`);
  }
  return failures.length === 0 ? 0 : 1;
}

main().then((code) => process.exit(code));
module.exports = { sleep };
