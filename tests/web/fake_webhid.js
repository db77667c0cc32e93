// A stand-in for WebHID, run before any script of the page under test: one
// ZOVA-3 behind navigator.hid, answered by the virtual unit's model in
// WebAssembly (unit-model.js, evaluated just before this file). The page sees
// the browser's API only; the tests reach the unit through window.zovaTestUnit.
//
// window.zovaTestUnitConfig may set vendorId, productId, productName and
// granted (the unit is already among getDevices(), as a policy grants it),
// plugged (false: no unit to choose), picture ({h, v, fpga, signal}: the
// input picture the unit reports, its counts as the unit gives them) and pace
// (true: the link carries one report per millisecond each way, and a reply
// comes no sooner than the millisecond after the report it answers, as
// zova3-sim --link-pace carries them).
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
    if (config.picture) {
      const p = Object.assign({ h: 633, v: 470, fpga: 2, signal: true }, config.picture);
      m._unit_set_picture(p.h, p.v, p.fpga, p.signal ? 1 : 0);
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

  const tasks = [];
  const channel = new MessageChannel();
  channel.port1.onmessage = () => tasks.shift()();
  const later = (task) => {
    tasks.push(task);
    channel.port2.postMessage(0);
  };

  // The paced link: when it may next take a report in and send one out, and
  // the reports waiting for their millisecond, in order. The waits spin
  // through messages, as precise as the browser's clock: a timer would be
  // clamped to several milliseconds.
  const link = { nextIn: 0, nextOut: 0, due: [] };
  const pacer = new MessageChannel();
  pacer.port1.onmessage = () => {
    while (link.due.length > 0 && link.due[0].at <= performance.now()) link.due.shift().task();
    if (link.due.length > 0) pacer.port2.postMessage(0);
  };
  const at = (time, task) => {
    const later_one = link.due.findIndex((d) => d.at > time);
    link.due.splice(later_one < 0 ? link.due.length : later_one, 0, { at: time, task });
    if (link.due.length === 1) pacer.port2.postMessage(0);
  };
  const until = (time) => new Promise((resolve) => at(time, resolve));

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
        const taken = Math.max(performance.now(), link.nextIn);
        await until(taken);
        link.nextIn = taken + 1;
        link.nextOut = Math.max(link.nextOut, taken + 1);
      }
      frameLog.push(hex(bytes.subarray(0, 8)));
      const p = unit._malloc(Math.max(bytes.length, 1) + 80);
      unit.HEAPU8.set(bytes, p);
      unit._unit_output_report(reportId, p, bytes.length);
      const answers = [];
      const out = p;
      for (let n = unit._unit_take_input_report(out); n > 0; n = unit._unit_take_input_report(out)) {
        answers.push(unit.HEAPU8.slice(out, out + n));
      }
      unit._free(p);
      if (pullAtFrame !== 0 && frameLog.length >= pullAtFrame) {
        pullAtFrame = 0;
        setTimeout(pull, 0);
        return;
      }
      // Input reports arrive as the browser delivers them: after this call
      // resolves, each in a task of its own (a message task: a timer's task
      // would be clamped to a millisecond or more).
      for (const a of answers) {
        if (config.pace) {
          const sent = Math.max(performance.now(), link.nextOut);
          link.nextOut = sent + 1;
          at(sent, () => this._deliver(a));
        } else {
          later(() => this._deliver(a));
        }
      }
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

  // What the tests read and switch.
  window.zovaTestUnit = {
    ready,
    // Every output report's first eight bytes as the page sent them, in hex.
    sent: () => frameLog.slice(),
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
    // The picture the unit sends, width × height pixels from the top left,
    // red, green, blue each.
    picture: (width, height) => {
      const out = new Uint8Array(width * height * 3);
      const p = unit._malloc(3);
      for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
          unit._unit_picture_pixel(x, y, p);
          out.set(unit.HEAPU8.subarray(p, p + 3), (y * width + x) * 3);
        }
      }
      unit._free(p);
      return out;
    },
    // count bytes of the unit's flash from address.
    flash: (address, count) => {
      const p = unit._malloc(Math.max(count, 1));
      unit._unit_flash_bytes(address, count, p);
      const out = unit.HEAPU8.slice(p, p + count);
      unit._free(p);
      return out;
    },
    pull,
    // Pulls the unit as the n-th frame from now arrives, before it is answered.
    pullAfterFrames: (n) => {
      pullAtFrame = frameLog.length + n;
    },
    plugged: () => plugged,
  };
})();
