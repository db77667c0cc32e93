// Drives the ZOVA-3 page in headless Chromium against the virtual unit's
// model behind the WebHID stand-in, and checks what the unit received.
//
//   node drive.js CHECK --site DIR --model unit-model.js [--cases FILE] [--lang en|ja] [--zova3 PATH]
//     [--sim PATH] [--examples DIR] [--table PATH] [--ratio R]
//   node drive.js real --site DIR --port N --cases FILE --expect FILE
// Both take --limit S (the whole check, default 300) and --idle-limit S (one
// action, default 30).
//
// CHECK is one of: frames, startup, keyboard, pull, trace, profiles, update,
// update_refused, update_names, guard, hidden, decoder; real drives a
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
// more: further stand-ins, run after the unit's.
async function openPage(browser, origin, model, unitConfig = {}, more = '') {
  const page = await browser.page();
  const stand_in = fs.readFileSync(path.join(__dirname, 'fake_webhid.js'), 'utf8');
  await page.addScript(
    `window.zovaTestUnitConfig = ${JSON.stringify(unitConfig)};\n${fs.readFileSync(model, 'utf8')}\n${stand_in}\n${more}`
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

// Files given to an input at once, as a person picks several.
async function giveFiles(page, selector, files) {
  const r = await page.send('Runtime.evaluate', { expression: `document.querySelector(${JSON.stringify(selector)})` });
  if (!r.result.objectId) {
    throw new Error(`no element ${selector}`);
  }
  await page.send('DOM.setFileInputFiles', { files, objectId: r.result.objectId });
  await page.idle();
}

const exampleFiles = ['example.z3b', 'app.bin', 'data.hex', 'cpu.hex', 'boot.hex', 'prog.hex'];

// What the page wrote: the frames its trace holds, in hex as traces keep them.
const pageTraceOut = (page) =>
  page.eval(`import('./common.js').then((m) => {
    m.zova.ccall('web_trace_flush', null, [], []);
    return new TextDecoder().decode(m.zova.FS.readFile(m.tables.trace));
  })`);
const outFrames = (trace) =>
  trace
    .split('\n')
    .filter((l) => l.trim() !== '')
    .map((l) => JSON.parse(l))
    .filter((e) => e.e === 'out')
    .map((e) => e.data);

const sha256 = (bytes) => require('crypto').createHash('sha256').update(bytes).digest('hex');

// zova3 update of the package in folder against a fresh zova3-sim: the frames
// it sent, from its own trace, and the flash the unit was left with.
async function zova3Update(o, folder, pkg) {
  const runtime = fs.mkdtempSync(path.join(os.tmpdir(), 'zova3-update-'));
  try {
    fs.mkdirSync(path.join(runtime, 'zova3'));
    const flashFile = path.join(runtime, 'flash.bin');
    const trace = path.join(runtime, 'update.jsonl');
    const env = Object.assign({}, process.env, { XDG_RUNTIME_DIR: runtime, LANGUAGE: 'en', LC_ALL: 'C.UTF-8' });
    const sim = childProcess.spawn(
      o.sim,
      ['--socket', path.join(runtime, 'zova3', 'zova3-sim.sock'), '--flash', flashFile],
      { env, stdio: 'ignore' }
    );
    const simEnded = new Promise((r) => sim.once('exit', r));
    for (let i = 0; !fs.existsSync(path.join(runtime, 'zova3', 'zova3-sim.sock')); ++i) {
      if (i > 200) {
        sim.kill('SIGKILL');
        throw new Error('zova3-sim did not start');
      }
      await sleep(50);
    }
    const started = process.hrtime.bigint();
    const r = childProcess.spawnSync(o.zova3, ['--record', trace, 'update', path.join(folder, pkg)], {
      encoding: 'utf8',
      env,
    });
    const seconds = Number(process.hrtime.bigint() - started) / 1e9;
    sim.kill('SIGTERM');
    await simEnded;
    expect(r.status === 0, `zova3 update failed (exit ${r.status}): ${r.stderr}`);
    return { frames: outFrames(fs.readFileSync(trace, 'utf8')), flash: fs.readFileSync(flashFile), seconds };
  } finally {
    fs.rmSync(runtime, { recursive: true, force: true });
  }
}

// A page connected to a fresh unit, given the files of folder.
async function pageWithFiles(browser, origin, o, folder, names, more = '') {
  const page = await openPage(browser, origin, o.model, {}, more);
  await act(page, { do: 'connect' });
  await giveFiles(
    page,
    '#update-files',
    names.map((n) => path.join(folder, n))
  );
  return page;
}

const text = (page, id) => page.eval(`(document.getElementById(${JSON.stringify(id)}) || {}).textContent || ''`);
const disabled = (page, id) => page.eval(`document.getElementById(${JSON.stringify(id)}).disabled`);

// The example package written from the page: the same frames zova3 update
// sends, and the unit's flash byte for byte as zova3 leaves it.
async function checkUpdate(browser, origin, o) {
  const folder = path.resolve(o.examples);
  const native = await zova3Update(o, folder, 'example.z3b');
  const page = await pageWithFiles(browser, origin, o, folder, exampleFiles);
  const planned = await page.eval(`document.querySelectorAll('#update-plan li').length`);
  expect(planned === 5, `the plan shows ${planned} entries, not 5: ${await text(page, 'update-message')}`);
  expect(!(await disabled(page, 'update-write')), 'the update button stays disabled after the check');
  const started = Date.now();
  await click(page, 'update-write');
  await page.idle(120000);
  const seconds = (Date.now() - started) / 1000;
  const sums = await page.eval(`Array.from(document.querySelectorAll('#update-sums li'), (e) => e.textContent)`);
  expect(sums.length === 5, `the page shows ${sums.length} sum checks, not 5`);
  const frames = outFrames(await pageTraceOut(page));
  if (
    !expect(JSON.stringify(frames) === JSON.stringify(native.frames), 'the page sent other frames than zova3 update')
  ) {
    const at = frames.findIndex((f, i) => f !== native.frames[i]);
    console.log(`  first difference at frame ${at}: page ${frames[at]}, zova3 ${native.frames[at]}`);
    console.log(`  page ${frames.length} frames, zova3 ${native.frames.length}`);
  }
  const flash = Buffer.from(await page.eval('Array.from(window.zovaTestUnit.flashImage())'));
  expect(sha256(flash) === sha256(native.flash), "the unit's flash differs from what zova3 update left");
  const app = fs.readFileSync(path.join(folder, 'app.bin'));
  const written = Buffer.from(await page.eval(`Array.from(window.zovaTestUnit.flash(0xe8000, ${app.length}))`));
  expect(written.equals(app), 'app.bin is not in the flash at 0xE8000 byte for byte');
  expect(
    (await page.eval(`document.getElementById('update-mcu').hidden`)) === false,
    'no microcontroller write offered'
  );
  console.log(
    `example package: ${frames.length} frames; page ${seconds.toFixed(2)} s, zova3 ${native.seconds.toFixed(2)} s`
  );
}

// The three ways to give a package (files picked together, a folder, files
// dropped on the page), and its images found as the programs find them, also
// by their Unicode form (macOS decomposes names) and, when unique, by case.
async function checkUpdateNames(browser, origin, o) {
  const examples = path.resolve(o.examples);
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'zova3-names-'));
  const folder = path.join(top, 'package');
  fs.mkdirSync(folder);
  const app = fs.readFileSync(path.join(examples, 'app.bin'));
  const composed = 'データ.bin';
  fs.writeFileSync(path.join(folder, composed.normalize('NFD')), app);
  fs.copyFileSync(path.join(examples, 'data.hex'), path.join(folder, 'data.hex'));
  fs.copyFileSync(path.join(examples, 'cpu.hex'), path.join(folder, 'cpu.hex'));
  fs.copyFileSync(path.join(examples, 'cpu.hex'), path.join(folder, 'CPU.hex'));
  fs.writeFileSync(path.join(folder, 'names.z3b'), `download,${composed},&HE8000\r\ndownload_hex,DATA.HEX,&HF8000\r\n`);
  fs.writeFileSync(path.join(folder, 'twice.z3b'), 'download_hex,Cpu.hex,&HF8000\r\n');
  const files = (pkg) => [pkg, composed.normalize('NFD'), 'data.hex'].map((n) => path.join(folder, n));
  const planned = (page) => page.eval(`document.querySelectorAll('#update-plan li').length`);
  try {
    // Picked together: found by form and by case, and written.
    let page = await openPage(browser, origin, o.model);
    await act(page, { do: 'connect' });
    await giveFiles(page, '#update-files', files('names.z3b'));
    expect((await planned(page)) === 2, `picked files: the plan holds ${await planned(page)} entries, not 2`);
    await click(page, 'update-write');
    await page.idle(120000);
    const written = Buffer.from(await page.eval(`Array.from(window.zovaTestUnit.flash(0xe8000, ${app.length}))`));
    expect(written.equals(app), "the decomposed name's image is not in the flash at 0xE8000");
    await page.send('Page.close').catch(() => {});

    // A name two files match but for case is no match: it is named missing.
    page = await openPage(browser, origin, o.model);
    await giveFiles(
      page,
      '#update-files',
      ['twice.z3b', 'cpu.hex', 'CPU.hex'].map((n) => path.join(folder, n))
    );
    const missing = await text(page, 'update-missing');
    expect(missing.includes('Cpu.hex'), `a name two files match by case is not named missing: "${missing}"`);
    await page.send('Page.close').catch(() => {});

    // A folder, through the folder input: its own name left out.
    fs.rmSync(path.join(folder, 'twice.z3b'));
    page = await openPage(browser, origin, o.model);
    await giveFiles(page, '#update-folder-input', [folder]);
    expect((await planned(page)) === 2, `a folder: the plan holds ${await planned(page)} entries, not 2`);
    await page.send('Page.close').catch(() => {});

    // Dropped on the update's section.
    page = await openPage(browser, origin, o.model);
    const at = await page.eval(`(() => { const section = document.getElementById('update');
      section.scrollIntoView(); const r = section.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`);
    const data = { items: [], files: files('names.z3b'), dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop']) {
      await page.send('Input.dispatchDragEvent', { type, x: at.x, y: at.y, data });
    }
    await page.idle();
    expect((await planned(page)) === 2, `dropped files: the plan holds ${await planned(page)} entries, not 2`);
    await page.send('Page.close').catch(() => {});
    console.log('picked files, a folder and dropped files each gave the package; names found by form and case');
  } finally {
    fs.rmSync(top, { recursive: true, force: true });
  }
}

