// A stand-in for WebHID, run before any script of the page under test: one
// ZOVA-3 behind navigator.hid, answered by the virtual unit's model in
// WebAssembly (unit-model.js, evaluated just before this file). The page sees
// the browser's API only; the tests reach the unit through window.zovaTestUnit.
//
// window.zovaTestUnitConfig may set vendorId, productId, productName and
// granted (the unit is already among getDevices(), as a policy grants it) and
// plugged (false: no unit to choose) and pace (true: the link and the flash
// take the time zova3-sim --link-pace gives them).
(function () {
  'use strict';
  const config = Object.assign(
    { vendorId: 0x17a7, productId: 0x0001, productName: 'ZOVA-3', granted: false, plugged: true },
    window.zovaTestUnitConfig || {}
  );
  const model = createUnitModel();
  let unit = null; // the module once it is ready
  const ready = model.then((m) => {
    unit = m;
    m._unit_reset(config.vendorId, config.productId);
    if (config.pace) {
      m._unit_pace_flash();
    }
    return m;
  });

  // The unit's reports: report ID 0, 64 bytes each way.
  const reportBytes = 64;
  const reportInfo = () => ({
    reportId: 0,
    items: [{ reportSize: 8, reportCount: reportBytes, usages: [0xff000001], isArray: false }],
  });
  const collections = [
    {
      usagePage: 0xff00,
      usage: 0x01,
      type: 0x01,
      children: [],
      inputReports: [reportInfo()],
      outputReports: [reportInfo()],
      featureReports: [],
    },
  ];

  let plugged = config.plugged !== false;
  let granted = !!config.granted;
  let pullAtFrame = 0; // pull the unit when the log reaches this many frames (0: never)
  const frameLog = []; // what the page sent, as hex, whatever the model made of it
  const frameTimes = []; // when each came, by the page's clock

  const tasks = [];
  const channel = new MessageChannel();
  channel.port1.onmessage = () => tasks.shift()();
  const later = (task) => {
    tasks.push(task);
    channel.port2.postMessage(0);
  };

  // The paced link, as zova3-sim's: one report a millisecond each way, a
  // reply no sooner than the frame after the report it answers, nothing read
  // while an erase keeps the unit busy, and one report after another. Its
  // waits are message turns against the page's clock, as precise as the
  // server's sleeps.
  const link = { nextIn: 0, nextOut: 0, line: Promise.resolve() };
  const until = async (t) => {
    while (window.performance.now() < t) {
      await new Promise((resolve) => later(resolve));
    }
  };

  const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');

  class FakeHIDDevice extends EventTarget {
    constructor() {
      super();
      this.vendorId = config.vendorId;
      this.productId = config.productId;
      this.productName = config.productName;
      this.collections = collections;
      this.oninputreport = null;
      this._opened = false;
    }
    get opened() {
      return this._opened;
    }
    async open() {
      await ready;
      if (!plugged) {
        throw new DOMException('Failed to open the device.', 'NotAllowedError');
      }
      this._opened = true;
    }
    async close() {
      this._opened = false;
    }
    async forget() {
      this._opened = false;
      granted = false;
    }
    async sendReport(reportId, data) {
      await ready;
      if (!plugged || !this._opened) {
        throw new DOMException('Failed to write the report.', plugged ? 'InvalidStateError' : 'NotFoundError');
      }
      const bytes = new Uint8Array(
        data.buffer ? data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength) : data
      );
      if (config.pace) {
        const step = link.line.then(async () => {
          const now = window.performance.now();
          await until(link.nextIn);
          const taken = Math.max(now, link.nextIn);
          link.nextIn = taken + 1;
          link.nextOut = Math.max(link.nextOut, taken + 1);
          const answers = this._exchange(reportId, bytes);
          const busy = unit._unit_take_busy();
          if (busy > 0) {
            await until(window.performance.now() + busy / 1000);
            link.nextIn = Math.max(link.nextIn, window.performance.now());
            link.nextOut = Math.max(link.nextOut, window.performance.now());
          }
          for (const a of answers) {
            await until(link.nextOut);
            link.nextOut = Math.max(window.performance.now(), link.nextOut) + 1;
            this._deliver(a);
          }
        });
        link.line = step;
        await step;
        return;
      }
      const answers = this._exchange(reportId, bytes);
      if (pullAtFrame !== 0 && frameLog.length >= pullAtFrame) {
        pullAtFrame = 0;
        setTimeout(pull, 0);
        return;
      }
      // Input reports arrive as the browser delivers them: after this call
      // resolves, each in a task of its own (a message task: a timer's task
      // would be clamped to a millisecond or more).
      for (const a of answers) {
        later(() => this._deliver(a));
      }
    }
    // The report handed to the unit's model; its answers.
    _exchange(reportId, bytes) {
      frameLog.push(hex(bytes.subarray(0, 8)));
      frameTimes.push(window.performance.now());
      const p = unit._malloc(Math.max(bytes.length, 1) + 80);
      unit.HEAPU8.set(bytes, p);
      unit._unit_output_report(reportId, p, bytes.length);
      const answers = [];
      for (let n = unit._unit_take_input_report(p); n > 0; n = unit._unit_take_input_report(p)) {
        answers.push(unit.HEAPU8.slice(p, p + n));
      }
      unit._free(p);
      return answers;
    }
    async sendFeatureReport() {
      throw new DOMException('The unit has no feature reports.', 'NotSupportedError');
    }
    async receiveFeatureReport() {
      throw new DOMException('The unit has no feature reports.', 'NotSupportedError');
    }
    _deliver(report) {
      if (!plugged || !this._opened) {
        return;
      }
      const event = new Event('inputreport');
      Object.defineProperties(event, {
        device: { value: this },
        reportId: { value: report[0] },
        data: { value: new DataView(report.buffer, report.byteOffset + 1, report.byteLength - 1) },
      });
      this.dispatchEvent(event);
      if (typeof this.oninputreport === 'function') {
        this.oninputreport(event);
      }
    }
  }

  const device = new FakeHIDDevice();

  class FakeHID extends EventTarget {
    constructor() {
      super();
      this.onconnect = null;
      this.ondisconnect = null;
    }
    async getDevices() {
      return plugged && granted ? [device] : [];
    }
    async requestDevice(options) {
      const filters = (options && options.filters) || [];
      const matches =
        filters.length === 0 ||
        filters.some(
          (f) =>
            (f.vendorId === undefined || f.vendorId === device.vendorId) &&
            (f.productId === undefined || f.productId === device.productId)
        );
      // The chooser: the one unit is chosen when it is offered, else the
      // person can only cancel, which gives an empty list.
      if (!plugged || !matches) {
        return [];
      }
      granted = true;
      return [device];
    }
  }

  const hid = new FakeHID();

  function pull() {
    if (!plugged) {
      return;
    }
    plugged = false;
    device._opened = false;
    const event = new Event('disconnect');
    Object.defineProperty(event, 'device', { value: device });
    hid.dispatchEvent(event);
    if (typeof hid.ondisconnect === 'function') {
      hid.ondisconnect(event);
    }
  }

  Object.defineProperty(Navigator.prototype, 'hid', { configurable: true, get: () => hid });

  // The unit arrives, as after its microcontroller write: the browser's connect event.
  function arrive() {
    plugged = true;
    const event = new Event('connect');
    Object.defineProperty(event, 'device', { value: device });
    hid.dispatchEvent(event);
    if (typeof hid.onconnect === 'function') {
      hid.onconnect(event);
    }
  }

  // What the tests read and switch.
  window.zovaTestUnit = {
    ready,
    // Every output report's first eight bytes as the page sent them, in hex.
    sent: () => frameLog.slice(),
    // When each of them came, in milliseconds by performance.now().
    sentTimes: () => frameTimes.slice(),
    // The frames the unit's model logged: {hex, data}.
    frames: () => {
      const out = [];
      const p = unit._malloc(8);
      for (let i = 0; i < unit._unit_log_count(); ++i) {
        const data = unit._unit_log_frame(i, p);
        out.push({ hex: hex(unit.HEAPU8.subarray(p, p + 8)), data: data === 1 });
      }
      unit._free(p);
      return out;
    },
    state: () => JSON.parse(unit.UTF8ToString(unit._unit_state())),
    // count bytes of the unit's flash from address on (0xFF where never written).
    flash: (address, count) => {
      const p = unit._malloc(Math.max(count, 1));
      unit._unit_flash(address, count, p);
      const bytes = unit.HEAPU8.slice(p, p + count);
      unit._free(p);
      return bytes;
    },
    // The flash as zova3-sim saves it: from address 0, trailing erased bytes left out.
    flashImage: () => window.zovaTestUnit.flash(0, unit._unit_flash_size()),
    pull,
    arrive,
    // Pulls the unit as the n-th frame from now arrives, before it is answered.
    pullAfterFrames: (n) => {
      pullAtFrame = frameLog.length + n;
    },
    plugged: () => plugged,
  };
})();
