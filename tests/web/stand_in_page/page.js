'use strict';
const ja = (navigator.language || '').toLowerCase().startsWith('ja');
document.documentElement.lang = ja ? 'ja' : 'en';
const texts = ja
  ? { yes: 'ＺＯＶＡ－３  Ｃｏｎｎｅｃｔ', no: 'ＺＯＶＡ－３\u3000No\u3000Ｃｏｎｎｅｃｔ', lost: 'ZOVA-3との接続が切れました。' }
  : { yes: 'ZOVA-3 connected.', no: 'ZOVA-3 not connected.', lost: 'ZOVA-3 disconnected.' };
const keys = { status: 0x01, menu: 0x05, ok: 0x18 };
const frame = new Uint8Array(8);
const started = performance.now();
const trace = [];
const now = () => Math.round((performance.now() - started) * 1000);
const hexOf = (bytes) => {
  let end = bytes.length;
  while (end > 0 && bytes[end - 1] === 0) end--;
  return Array.from(bytes.subarray(0, end), (b) => b.toString(16).padStart(2, '0')).join('');
};
let device = null;
let lost = false;
const status = document.getElementById('status');

function busy(b) {
  document.body.dataset.busy = b ? '1' : '0';
}

// One frame out, its answer in, or nothing within 1000 ms.
function exchange() {
  return new Promise((resolve) => {
    let done = false;
    const finish = (reply) => {
      if (done) return;
      done = true;
      device.removeEventListener('inputreport', onReport);
      resolve(reply);
    };
    const sentAt = now();
    const onReport = (e) => {
      const data = new Uint8Array(e.data.buffer, e.data.byteOffset, e.data.byteLength);
      const whole = new Uint8Array(data.length + 1);
      whole.set(data, 1);
      trace.push({ t: now(), e: 'in', wait: now() - sentAt, n: whole.length, data: hexOf(whole) });
      finish(data);
    };
    device.addEventListener('inputreport', onReport);
    const out = new Uint8Array(64);
    out.set(frame);
    const whole = new Uint8Array(65);
    whole.set(frame, 1);
    trace.push({ t: now(), e: 'out', data: hexOf(whole) });
    device.sendReport(0, out).catch(() => finish(null));
    setTimeout(() => finish(null), 1000);
  });
}

navigator.hid.addEventListener('disconnect', () => {
  lost = true;
  status.textContent = texts.lost;
});

document.getElementById('connect').addEventListener('click', async () => {
  busy(true);
  // A unit granted before (or by the browser's policy) needs no chooser.
  const filters = [{ vendorId: 0x17a7, productId: 0x0001 }];
  const granted = (await navigator.hid.getDevices()).filter((d) => d.vendorId === 0x17a7 && d.productId === 0x0001);
  const found = granted.length ? granted : await navigator.hid.requestDevice({ filters });
  device = found[0] || null;
  let ok = false;
  if (device) {
    await device.open();
    frame.fill(0);
    frame[0] = 0x02;
    const reply = await exchange();
    ok = reply !== null && reply.slice(0, 8).some((b) => b !== 0);
  }
  status.textContent = lost ? texts.lost : ok ? texts.yes : texts.no;
  busy(false);
});

for (const [name, code] of Object.entries(keys)) {
  document.getElementById('key-' + name).addEventListener('click', async () => {
    if (!device) return;
    busy(true);
    frame[0] = 0x13;
    frame[1] = code;
    if ((await exchange()) === null && lost) status.textContent = texts.lost;
    busy(false);
  });
}

document.getElementById('trace-download').addEventListener('click', () => {
  const a = document.createElement('a');
  const head = { format: 'zova3-trace', version: '1.0', program: 'zova3-page', program_version: '1.0',
    start: new Date().toISOString() };
  const lines = [head].concat(trace).map((o) => JSON.stringify(o));
  a.href = URL.createObjectURL(new Blob([lines.join('\n') + '\n'], { type: 'application/x-ndjson' }));
  a.download = 'zova3-trace.jsonl';
  a.click();
});