// Packages the page must refuse before any frame: the presence query of the
// connection is all the unit ever gets, and the update stays disabled.
async function checkUpdateRefused(browser, origin, o) {
  const examples = path.resolve(o.examples);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zova3-refused-'));
  for (const n of exampleFiles) {
    fs.copyFileSync(path.join(examples, n), path.join(folder, n));
  }
  const good = fs.readFileSync(path.join(examples, 'example.z3b'));
  const hex = fs.readFileSync(path.join(examples, 'data.hex'), 'latin1');
  fs.writeFileSync(
    path.join(folder, 'bad-sum.hex'),
    hex.replace(
      /^(:10[0-9A-F]{36})([0-9A-F]{2})/m,
      (m, body, sum) => body + ((parseInt(sum, 16) + 1) & 0xff).toString(16).toUpperCase().padStart(2, '0')
    ),
    'latin1'
  );
  const cases = [
    { name: 'a stray line shifts the fields', pkg: Buffer.concat([Buffer.from('stray\r\n'), good]) },
    { name: 'a quote without its end', pkg: Buffer.from('download,"app.bin,&HE8000\r\n') },
    { name: 'a control character', pkg: Buffer.from('download,app.bin\x1a,&HE8000\r\n', 'latin1') },
    { name: 'U+0080', pkg: Buffer.from('download,app\u0080.bin,&HE8000\r\n', 'utf8') },
    { name: 'an address past the flash', pkg: Buffer.from('download,app.bin,&H1000000\r\n') },
    { name: 'a HEX checksum', pkg: Buffer.from('download_hex,bad-sum.hex,&HF8000\r\n'), extra: ['bad-sum.hex'] },
    { name: 'an image outside the folder', pkg: Buffer.from('download,..\\app.bin,&HE8000\r\n') },
    { name: 'a missing image', pkg: good, leave: 'boot.hex', missing: true },
    // The bytes the browser's Shift-JIS decoder and ICU read differently, in
    // a Shift-JIS package (the katakana A makes it no UTF-8).
    ...[0x1a, 0x1c, 0x7f, 0x80].map((b) => ({
      name: `byte 0x${b.toString(16)} in Shift-JIS`,
      pkg: Buffer.concat([Buffer.from('download,'), Buffer.from([0x83, 0x41, b]), Buffer.from('.bin,&HE8000\r\n')]),
    })),
  ];
  try {
    for (const c of cases) {
      fs.writeFileSync(path.join(folder, 'case.z3b'), c.pkg);
      const names = ['case.z3b', ...exampleFiles.slice(1), ...(c.extra || [])].filter((n) => n !== c.leave);
      const page = await pageWithFiles(browser, origin, o, folder, names);
      const said = c.missing ? await text(page, 'update-missing') : await text(page, 'update-message');
      expect(said.trim() !== '', `${c.name}: the page says nothing`);
      if (c.missing) {
        expect(said.includes(c.leave), `${c.name}: "${said}" does not name ${c.leave}`);
      }
      expect(await disabled(page, 'update-write'), `${c.name}: the update can be started`);
      await click(page, 'update-write');
      await page.idle();
      const sent = await page.eval('window.zovaTestUnit.sent()');
      expect(sent.length === 1, `${c.name}: ${sent.length - 1} frames after the presence query`);
      if (c.missing) {
        // The owner adds the missing file: the whole package is checked again.
        await giveFiles(page, '#update-files', [path.join(folder, c.leave)]);
        expect(!(await disabled(page, 'update-write')), `${c.name}: adding the file leaves the update disabled`);
      }
      console.log(`${c.name}: refused, "${said.trim()}"`);
      await page.send('Page.close').catch(() => {});
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// Every one- and two-byte sequence read by the page's check (the browser's
// Shift-JIS decoder) as the programs' check reads it (ICU's): the same text,
// or refused by both.
async function checkDecoder(browser, origin, o) {
  const r = childProcess.spawnSync(o.table, [], { encoding: 'utf8', maxBuffer: 64 << 20 });
  if (!expect(r.status === 0, `${o.table} failed: ${r.stderr}`)) {
    return;
  }
  const native = r.stdout.split('\n').filter((l) => l !== '');
  const page = await openPage(browser, origin, o.model);
  const inPage = await page.eval(`import('./common.js').then(({ zova }) => {
    const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
    const lines = [];
    const at = zova._malloc(2);
    const read = (bytes) => {
      zova.HEAPU8.set(bytes, at);
      const text = zova.ccall('web_package_text', 'number', ['number', 'number'], [at, bytes.length]);
      if (text === 0) return '-';
      let end = text;
      while (zova.HEAPU8[end] !== 0) end += 1;
      return hex(zova.HEAPU8.subarray(text, end));
    };
    for (let a = 0; a < 256; ++a) lines.push(hex([a]) + ' ' + read([a]));
    for (let a = 0; a < 256; ++a) for (let b = 0; b < 256; ++b) lines.push(hex([a, b]) + ' ' + read([a, b]));
    zova._free(at);
    return lines;
  })`);
  expect(native.length === 256 + 65536, `the programs' table holds ${native.length} sequences`);
  const differ = native.filter((line, i) => line !== inPage[i]);
  for (const line of differ.slice(0, 10)) {
    const i = native.indexOf(line);
    console.log(`  programs: ${line}   page: ${inPage[i]}`);
  }
  expect(differ.length === 0 && inPage.length === native.length, `${differ.length} sequences read differently`);
  const refused = native.filter((l) => l.endsWith(' -')).length;
  console.log(`${native.length} sequences read alike, ${refused} refused by both`);
}

// The browser's screen wake lock replaced: each request and release logged
// with the number of frames the unit had by then.
const wakeLockStandIn = `(() => {
  window.zovaWakeLog = [];
  const log = (what, type) => window.zovaWakeLog.push([what, type, window.zovaTestUnit.sent().length]);
  const held = new Set();
  const wakeLock = {
    request: async (type) => {
      log('request', type);
      const sentinel = new EventTarget();
      sentinel.type = type;
      sentinel.released = false;
      sentinel.release = async () => {
        if (!sentinel.released) {
          sentinel.released = true;
          held.delete(sentinel);
          log('release', type);
        }
      };
      held.add(sentinel);
      return sentinel;
    },
  };
  // As the browser does: a tab that goes to the background loses its lock.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') {
      for (const sentinel of Array.from(held)) {
        sentinel.release();
      }
    }
  });
  Object.defineProperty(Navigator.prototype, 'wakeLock', { configurable: true, get: () => wakeLock });
})();`;

const pageText = (page, id) => page.eval(`import('./language.js').then((m) => m.page_text(${JSON.stringify(id)}))`);

// Waits until the unit has more than n frames.
async function framesPast(page, n, ms = 60000) {
  const end = Date.now() + ms;
  while ((await page.eval('window.zovaTestUnit.sent().length')) <= n) {
    if (Date.now() > end) {
      throw new Error(`the unit never got past ${n} frames`);
    }
    await sleep(20);
  }
}

// What keeps a write from being cut in on: the wake lock held from before the
// first frame of the write to after its last, and nothing but during it; a
// second tab refused while the first writes; a reload during the write asked
// about first, and the reloaded page offering the same package again, which
// then writes it whole.
async function checkGuard(browser, origin, o) {
  const folder = path.resolve(o.examples);
  const app = fs.readFileSync(path.join(folder, 'app.bin'));
  const appWritten = async (page) =>
    Buffer.from(await page.eval(`Array.from(window.zovaTestUnit.flash(0xe8000, ${app.length}))`)).equals(app);

  // The wake lock: taken after the connection's presence query, let go after the last frame.
  let page = await pageWithFiles(browser, origin, o, folder, exampleFiles, wakeLockStandIn);
  expect((await page.eval('window.zovaWakeLog.length')) === 0, 'the wake lock was taken before the write');
  await click(page, 'update-write');
  await page.idle(120000);
  const total = (await page.eval('window.zovaTestUnit.sent()')).length;
  const wakeLog = await page.eval('window.zovaWakeLog');
  expect(
    JSON.stringify(wakeLog) ===
      JSON.stringify([
        ['request', 'screen', 1],
        ['release', 'screen', total],
      ]),
    `the wake lock went ${JSON.stringify(wakeLog)}, not from frame 1 to frame ${total}`
  );
  expect(await appWritten(page), 'the update under the wake lock did not write app.bin');
  await page.send('Page.close').catch(() => {});

  // Lost in the background, taken again when the tab is in front again.
  page = await pageWithFiles(browser, origin, o, folder, exampleFiles, wakeLockStandIn);
  await click(page, 'update-write');
  await framesPast(page, 100);
  const cover = await browser.page();
  await framesPast(page, (await page.eval('window.zovaTestUnit.sent().length')) + 100);
  await page.send('Page.bringToFront');
  await page.idle(120000);
  await cover.send('Page.close').catch(() => {});
  const again = await page.eval('window.zovaWakeLog');
  const steps = again.map(([what]) => what).join(' ');
  const end = (await page.eval('window.zovaTestUnit.sent()')).length;
  expect(
    steps === 'request release request release' && again[3][2] === end && again[2][2] < end,
    `hidden and shown again, the wake lock went ${JSON.stringify(again)}`
  );
  await page.send('Page.close').catch(() => {});

  // A second tab, while the first writes, is refused: no frame of its own.
  const first = await pageWithFiles(browser, origin, o, folder, exampleFiles);
  await click(first, 'update-write');
  await framesPast(first, 100);
  const second = await pageWithFiles(browser, origin, o, folder, exampleFiles);
  await click(second, 'update-write');
  await second.idle();
  const inUse = await pageText(second, 'in_use_tab');
  const said = (await statusText(second)).trim();
  expect(said === inUse, `the second tab says "${said}", not "${inUse}"`);
  const secondSent = (await second.eval('window.zovaTestUnit.sent()')).length;
  expect(secondSent === 1, `the second tab sent ${secondSent - 1} frames after its presence query`);
  await second.send('Page.close').catch(() => {});
  await first.idle(120000);
  expect(await appWritten(first), 'the first tab did not finish its update');
  await first.send('Page.close').catch(() => {});

  // A reload in the middle of the write: asked first, then the way back.
  page = await pageWithFiles(browser, origin, o, folder, exampleFiles);
  await click(page, 'update-write');
  await framesPast(page, 3000);
  const asked = browser.waitFor('Page.javascriptDialogOpening', () => true, page.sessionId);
  const reloaded = browser.waitFor('Page.loadEventFired', () => true, page.sessionId, 60000);
  page.send('Page.reload').catch(() => {});
  const dialog = await asked;
  expect(dialog.type === 'beforeunload', `a reload during the write opened a ${dialog.type} dialog`);
  await page.send('Page.handleJavaScriptDialog', { accept: true });
  await reloaded;
  await page.eval('window.zovaTestUnit.ready.then(() => true)');
  await page.idle();
  const offered = await page.eval(`!document.getElementById('update-cut').hidden`);
  const wayBack = await text(page, 'update-cut-text');
  expect(offered && wayBack.includes('app.bin'), `after the reload the page offers no way back: "${wayBack}"`);
  await act(page, { do: 'connect' });
  await click(page, 'update-rerun');
  await page.idle(120000);
  const sums = await page.eval(`document.querySelectorAll('#update-sums li').length`);
  expect(sums === 5 && (await appWritten(page)), `the run again wrote ${sums} of 5 entries`);
  expect(await page.eval(`document.getElementById('update-cut').hidden`), 'the way back stays offered after the run');
  console.log(
    `wake lock ${JSON.stringify(wakeLog)}, hidden and shown ${JSON.stringify(again)}; second tab "${said}"; after the reload "${wayBack}"`
  );
}

// The update's pace in a tab in the background: the same package, once in
// front and once with another tab opened over it, timed from its first frame
// to its last by the page's own clock.
async function checkHidden(browser, origin, o) {
  const folder = path.resolve(o.examples);
  const timed = async (hide) => {
    const page = await pageWithFiles(browser, origin, o, folder, exampleFiles);
    const before = (await page.eval('window.zovaTestUnit.sent()')).length;
    await click(page, 'update-write');
    let cover = null;
    if (hide) {
      await framesPast(page, before + 10);
      cover = await browser.page();
      const state = await page.eval('document.visibilityState');
      expect(state === 'hidden', `the tab under another is ${state}`);
    }
    await page.idle(300000);
    const times = (await page.eval('window.zovaTestUnit.sentTimes()')).slice(before);
    const sums = await page.eval(`document.querySelectorAll('#update-sums li').length`);
    expect(sums === 5, `${hide ? 'hidden' : 'in front'}: ${sums} of 5 entries written`);
    for (const p of [page, cover]) {
      if (p) {
        await p.send('Page.close').catch(() => {});
      }
    }
    return (times[times.length - 1] - times[0]) / 1000;
  };
  const front = await timed(false);
  const hidden = await timed(true);
  const ratio = hidden / front;
  console.log(
    `example package: in front ${front.toFixed(2)} s, hidden ${hidden.toFixed(2)} s, ratio ${ratio.toFixed(2)}`
  );
  expect(ratio <= Number(o.ratio || 1.5), `a hidden tab writes ${ratio.toFixed(2)} times slower`);
}

const checks = {
  guard: checkGuard,
  hidden: checkHidden,
  update: checkUpdate,
  update_refused: checkUpdateRefused,
  update_names: checkUpdateNames,
  decoder: checkDecoder,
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
