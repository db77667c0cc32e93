// Drives the ZOVA-3 page in headless Chromium against the virtual unit's
// model behind the WebHID stand-in, and checks what the unit received.
//
//   node drive.js CHECK --site DIR --model unit-model.js [--cases FILE] [--lang en|ja] [--zova3 PATH]
//                 [--sim PATH] [--examples DIR] [--table PATH] [--ratio R] [--lint DIR]
//   node drive.js real --site DIR --port N --cases FILE --expect FILE [--examples DIR --bmp FILE]
// Both take --limit S (the whole check, default 300) and --idle-limit S (one
// action, default 30).
//
// CHECK is one of: frames, startup, keyboard, pull, trace, profiles, match,
// capture, capture-stop, command-file, units, texts, offline, new-version,
// language, trial, audits, update, update_refused, update_names, guard,
// hidden, decoder; real drives a unit behind real WebHID (see checkReal). Exits 0 when the
// check holds; otherwise prints what differed and exits 1.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { serve, launch, sleep, setIdleLimit } = require('./cdp');

const texts = {
  en: {
    connected: 'ZOVA-3 connected.',
    notConnected: 'ZOVA-3 not connected.',
    lost: 'ZOVA-3 disconnected.',
    plugIn: 'Plug the ZOVA-3 into the computer',
    noWebhid: 'This browser cannot talk to the ZOVA-3 (it has no WebHID)',
    insecure: 'This page was opened over an insecure connection (http://)',
    denied: 'The ZOVA-3 was found, but the system did not let this browser open it.',
    noAnswer: 'ZOVA-3 is not responding.',
    choose: 'More than one ZOVA-3 is available.',
    connect: 'Connect to the ZOVA-3',
    trial: 'Trial: no ZOVA-3 is connected.',
    trialTitle: '[Trial]',
    updated: 'Update complete',
  },
  ja: {
    connected: 'ＺＯＶＡ－３  Ｃｏｎｎｅｃｔ',
    notConnected: 'ＺＯＶＡ－３\u3000No\u3000Ｃｏｎｎｅｃｔ',
    lost: 'ZOVA-3との接続が切れました。',
    plugIn: 'ZOVA-3をパソコンのUSB端子につないでから',
    noWebhid: 'このブラウザーはZOVA-3と通信できません（WebHIDがありません）',
    insecure: 'このページは安全でない接続（http://）で開かれているため',
    denied: 'ZOVA-3は見つかりましたが、システムがこのブラウザーにZOVA-3を開くことを許しませんでした。',
    noAnswer: 'ZOVA-3から応答がありません。',
    choose: 'ZOVA-3が複数あります。',
    connect: 'ZOVA-3に接続',
    trial: '試用中：ZOVA-3はつながっていません。',
    trialTitle: '【試用】',
    updated: 'アップデート\u3000正常終了',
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
// is granted to the page's origin by the browser's policy, so the page checks
// it as it loads. Runs one case of
// the vectors that only connects, opens the timing session, moves sliders
// and presses keys, and writes the frames it expects the unit to have
// received into the file --expect, one per line, for the guest to compare
// with the unit's trace. With --examples, the same page then writes the
// example package (see realUpdate); with --bmp, it then captures the unit's
// picture and saves it (see realCapture).
async function checkReal(browser, origin, o) {
  const page = await browser.page();
  await page.goto(`${origin}/index.html`);
  await page.idle();
  const devices = await page.eval(`navigator.hid.getDevices().then((ds) =>
    ds.map((d) => ({ vendor: d.vendorId, product: d.productId, name: d.productName })))`);
  console.log(`devices granted to ${origin}: ${JSON.stringify(devices)}`);
  expect(devices.length > 0, 'no device is granted to the page');
  // One granted unit is checked at load, with no click: its presence query
  // comes before the case's frames.
  const atLoad = devices.length === 1 ? [presence] : [];
  if (atLoad.length > 0) {
    const s = (await statusText(page)).trim();
    expect(s === texts[o.lang].connected, `the granted unit was not checked at load: "${s}"`);
  }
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
  fs.writeFileSync(o.expect, [...atLoad, ...c.frames.map((f) => f.toLowerCase())].join('\n') + '\n');
  const failed = failures.length;
  if (o.examples && failed === 0) {
    await realUpdate(page, o);
  }
  if (o.bmp && failures.length === 0) {
    await realCapture(browser, page, o);
  }
  if (failures.length > failed) {
    console.log(`the page's console:\n${page.log.join('\n')}`);
  }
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

// A phone's width: no element sticks out, nothing scrolls sideways.
async function fitsPhones(page, what) {
  for (const width of [360, 390]) {
    await page.send('Emulation.setDeviceMetricsOverride', { width, height: 740, deviceScaleFactor: 1, mobile: true });
    await sleep(200);
    const wide = await page.eval(`(() => { const w = document.documentElement.clientWidth;
      return { scroll: document.documentElement.scrollWidth, w, out: Array.from(document.querySelectorAll('main *, footer *'))
        .filter((e) => e.offsetParent !== null && e.getBoundingClientRect().right > w + 0.5)
        .map((e) => e.id || e.tagName).slice(0, 10) }; })()`);
    expect(
      wide.scroll <= wide.w && wide.out.length === 0,
      `${what}: at ${width} px the page is ${wide.scroll} px wide; sticking out: ${wide.out.join(' ')}`
    );
  }
  await page.send('Emulation.clearDeviceMetricsOverride');
}

const visible = (page, id) =>
  page.eval(`(() => { const e = document.getElementById(${JSON.stringify(id)});
    return !!e && !e.closest('[hidden]') && e.offsetParent !== null; })()`);
const textOf = (page, id) => page.eval(`(document.getElementById(${JSON.stringify(id)}) || {}).textContent || ''`);
const unitOptions = (page) =>
  page.eval(
    `Array.from(document.getElementById('unit-list').options, (o) => ({ value: o.value, text: o.textContent }))`
  );
const sentBy = (page, i) => page.eval(`window.zovaTestUnits[${i}].sent()`);
const presence = '0200000000000000';

// Waits until the page's status holds text (the page checks on its own:
// nothing of the test's starts it).
async function statusHolds(page, text, ms = 10000) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(50)) {
    if ((await statusText(page)).includes(text)) {
      return true;
    }
  }
  return false;
}

// Finding the unit without a click: granted at load, plugged in later, two
// units and the owner's choice, and forgetting one.
async function checkUnits(browser, origin, o) {
  const t = texts[o.lang];

  // Granted before the page loads: checked with no click, one query.
  let page = await openPage(browser, origin, o.model, { granted: true });
  expect(await statusHolds(page, t.connected), `a granted unit was not checked at load: "${await statusText(page)}"`);
  expect(
    JSON.stringify(await sentBy(page, 0)) === JSON.stringify([presence]),
    `at load the page sent ${JSON.stringify(await sentBy(page, 0))}, not one presence query`
  );
  // Idle, the page sends nothing, on a timer or otherwise.
  await sleep(1500);
  expect((await sentBy(page, 0)).length === 1, 'the idle page sent frames of its own');
  // Pulled: the lost-unit text at once, and the unit leaves the list.
  await page.eval('window.zovaTestUnit.pull()');
  expect(await statusHolds(page, t.lost, 2000), `a pulled unit was not reported: "${await statusText(page)}"`);
  await page.idle();
  expect((await unitOptions(page)).length === 0, 'a pulled unit stays in the list');
  // Plugged in again: checked once, as a unit plugged in later.
  await page.eval('window.zovaTestUnit.plug()');
  expect(await statusHolds(page, t.connected), `a unit plugged in again was not checked: "${await statusText(page)}"`);
  await page.idle();
  expect((await sentBy(page, 0)).length === 2, 'a unit plugged in again was not checked exactly once');
  await page.send('Page.close').catch(() => {});

  // Granted, but plugged in only after the page loaded: the first screen's
  // words, then the check, with no click.
  page = await openPage(browser, origin, o.model, { granted: true, plugged: false });
  let s = await statusText(page);
  expect(s.includes(t.plugIn), `with no unit the first screen says "${s}", not "${t.plugIn}"`);
  expect((await sentBy(page, 0)).length === 0, 'with no unit a frame was sent');
  await page.eval('window.zovaTestUnit.plug()');
  expect(await statusHolds(page, t.connected), `a unit plugged in later was not checked: "${await statusText(page)}"`);
  await page.idle();
  expect(JSON.stringify(await sentBy(page, 0)) === JSON.stringify([presence]), 'the later unit was not checked once');
  await page.send('Page.close').catch(() => {});

  // Two granted units: listed by product name and order, none checked
  // until the owner chooses; then only the chosen one.
  const two = {
    cancel: true,
    units: [
      { granted: true, productName: 'ZOVA-3' },
      { granted: true, productName: 'ZOVA-3', productId: 0x0002 },
    ],
  };
  page = await openPage(browser, origin, o.model, two);
  await page.idle();
  s = await statusText(page);
  expect(s.includes(t.choose), `with two units the status says "${s}", not "${t.choose}"`);
  let options = await unitOptions(page);
  const listed = options.filter((x) => x.value !== '').map((x) => x.text);
  expect(
    JSON.stringify(listed) === JSON.stringify(['ZOVA-3 1', 'ZOVA-3 2']),
    `the list holds ${JSON.stringify(listed)}, not the two units by name and order`
  );
  expect(
    (await sentBy(page, 0)).length + (await sentBy(page, 1)).length === 0,
    'with two units one was checked before the owner chose'
  );
  // Connect with none chosen asks: the person cancels, nothing is sent.
  await act(page, { do: 'connect' });
  expect((await page.eval('window.zovaTestUnit.chooserShown()')) === 1, 'Connect with two units did not ask');
  expect(
    (await sentBy(page, 0)).length + (await sentBy(page, 1)).length === 0,
    'Connect with two units and none chosen checked one'
  );
  await page.eval(`(() => { const e = document.getElementById('unit-list'); e.value = '1';
    e.dispatchEvent(new Event('change', { bubbles: true })); return true; })()`);
  await page.idle();
  expect((await statusText(page)).trim() === t.connected, 'the chosen unit was not checked');
  expect(
    (await sentBy(page, 0)).length === 0 && JSON.stringify(await sentBy(page, 1)) === JSON.stringify([presence]),
    'the check went to another unit than the chosen one'
  );
  // A name the owner gives is kept with the unit's place, across a reload.
  await page.eval(`(() => { window.prompt = () => 'Studio B'; return true; })()`);
  await click(page, 'unit-rename');
  await page.idle();
  await page.goto(`${origin}/index.html`);
  await page.idle();
  options = await unitOptions(page);
  expect(
    options.some((x) => x.value === '1' && x.text === 'Studio B (ZOVA-3 2)'),
    `after a reload the named unit is listed as ${JSON.stringify(options)}`
  );

  // Forget this unit: forget() on the chosen one; it leaves the list, and
  // the other, alone now, is what Connect checks.
  await page.eval(`(() => { const e = document.getElementById('unit-list'); e.value = '1';
    e.dispatchEvent(new Event('change', { bubbles: true })); return true; })()`);
  await page.idle();
  await click(page, 'unit-forget');
  await page.idle();
  expect(await page.eval('window.zovaTestUnits[1].forgotten()'), 'forget() was not called on the chosen unit');
  expect(!(await page.eval('window.zovaTestUnits[0].forgotten()')), 'the other unit was forgotten too');
  options = await unitOptions(page);
  expect(
    JSON.stringify(options.map((x) => x.text)) === JSON.stringify(['ZOVA-3 1']),
    `after forgetting, the list holds ${JSON.stringify(options)}`
  );
  s = await statusText(page);
  expect(!s.includes(t.connected.trim()) || s.trim() !== t.connected, 'a forgotten unit is still shown connected');
  const before = (await sentBy(page, 0)).length;
  await act(page, { do: 'connect' });
  expect((await statusText(page)).trim() === t.connected, 'Connect did not check the unit that is left');
  expect((await sentBy(page, 0)).length === before + 1, 'Connect sent other than one query to the unit left');
}

// The four cases the page cannot talk to a unit in, each with its words: no
// WebHID, an insecure origin, a unit the system would not open (with the
// per-unit udev rule on Linux) and a unit that does not answer.
async function checkTexts(browser, origin, o) {
  const t = texts[o.lang];
  const cases = [
    { name: 'no WebHID', config: { webhid: false }, want: t.noWebhid },
    { name: 'not allowed to open', config: { granted: true, openError: 'NotAllowedError' }, want: t.denied },
    { name: 'network error on open', config: { granted: true, openError: 'NetworkError' }, want: t.denied },
    { name: 'no answer', config: { granted: true, silent: true }, want: t.noAnswer },
  ];
  const rule = fs
    .readFileSync(path.join(o.site, '60-zova3.rules'), 'utf8')
    .split('\n')
    .filter((l) => l.startsWith('KERNEL=='));
  expect(rule.length > 0, 'the site holds no udev rule');
  for (const c of cases) {
    const page = await openPage(browser, origin, o.model, c.config);
    await statusHolds(page, c.want);
    const s = await statusText(page);
    expect(s.includes(c.want), `${c.name}: the status says "${s}", not "${c.want}"`);
    const denied = c.want === t.denied;
    // Nothing reached a unit: there is no trace to offer.
    expect(
      (await visible(page, 'trace-download')) === !!c.config.silent,
      `${c.name}: the trace is ${c.config.silent ? 'not ' : ''}offered`
    );
    expect((await visible(page, 'access-help')) === denied, `${c.name}: the udev rule is ${denied ? 'not ' : ''}shown`);
    if (denied) {
      const commands = await textOf(page, 'access-commands');
      for (const line of rule) {
        expect(commands.includes(line), `${c.name}: the commands lack the rule's line ${line}`);
      }
      // The package's per-unit rule: the logged-in user, these units only.
      expect(
        !/MODE=|GROUP=|0666|plugdev/.test(commands),
        `${c.name}: the commands open the nodes to others: ${commands}`
      );
      expect(
        /^sudo tee \/etc\/udev\/rules\.d\/60-zova3\.rules /m.test(commands) &&
          /^sudo udevadm control --reload-rules && sudo udevadm trigger/m.test(commands),
        `${c.name}: not the two commands that put the rule in place: ${commands}`
      );
      await browser.send('Browser.grantPermissions', {
        origin,
        permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite'],
      });
      await page.send('Page.bringToFront');
      await click(page, 'access-copy');
      for (let i = 0; i < 50 && (await textOf(page, 'access-copied')) === ''; ++i) {
        await sleep(100);
      }
      const copied = await page.eval('navigator.clipboard.readText()');
      expect(copied === commands, `${c.name}: the copy button copied "${copied}"`);
      await fitsPhones(page, `${c.name}, the rule shown`);
    }
    if (c.config.silent) {
      expect(
        JSON.stringify(await sentBy(page, 0)) === JSON.stringify([presence]),
        `${c.name}: the check sent other than one query`
      );
    }
    await page.send('Page.close').catch(() => {});
  }

  // An insecure origin: the page under a name that is not localhost, over
  // plain http, which the browser resolves to this machine.
  const port = new URL(origin).port;
  const insecure = await launch({
    lang: o.lang === 'ja' ? 'ja' : 'en-US',
    extraArgs: ['--host-resolver-rules=MAP zova3-page.test 127.0.0.1'],
  });
  try {
    const page = await openPage(insecure, `http://zova3-page.test:${port}`, o.model, { granted: true });
    expect(!(await page.eval('window.isSecureContext')), 'the page under a plain name is in a secure context');
    const s = await statusText(page);
    expect(s.includes(t.insecure), `on an insecure origin the status says "${s}", not "${t.insecure}"`);
  } finally {
    await insecure.close();
  }
}

// The page opens with no network after one visit: its service worker keeps
// its files, the cores and the unit's model among them.
async function checkOffline(browser, origin, o, server) {
  const page = await openPage(browser, origin, o.model, { plugged: false });
  const kept = await page.eval(`navigator.serviceWorker.ready.then(() => caches.keys()).then((names) =>
    Promise.all(names.map((n) => caches.open(n).then((c) => c.keys())))).then((lists) => lists.flat().length)`);
  expect(kept > 5, `the service worker keeps ${kept} files`);
  // The browser's menu may install it: a manifest, its icon and a worker.
  const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
  expect(
    installabilityErrors.length === 0,
    `the page cannot be installed: ${installabilityErrors.map((e) => e.errorId).join(', ')}`
  );
  server.close();
  expect(
    !(await page.eval(`fetch('/index.html?offline', { cache: 'no-store' }).then(() => true, () => false)`)) ||
      (await page.eval('!!navigator.serviceWorker.controller')),
    'the server still answers after it was stopped'
  );
  await page.goto(`${origin}/index.html`);
  await page.idle();
  const s = await statusText(page);
  expect(s.includes(texts[o.lang].plugIn), `offline, the page says "${s}"`);
  const version = await textOf(page, 'version');
  expect(/\d+\.\d+/.test(version), `offline, the page shows no version: "${version}"`);
  // The unit's model is kept too: the trial runs offline.
  await click(page, 'trial');
  await page.idle();
  expect((await statusText(page)).trim() === texts[o.lang].connected, 'offline, the trial did not connect');
}

// A new version of the site waits for the owner's reload, which is refused
// while a write to the unit runs and taken once it has ended.
async function checkNewVersion(browser, origin, o) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zova3-site-'));
  fs.cpSync(o.site, folder, { recursive: true });
  const site = await serve(folder);
  try {
    const page = await openPage(browser, site.origin, o.model, { granted: true });
    await page.eval('navigator.serviceWorker.ready.then(() => true)');
    // The page served by its worker, as on every visit after the first.
    await page.goto(`${site.origin}/index.html`);
    await page.idle();
    expect(await page.eval('!!navigator.serviceWorker.controller'), 'no service worker serves the page');
    await act(page, { do: 'timing-open' });
    expect(!(await visible(page, 'new-version')), 'a new version is offered before there is one');

    // A new site is published: the worker's file changes.
    fs.appendFileSync(path.join(folder, 'sw.js'), '\n// published again\n');
    await page.eval('navigator.serviceWorker.getRegistration().then((r) => r.update()).then(() => true)');
    for (let i = 0; i < 100 && !(await visible(page, 'new-version')); ++i) {
      await sleep(100);
    }
    expect(await visible(page, 'new-version'), 'the new version is not offered');

    // A data load held in the middle: a write runs.
    const bytes = Buffer.alloc(257);
    const file = path.join(folder, 'load.bin');
    fs.writeFileSync(file, bytes);
    await page.eval('window.zovaMark = 1');
    const before = (await commandFrames(page)).length;
    await page.eval('window.zovaTestUnit.hold()');
    await page.setFile('#timing-load', file);
    await sleep(500);
    expect(
      await page.eval(`document.getElementById('new-version-reload').disabled`),
      'reload is offered during a write'
    );
    await click(page, 'new-version-reload');
    await sleep(1500);
    expect((await page.eval('window.zovaMark')) === 1, 'the page reloaded during a write');
    expect(
      await page.eval('navigator.serviceWorker.getRegistration().then((r) => !!r.waiting)'),
      'the new version was taken during a write'
    );
    await page.eval('window.zovaTestUnit.release()');
    await page.idle();
    const loaded = (await commandFrames(page)).length - before;
    expect(loaded === 20, `the held data load sent ${loaded} frames, not 20`);

    // The write ended: the owner's reload takes the new version.
    expect(
      !(await page.eval(`document.getElementById('new-version-reload').disabled`)),
      'reload stays refused after the write'
    );
    const reloaded = browser.waitFor('Page.loadEventFired', () => true, page.sessionId);
    await click(page, 'new-version-reload');
    await reloaded;
    await page.idle();
    expect((await page.eval('window.zovaMark')) === undefined, "the owner's reload did not reload the page");
    expect(
      !(await page.eval('navigator.serviceWorker.getRegistration().then((r) => !!r.waiting)')),
      'the new version still waits after the reload'
    );
  } finally {
    site.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// The visible switch changes every text at once and is remembered.
async function checkLanguage(browser, origin, o) {
  const page = await openPage(browser, origin, o.model, { granted: true });
  await statusHolds(page, texts[o.lang].connected);
  await act(page, { do: 'timing-open' });
  const other = o.lang === 'ja' ? 'en' : 'ja';
  const shown = () =>
    page.eval(`({ lang: document.documentElement.lang, connect: document.getElementById('connect').textContent,
      status: document.getElementById('status').textContent, title: document.title,
      legend: document.querySelector('#timing-groups legend').textContent,
      key: document.getElementById('key-menu').textContent,
      pressed: document.getElementById('language-${other}').getAttribute('aria-pressed') })`);
  const before = await shown();
  expect(before.lang === o.lang, `the page starts in "${before.lang}", not "${o.lang}"`);
  await click(page, `language-${other}`);
  const after = await shown();
  expect(after.lang === other, `after the switch the document's language is "${after.lang}"`);
  expect(after.connect === texts[other].connect, `after the switch Connect reads "${after.connect}"`);
  expect(after.status.trim() === texts[other].connected, `after the switch the status reads "${after.status}"`);
  for (const k of ['title', 'legend', 'key']) {
    expect(after[k] !== before[k], `after the switch the ${k} still reads "${after[k]}"`);
  }
  expect(after.pressed === 'true', 'the chosen language is not shown pressed');
  await page.goto(`${origin}/index.html`);
  await page.idle();
  const again = await shown();
  expect(again.lang === other && again.connect === texts[other].connect, 'the chosen language is not remembered');
}

// Trying without a unit: the first screen says what to do; the model is
// loaded only when chosen, is named while in use, and the page works with it.
// At 360 px nothing scrolls sideways.
async function checkTrial(browser, origin, o) {
  const t = texts[o.lang];
  const page = await openPage(browser, origin, o.model, { plugged: false });
  const s = await statusText(page);
  expect(s.includes(t.plugIn), `the first screen says "${s}", not "${t.plugIn}"`);
  expect(!(await visible(page, 'trace-download')), 'a trace is offered before anything was sent');
  expect(!(await visible(page, 'trial-banner')), 'the trial is named before it was chosen');
  const modelLoaded = () =>
    page.eval(`performance.getEntriesByType('resource').some((e) => e.name.endsWith('/unit-model.js'))`);
  expect(!(await modelLoaded()), 'the unit model was loaded before the trial was chosen');
  await click(page, 'trial');
  await page.idle();
  expect(await modelLoaded(), 'the trial did not load the unit model');
  expect((await statusText(page)).trim() === t.connected, `the trial did not connect: "${await statusText(page)}"`);
  expect(await visible(page, 'trial-banner'), 'the trial is not named on the page');
  expect((await textOf(page, 'trial-banner')).includes(t.trial), 'the trial banner does not say what it is');
  expect((await page.eval('document.title')).startsWith(t.trialTitle), 'the title does not name the trial');
  await act(page, { do: 'timing-open' });
  await act(page, { do: 'set', name: 'h2pos', value: 5 });
  await act(page, { do: 'key', name: 'menu' });
  expect(
    (await page.eval(`document.getElementById('range-h2pos').value`)) === '5',
    'the trial did not take a timing change'
  );
  expect((await page.eval('window.zovaTestUnit.sent().length')) === 0, 'the trial sent frames to a real unit');
  expect(await visible(page, 'trace-download'), 'the trace is not offered after the trial sent frames');

  // The banner stays in view wherever the page is scrolled.
  await page.eval('window.scrollTo(0, document.body.scrollHeight)');
  const top = await page.eval(`document.getElementById('trial-banner').getBoundingClientRect().top`);
  expect(top >= 0 && top < 50, `scrolled down, the trial banner is at ${top}`);

  await fitsPhones(page, 'the trial');

  await click(page, 'trial-end');
  await page.idle();
  expect(!(await visible(page, 'trial-banner')), 'the trial is still named after it ended');
  expect((await statusText(page)).includes(t.plugIn), 'after the trial the page does not say what to do');
}

// The web's own audits, at the versions tools/lint's lock file pins (--lint:
// its node_modules): Lighthouse's accessibility (100) and best practices (at
// least 95) of the page as it loads, and axe-core on each of its states,
// with no violation.
async function checkAudits(browser, origin, o) {
  const lighthouseModule = path.join(o.lint, 'lighthouse', 'core', 'index.js');
  const axeSource = path.join(o.lint, 'axe-core', 'axe.min.js');
  for (const f of [lighthouseModule, axeSource]) {
    if (!fs.existsSync(f)) {
      expect(false, `missing: ${f} (npm ci --prefix tools/lint installs Lighthouse and axe-core)`);
      return;
    }
  }
  const { default: lighthouse } = await import(require('url').pathToFileURL(path.resolve(lighthouseModule)).href);
  for (const lang of ['en', 'ja']) {
    const page = await browser.page();
    await page.goto(`${origin}/index.html`);
    await page.idle();
    await page.eval(`(() => { localStorage.setItem('zova3-language', '${lang}'); return true; })()`);
    await page.send('Page.close').catch(() => {});
    const run = await lighthouse(`${origin}/index.html`, {
      port: browser.port,
      output: 'json',
      logLevel: 'error',
      onlyCategories: ['accessibility', 'best-practices'],
      throttlingMethod: 'provided',
      disableStorageReset: true,
    });
    const categories = run.lhr.categories;
    const score = (c) => Math.round(categories[c].score * 100);
    const failed = (c) =>
      categories[c].auditRefs
        .filter((r) => r.weight > 0 && run.lhr.audits[r.id].score !== null && run.lhr.audits[r.id].score < 1)
        .map((r) => r.id);
    console.log(
      `Lighthouse (${lang}): accessibility ${score('accessibility')}, best practices ${score('best-practices')}`
    );
    expect(
      score('accessibility') === 100,
      `Lighthouse accessibility ${score('accessibility')} (${lang}): ${failed('accessibility')}`
    );
    expect(
      score('best-practices') >= 95,
      `Lighthouse best practices ${score('best-practices')} (${lang}): ${failed('best-practices')}`
    );
  }

  const axe = fs.readFileSync(axeSource, 'utf8');
  const violations = async (page, state) => {
    await page.eval(`${axe}\ntrue`);
    const found = await page.eval(`axe.run(document).then((r) => r.violations.map((v) =>
      v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', ')))`);
    expect(found.length === 0, `axe-core (${state}): ${found.join('; ')}`);
  };
  // The first screen, a unit the system would not open (the rule shown),
  // and the trial with the timing window open, in both languages.
  for (const lang of ['en', 'ja']) {
    let page = await openPage(browser, origin, o.model, { plugged: false });
    await page.eval(`(() => { localStorage.setItem('zova3-language', '${lang}'); return true; })()`);
    await page.goto(`${origin}/index.html`);
    await page.idle();
    await violations(page, `${lang}, first screen`);
    await click(page, 'trial');
    await page.idle();
    await act(page, { do: 'timing-open' });
    await violations(page, `${lang}, trial with the timing window`);
    // The desktop's dark preference: its colours pass as well.
    await page.send('Emulation.setEmulatedMedia', { features: [{ name: 'prefers-color-scheme', value: 'dark' }] });
    expect(await page.eval(`matchMedia('(prefers-color-scheme: dark)').matches`), 'the dark preference was not taken');
    await violations(page, `${lang}, trial, dark`);
    await page.send('Page.close').catch(() => {});
    page = await openPage(browser, origin, o.model, { granted: true, openError: 'NotAllowedError' });
    await statusHolds(page, texts[lang].denied);
    await violations(page, `${lang}, not allowed to open`);
    await page.send('Page.close').catch(() => {});
  }
}

// zova3 run against zova3-sim in a runtime folder of their own: what zova3
// printed and every frame the unit received, as hex, flash data included.
async function zova3WithSim(o, simOptions, args) {
  const runtime = fs.mkdtempSync(path.join(os.tmpdir(), 'zova3-run-'));
  try {
    fs.mkdirSync(path.join(runtime, 'zova3'), { mode: 0o700 });
    const traceFile = path.join(runtime, 'sim.out');
    const out = fs.openSync(traceFile, 'w');
    const sim = childProcess.spawn(
      o.sim,
      ['--socket', path.join(runtime, 'zova3', 'zova3-sim.sock'), '--trace', ...simOptions],
      { stdio: ['ignore', out, 'inherit'] }
    );
    fs.closeSync(out);
    const ended = new Promise((resolve) => sim.on('exit', resolve));
    for (let waited = 0; !fs.readFileSync(traceFile, 'utf8').includes('serving'); waited += 20) {
      if (waited > 10000) throw new Error('zova3-sim did not start');
      await sleep(20);
    }
    const r = childProcess.spawnSync(o.zova3, args, {
      cwd: runtime,
      encoding: 'utf8',
      env: Object.assign({}, process.env, { XDG_RUNTIME_DIR: runtime, LANGUAGE: 'en', LC_ALL: 'C.UTF-8' }),
    });
    sim.kill('SIGTERM');
    await ended;
    const frames = [];
    for (const line of fs.readFileSync(traceFile, 'utf8').split('\n')) {
      const words = line.trim().split(/\s+/);
      if (words.length === 9 && !line.startsWith('zova3-sim')) frames.push(words.slice(1).join('').toLowerCase());
    }
    // What zova3 wrote, read before the folder goes.
    const files = {};
    for (const name of fs.readdirSync(runtime)) {
      if (name !== 'sim.out' && fs.statSync(path.join(runtime, name)).isFile()) {
        files[name] = fs.readFileSync(path.join(runtime, name));
      }
    }
    const written = (name) => files[name] || null;
    return { status: r.status, stdout: r.stdout, stderr: r.stderr, frames, written };
  } finally {
    fs.rmSync(runtime, { recursive: true, force: true });
  }
}

// Every frame the page's unit received, flash data included, as hex.
const allFrames = (page) => page.eval('window.zovaTestUnit.frames().map((f) => f.hex)');

function sameFrames(what, page, native) {
  const want = native.join(' ');
  const got = page.join(' ');
  if (!expect(got === want, `${what}: the page sent other frames than zova3`)) {
    const at = page.findIndex((f, i) => f !== native[i]);
    console.log(`  first difference at frame ${at}: zova3 ${native[at]}, page ${page[at]}`);
    console.log(`  zova3 sent ${native.length} frames, the page ${page.length}`);
  }
}

// The files the page hands out, caught where it hands them to the download.
const catchDownloads = (page) =>
  page.eval(`(() => { window.handedOut = []; const make = URL.createObjectURL;
    URL.createObjectURL = (blob) => { window.handedOut.push(blob); return make(blob); }; return true; })()`);
async function lastDownload(page) {
  const b64 = await page.eval(`(async () => {
    const blob = window.handedOut[window.handedOut.length - 1];
    if (!blob) return null;
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  })()`);
  return b64 === null ? null : Buffer.from(b64, 'base64');
}

// What the page hands out when the button id is pressed, saved by the
// browser as it saves a download for a person, into a folder of its own:
// the name the page gave it and its bytes.
async function downloadOf(browser, page, id, o) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zova3-download-'));
  try {
    const ms = Number(o['idle-limit'] || 30) * 1000;
    await browser.send('Browser.setDownloadBehavior', {
      behavior: 'allowAndName',
      downloadPath: folder,
      eventsEnabled: true,
    });
    const begun = browser.waitFor('Browser.downloadWillBegin', () => true, undefined, ms);
    const ended = browser.waitFor('Browser.downloadProgress', (e) => e.state !== 'inProgress', undefined, ms);
    await click(page, id);
    const { guid, suggestedFilename } = await begun;
    const end = await ended;
    if (end.state !== 'completed') {
      throw new Error(`the browser did not save what #${id} handed out: ${end.state}`);
    }
    return { name: suggestedFilename, bytes: fs.readFileSync(path.join(folder, guid)) };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// The capture's canvas as red, green, blue, alpha.
async function canvasPixels(page) {
  const c = await page.eval(`(() => {
    const canvas = document.getElementById('capture-picture');
    const d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < d.length; i += 0x8000) text += String.fromCharCode(...d.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, rgba: btoa(text) };
  })()`);
  return { width: c.width, height: c.height, rgba: Buffer.from(c.rgba, 'base64') };
}

// A PNG's pixels as red, green, blue, alpha: 8-bit RGB or RGBA, not interlaced.
function decodePng(file) {
  let at = 8;
  let header = null;
  const data = [];
  while (at < file.length) {
    const length = file.readUInt32BE(at);
    const type = file.toString('latin1', at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9] };
      header.interlace = body[12];
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  if (!header || header.depth !== 8 || ![2, 6].includes(header.colour) || header.interlace !== 0) {
    throw new Error(`a PNG this check cannot read: ${JSON.stringify(header)}`);
  }
  const bpp = header.colour === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = header.width * bpp;
  const rows = Buffer.alloc(stride * header.height);
  for (let y = 0; y < header.height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? rows[y * stride + i - bpp] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const c = i >= bpp && y > 0 ? rows[(y - 1) * stride + i - bpp] : 0;
      const paeth = () => {
        const p = a + b - c;
        const [pa, pb, pc] = [Math.abs(p - a), Math.abs(p - b), Math.abs(p - c)];
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      };
      const predicted = [0, a, b, (a + b) >> 1, paeth()][filter];
      rows[y * stride + i] = (line[i] + predicted) & 0xff;
    }
  }
  const rgba = Buffer.alloc(header.width * header.height * 4);
  for (let p = 0; p < header.width * header.height; ++p) {
    rows.copy(rgba, p * 4, p * bpp, p * bpp + 3);
    rgba[p * 4 + 3] = bpp === 4 ? rows[p * bpp + 3] : 255;
  }
  return { width: header.width, height: header.height, rgba };
}

// The canvas against the unit's picture: the first `lines` lines as the unit
// sends them, the pixels past the active width black, and black below.
const canvasAgainstUnit = (h, lines) => `(() => {
  const canvas = document.getElementById('capture-picture');
  const width = canvas.width, height = canvas.height, active = ${h} + 7;
  const shown = canvas.getContext('2d').getImageData(0, 0, width, height).data;
  const unit = window.zovaTestUnit.picture(active, height);
  let wrong = 0, first = null;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const want = y < ${lines} && x < active ? Array.from(unit.subarray((y * active + x) * 3, (y * active + x) * 3 + 3)) : [0, 0, 0];
      const got = Array.from(shown.subarray((y * width + x) * 4, (y * width + x) * 4 + 4));
      if (got[0] !== want[0] || got[1] !== want[1] || got[2] !== want[2] || got[3] !== 255) {
        wrong += 1;
        if (first === null) first = { x, y, want, got };
      }
    }
  }
  return { width, height, wrong, first };
})()`;

const captureMessage = (page) => page.eval(`document.getElementById('capture-message').textContent`);

// The BMP's pixels (blue, green, red, rows top down after its 54-byte
// header) against a PNG's (or, as kind says, a canvas's), which must be the
// same picture.
function sameBmpAndPng(what, bmp, png, kind = 'PNG') {
  const width = bmp.readInt32LE(18);
  const height = -bmp.readInt32LE(22);
  if (!expect(png.width === width && png.height === height, `${what}: the ${kind} is ${png.width} x ${png.height}`)) {
    return;
  }
  let wrong = 0;
  for (let p = 0; p < width * height; ++p) {
    const [b, g, r] = bmp.subarray(54 + p * 3, 57 + p * 3);
    if (
      png.rgba[p * 4] !== r ||
      png.rgba[p * 4 + 1] !== g ||
      png.rgba[p * 4 + 2] !== b ||
      png.rgba[p * 4 + 3] !== 255
    ) {
      wrong += 1;
    }
  }
  expect(wrong === 0, `${what}: ${wrong} pixels of the ${kind} differ from the BMP`);
}

// A capture in the page against the unit's picture and against zova3 capture
// on a zova3-sim that serves the same picture: the same frames, the canvas
// pixel for pixel, the BMP byte for byte, the PNG the same pixels. Inputs that
// cannot be captured end as the window ends them, with the same frames.
async function checkCapture(browser, origin, o) {
  const cases = [
    { name: '640 x 480', picture: { h: 633, v: 470 }, sim: ['--picture-size', '633x470'] },
    // 157 pixels, kept as 160: the last three are the unit's padding, black.
    { name: 'a width not a multiple of four', picture: { h: 150, v: 110 }, sim: ['--picture-size', '150x110'] },
    {
      name: 'no input signal',
      picture: { signal: false },
      sim: ['--no-signal'],
      message: 'No video input, or the input cannot be captured.',
    },
    {
      name: 'an FPGA configuration that cannot capture',
      picture: { fpga: 1 },
      sim: ['--fpga', '1'],
      message: 'The ZOVA-3 cannot capture. Set its FPGA SELECT to B2, then restart the ZOVA-3.',
    },
  ];
  for (const c of cases) {
    const native = await zova3WithSim(o, c.sim, ['capture', '-o', 'capture.bmp']);
    const page = await openPage(browser, origin, o.model, { picture: c.picture });
    await catchDownloads(page);
    await act(page, { do: 'connect' });
    await click(page, 'capture-start');
    await page.idle(120000);
    sameFrames(c.name, await allFrames(page), native.frames);
    const message = await captureMessage(page);
    const state = await page.eval('window.zovaTestUnit.state()');
    if (c.message) {
      expect(message === c.message, `${c.name}: the page says "${message}", not "${c.message}"`);
      expect(native.status !== 0, `${c.name}: zova3 capture did not fail`);
      expect(await page.eval(`document.getElementById('capture-bmp').disabled`), `${c.name}: Save BMP is offered`);
    } else {
      const { h, v } = c.picture;
      const width = Math.floor((h + 10) / 4) * 4;
      expect(message.includes(`${width} x ${v + 10}`), `${c.name}: the page says "${message}"`);
      const canvas = await page.eval(canvasAgainstUnit(h, v + 10));
      expect(
        canvas.width === width && canvas.height === v + 10,
        `${c.name}: the canvas is ${canvas.width} x ${canvas.height}`
      );
      if (!expect(canvas.wrong === 0, `${c.name}: ${canvas.wrong} pixels of the canvas differ from the unit's`)) {
        console.log(`  first: ${JSON.stringify(canvas.first)}`);
      }
      expect(
        JSON.stringify(state.freeze_log) === '[1,0]',
        `${c.name}: the freeze went ${JSON.stringify(state.freeze_log)}`
      );
      await click(page, 'capture-bmp');
      await page.idle();
      const bmp = await lastDownload(page);
      const nativeBmp = native.written('capture.bmp');
      expect(native.status === 0 && nativeBmp, `${c.name}: zova3 capture wrote no picture: ${native.stderr}`);
      expect(bmp && nativeBmp && bmp.equals(nativeBmp), `${c.name}: the page's BMP is not zova3's byte for byte`);
      await click(page, 'capture-png');
      await page.idle();
      const png = await lastDownload(page);
      if (bmp && png && expect(png.subarray(1, 4).toString() === 'PNG', `${c.name}: the PNG is no PNG`)) {
        sameBmpAndPng(c.name, bmp, decodePng(png));
      }
      console.log(`case "${c.name}": ${canvas.width} x ${canvas.height}, BMP ${bmp ? bmp.length : 0} bytes`);
    }
    await page.send('Page.close').catch(() => {});
  }
}

// Stop during a read-out: it ends after the line in hand, the unit gets its
// live picture back, the lines read are the unit's and the rest is black, in
// the canvas and in the BMP alike. A unit pulled during one: what came is
// kept.
async function checkCaptureStop(browser, origin, o) {
  const page = await openPage(browser, origin, o.model, { picture: { h: 633, v: 470 } });
  await catchDownloads(page);
  await act(page, { do: 'connect' });
  // Stop pressed as the tenth line is drawn.
  await page.eval(`(() => { const bar = document.getElementById('capture-progress');
    new MutationObserver(() => { if (bar.value >= 10) document.getElementById('capture-stop').click(); })
      .observe(bar, { attributes: true }); return true; })()`);
  await click(page, 'capture-start');
  await page.idle(120000);
  const lines = (await commandFrames(page)).filter((f) => f.startsWith('15')).length;
  expect(lines >= 10 && lines < 480, `the read-out read ${lines} lines after the stop`);
  const state = await page.eval('window.zovaTestUnit.state()');
  expect(JSON.stringify(state.freeze_log) === '[1,0]', `the freeze went ${JSON.stringify(state.freeze_log)}`);
  const message = await captureMessage(page);
  expect(message === 'Capture stopped.', `after the stop the page says "${message}"`);
  const canvas = await page.eval(canvasAgainstUnit(633, lines));
  expect(canvas.wrong === 0, `${canvas.wrong} pixels of the stopped picture are not the unit's lines and black`);
  await click(page, 'capture-bmp');
  await page.idle();
  const bmp = await lastDownload(page);
  await click(page, 'capture-png');
  await page.idle();
  const png = await lastDownload(page);
  if (expect(bmp && png, 'the stopped picture was not saved')) sameBmpAndPng('stopped', bmp, decodePng(png));
  expect(!(await page.eval(`document.getElementById('capture-start').disabled`)), 'Capture is not offered again');
  await page.send('Page.close').catch(() => {});

  // The unit pulled as the page asks for line 95: the lines before are kept,
  // the line in hand is black, nothing more is sent, and the picture can
  // still be saved.
  const pulled = await openPage(browser, origin, o.model, { picture: { h: 633, v: 470 } });
  await catchDownloads(pulled);
  await act(pulled, { do: 'connect' });
  await pulled.eval('window.zovaTestUnit.pullAfterFrames(99)');
  await click(pulled, 'capture-start');
  await pulled.idle(120000);
  const status = (await statusText(pulled)).trim();
  expect(status === texts.en.lost, `after the pull the status says "${status}"`);
  const sent = await pulled.eval('window.zovaTestUnit.sent()');
  expect(sent.length === 100 && sent[99].startsWith('15'), `the page sent ${sent.length} frames, the last ${sent[99]}`);
  const kept = await pulled.eval(canvasAgainstUnit(633, 95));
  expect(kept.wrong === 0, `${kept.wrong} pixels of the cut picture are not the unit's 95 lines and black`);
  await click(pulled, 'capture-bmp');
  await pulled.idle();
  const cut = await lastDownload(pulled);
  expect(cut && cut.length === 54 + 640 * 480 * 3, 'the cut picture was not saved whole');
}

// The command-file load against zova3 load on zova3-sim: the same frames,
// flash data included; the file in the unit's flash at 0xE8000 and the sums'
// line; and the programs' refusals with nothing sent.
async function checkCommandFile(browser, origin, o) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zova3-command-'));
  const pattern = (n) => Buffer.from(Array.from({ length: n }, (_, i) => (i * 31 + (i >> 8)) & 0xff));
  const refused = {
    empty: 'The file is empty: nothing was written.',
    hex: 'An Intel HEX file: nothing was written.',
    firmware:
      'The file is larger than 64 KiB (65536 bytes) and would overwrite the firmware at 0xF8000: nothing was written.',
  };
  const cases = [
    { name: 'a short file', bytes: pattern(1003) },
    { name: 'the most the command area holds', bytes: pattern(65536) },
    { name: 'an empty file', bytes: Buffer.alloc(0), refused: refused.empty },
    {
      name: 'an Intel HEX file',
      bytes: Buffer.from(':10000000000102030405060708090A0B0C0D0E0F78\n'),
      refused: refused.hex,
    },
    { name: 'one byte over the command area', bytes: pattern(65537), refused: refused.firmware },
    // The page reads no more than the programs ever write; the refusal is theirs still.
    { name: 'a file over the 1 MiB the programs write', bytes: pattern(0x100000 + 4096), refused: refused.firmware },
  ];
  try {
    for (const c of cases) {
      const file = path.join(folder, 'commands.bin');
      fs.writeFileSync(file, c.bytes);
      const native = await zova3WithSim(o, [], ['load', file]);
      const started = Date.now();
      const page = await openPage(browser, origin, o.model);
      await act(page, { do: 'connect' });
      await page.setFile('#command-file', file);
      await page.idle(120000);
      const message = await page.eval(`document.getElementById('command-file-message').textContent`);
      const frames = await allFrames(page);
      if (c.refused) {
        expect(message === c.refused, `${c.name}: the page says "${message}", not "${c.refused}"`);
        expect(frames.length === 1, `${c.name}: the page sent ${frames.length - 1} frames after the start-up check`);
        // zova3 leaves an empty file to the download, after its start-up check.
        const nativeSent = native.frames.filter((f) => f !== '0200000000000000');
        expect(native.status !== 0 && nativeSent.length === 0, `${c.name}: zova3 load did not refuse it unsent`);
      } else {
        sameFrames(c.name, frames, native.frames);
        expect(native.status === 0, `${c.name}: zova3 load failed: ${native.stderr}`);
        const flash = Buffer.from(await page.eval(`Array.from(window.zovaTestUnit.flash(0xe8000, ${c.bytes.length}))`));
        expect(flash.equals(c.bytes), `${c.name}: the unit's flash at 0xE8000 does not hold the file`);
        const sums = /^Checksum=([0-9A-F]{4}) {2}Write OK {2}rom=([0-9A-F]+) file=([0-9A-F]+)$/.exec(message);
        expect(
          sums && parseInt(sums[1], 16) === parseInt(sums[2], 16) && sums[2] === sums[3],
          `${c.name}: the page says "${message}"`
        );
      }
      console.log(`case "${c.name}": ${message} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
      await page.send('Page.close').catch(() => {});
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// The profiles tuned for the input the unit reports are marked when asked,
// with one picture information frame; a profile saved from the unit records
// that input.
async function checkMatch(browser, origin, o) {
  const page = await openPage(browser, origin, o.model, { picture: { h: 1017, v: 758 } });
  await page.eval(`(() => {
    const data = '00'.repeat(257);
    localStorage.setItem('zova3-timing-profiles', JSON.stringify({
      'tuned 1024': { note: '', input: { h: 1017, v: 758 }, data },
      'tuned 640': { note: '', input: { h: 633, v: 470 }, data },
      'no input': { note: '', input: null, data },
    })); return true; })()`);
  await page.goto(`${origin}/index.html`);
  await page.eval('window.zovaTestUnit.ready.then(() => true)');
  await page.idle();
  const shown = () => page.eval(`Array.from(document.getElementById('profile-list').options, (e) => e.textContent)`);
  const unmarked = JSON.stringify(['no input', 'tuned 1024', 'tuned 640']);
  expect(JSON.stringify(await shown()) === unmarked, `before asking the list shows ${JSON.stringify(await shown())}`);
  await act(page, { do: 'connect' });
  const before = (await commandFrames(page)).length;
  await click(page, 'profile-match');
  await page.idle();
  const sent = (await commandFrames(page)).slice(before);
  expect(JSON.stringify(sent) === JSON.stringify(['1400000000000000']), `the match sent ${sent.join(' ')}`);
  const marked = JSON.stringify(['no input', 'tuned 1024 (matches the input)', 'tuned 640']);
  expect(JSON.stringify(await shown()) === marked, `after asking the list shows ${JSON.stringify(await shown())}`);

  // Saved from the unit: the input it reports goes with the profile.
  await act(page, { do: 'timing-open' });
  await page.eval(`(() => { window.prompt = () => 'saved here'; return true; })()`);
  await click(page, 'profile-save');
  await page.idle();
  const saved = await page.eval(`JSON.parse(localStorage.getItem('zova3-timing-profiles'))['saved here']`);
  expect(
    saved && JSON.stringify(saved.input) === JSON.stringify({ h: 1017, v: 758 }),
    `the profile saved from the unit records ${JSON.stringify(saved && saved.input)}`
  );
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

// The example package written in a page given its files: its five entries
// planned, the write offered and run (ms: how long it may keep the page busy,
// the idle limit unless given); the sum checks it shows, one a line, and the
// seconds it took.
async function writeExample(page, ms) {
  const planned = await page.eval(`document.querySelectorAll('#update-plan li').length`);
  expect(planned === 5, `the plan shows ${planned} entries, not 5: ${await text(page, 'update-message')}`);
  expect(!(await disabled(page, 'update-write')), 'the update button stays disabled after the check');
  const started = Date.now();
  await click(page, 'update-write');
  await page.idle(ms);
  const seconds = (Date.now() - started) / 1000;
  const sums = await page.eval(`Array.from(document.querySelectorAll('#update-sums li'), (e) => e.textContent)`);
  expect(sums.length === 5, `the page shows ${sums.length} sum checks, not 5: ${JSON.stringify(sums)}`);
  return { seconds, sums };
}

// The example package written from the page: the same frames zova3 update
// sends, and the unit's flash byte for byte as zova3 leaves it.
async function checkUpdate(browser, origin, o) {
  const folder = path.resolve(o.examples);
  const native = await zova3Update(o, folder, 'example.z3b');
  const page = await pageWithFiles(browser, origin, o, folder, exampleFiles);
  const { seconds } = await writeExample(page, 120000);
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

// The example package written from the page over real WebHID, in the page
// that ran the timing case: the plan of its five entries, each entry's sum
// check shown, the unit's sum the same as the file's, and the page's word
// that the update is done. What the unit received and was left with, the guest
// compares with what a reference unit got from zova3 update.
async function realUpdate(page, o) {
  const folder = path.resolve(o.examples);
  await giveFiles(
    page,
    '#update-files',
    exampleFiles.map((n) => path.join(folder, n))
  );
  const { seconds, sums } = await writeExample(page);
  for (const line of sums) {
    const [unit, file] = (line.match(/0x[0-9A-F]{4}/g) || []).slice(-2);
    expect(unit && unit === file, `a sum check shows the unit's sum other than the file's: "${line}"`);
  }
  const said = (await text(page, 'update-message')).trim();
  expect(said === texts[o.lang].updated, `after the update the page says "${said}", not "${texts[o.lang].updated}"`);
  console.log(`example package written from the page in ${seconds.toFixed(1)} s:\n  ${sums.join('\n  ')}`);
}

// A capture in the same page: the BMP and the PNG as the browser saves them
// for a person, and the canvas, all the same pixels; the BMP goes into the
// file --bmp, for the guest to compare with zova3 capture's byte for byte.
async function realCapture(browser, page, o) {
  // The bytes a frame does not set keep what the frame before left (here the
  // update's last sum check); zova3 capture starts from its presence query,
  // which clears them. The page's capture starts from the same check, as
  // Connect pressed again, so that its frames are zova3's.
  await act(page, { do: 'connect' });
  await click(page, 'capture-start');
  await page.idle();
  const message = await captureMessage(page);
  const bmp = await downloadOf(browser, page, 'capture-bmp', o);
  const png = await downloadOf(browser, page, 'capture-png', o);
  expect(bmp.name === 'capture.bmp' && png.name === 'capture.png', `the page saved ${bmp.name} and ${png.name}`);
  fs.writeFileSync(o.bmp, bmp.bytes);
  if (!expect(bmp.bytes.subarray(0, 2).toString() === 'BM', `the BMP is no BMP: ${message}`)) {
    return;
  }
  sameBmpAndPng('the capture', bmp.bytes, await canvasPixels(page), 'canvas');
  if (expect(png.bytes.subarray(1, 4).toString() === 'PNG', 'the PNG is no PNG')) {
    sameBmpAndPng('the capture', bmp.bytes, decodePng(png.bytes));
  }
  console.log(`capture: ${message.replace(/\s+/g, ' ')}; BMP ${bmp.bytes.length} bytes`);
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
      return { x: r.left + r.width / 2, y: r.top + Math.min(r.height, innerHeight - r.top) / 2 }; })()`);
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

  // A second tab, while the first writes, is refused: no frame of its own,
  // its start-up check included.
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
  expect(secondSent === 0, `the second tab sent ${secondSent} frames while the first held the unit`);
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

// The update's pace in a tab in the background: the same package in front
// and with another tab opened over it, timed from its first frame to its
// last by the page's own clock. A link that waited on the browser's timers
// would be held there to a wake-up a second, tens of times slower than in
// front: that is the fault this check catches. How close the two paces are
// (the goal is at most 1.5 times) is a figure, which bench/web-update.sh
// measures on a quiet machine; beside the suite's emulated machines the
// browser's own budget for background tabs has made it 1.9 times.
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
  expect(ratio <= Number(o.ratio || 4), `a hidden tab writes ${ratio.toFixed(2)} times slower`);
}

const checks = {
  guard: checkGuard,
  hidden: checkHidden,
  update: checkUpdate,
  update_refused: checkUpdateRefused,
  update_names: checkUpdateNames,
  decoder: checkDecoder,
  audits: checkAudits,
  units: checkUnits,
  texts: checkTexts,
  offline: checkOffline,
  'new-version': checkNewVersion,
  language: checkLanguage,
  trial: checkTrial,
  profiles: checkProfiles,
  match: checkMatch,
  capture: checkCapture,
  'capture-stop': checkCaptureStop,
  'command-file': checkCommandFile,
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
    await checks[o.check](browser, server.origin, o, server);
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
