// A stand-in for WebHID, run before any script of the page under test: ZOVA-3
// units behind navigator.hid, each answered by a virtual unit's model of its
// own in WebAssembly (unit-model.js, evaluated just before this file). The
// page sees the browser's API only; the tests reach the units through
// window.zovaTestUnits (window.zovaTestUnit is the first).
//
// window.zovaTestUnitConfig sets one unit, or several as {units: [...]}; each
// may set vendorId, productId, productName, granted (already among
// getDevices(), as a policy or an earlier visit grants it), plugged (false:
// not there yet; plug() brings it), openError (the name of the DOMException
// open() fails with, as a system that refuses the node) and silent (it takes
// reports and never answers), picture ({h, v, fpga, signal}: the input
// picture the unit reports, its counts as the unit gives them) and pace (true:
// the link and the flash take the time zova3-sim --link-pace gives them: one
// report per millisecond each way, a reply no sooner than the millisecond
// after the report it answers, nothing taken or answered while an erase keeps
// the unit busy). {webhid: false} is a browser without WebHID;
// {cancel: true} a person who cancels the chooser.
// As a browser does, the stand-in offers navigator.hid in a secure context only.
(function () {
  'use strict';
  const given = window.zovaTestUnitConfig || {};
  if (given.webhid === false || !window.isSecureContext) {
    Object.defineProperty(Navigator.prototype, 'hid', { configurable: true, get: () => undefined });
    window.zovaTestUnit = { ready: Promise.resolve() };
    window.zovaTestUnits = [];
    return;
  }
  const defaults = {
    vendorId: 0x17a7,
    productId: 0x0001,
    productName: 'ZOVA-3',
    granted: false,
    plugged: true,
    openError: null,
    silent: false,
  };
  const configs = (given.units || [given]).map((c) => Object.assign({}, defaults, c));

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

  const tasks = [];
  const channel = new MessageChannel();
  channel.port1.onmessage = () => tasks.shift()();
  const later = (task) => {
    tasks.push(task);
    channel.port2.postMessage(0);
  };

  // A paced link's waits spin through messages, as precise as the browser's
  // clock: a timer would be clamped to several milliseconds.
  const due = [];
  const pacer = new MessageChannel();
  pacer.port1.onmessage = () => {
    while (due.length > 0 && due[0].at <= performance.now()) due.shift().task();
    if (due.length > 0) pacer.port2.postMessage(0);
  };
  const at = (time, task) => {
    const later_one = due.findIndex((d) => d.at > time);
    due.splice(later_one < 0 ? due.length : later_one, 0, { at: time, task });
    if (due.length === 1) pacer.port2.postMessage(0);
  };
  const until = (time) => new Promise((resolve) => at(time, resolve));

  const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');

  // Output reports wait here while the tests hold them: a write that runs.
  let held = null;
  let releaseHeld = null;
  let chooserShown = 0;

  class FakeHID extends EventTarget {
    constructor() {
      super();
      this.onconnect = null;
      this.ondisconnect = null;
    }
    async getDevices() {
      return grants.filter((u) => u.plugged).map((u) => u.device);
    }
    async requestDevice(options) {
      const filters = (options && options.filters) || [];
      const matches = (d) =>
        filters.length === 0 ||
        filters.some(
          (f) =>
            (f.vendorId === undefined || f.vendorId === d.vendorId) &&
            (f.productId === undefined || f.productId === d.productId)
        );
      // The chooser: the person picks the first unit it offers, else can
      // only cancel, which gives an empty list.
      chooserShown += 1;
      const unit = given.cancel ? undefined : units.find((u) => u.plugged && matches(u.device));
      if (!unit) {
        return [];
      }
      grant(unit);
      return [unit.device];
    }
    fire(type, device) {
      const event = new Event(type);
      Object.defineProperty(event, 'device', { value: device });
      this.dispatchEvent(event);
      if (typeof this['on' + type] === 'function') {
        this['on' + type](event);
      }
    }
  }
  const hid = new FakeHID();

  // The units granted to the page, in the order they were granted.
  const grants = [];
  function grant(unit) {
    if (!grants.includes(unit)) {
      grants.push(unit);
    }
  }

  // A unit as it comes out of the box, reporting the input picture it was given.
  function reset(model, config) {
    model._unit_reset(config.vendorId, config.productId);
    if (config.pace) {
      model._unit_pace_flash();
    }
    if (config.picture) {
      const p = Object.assign({ h: 633, v: 470, fpga: 2, signal: true }, config.picture);
      model._unit_set_picture(p.h, p.v, p.fpga, p.signal ? 1 : 0);
    }
  }

  function makeUnit(config) {
    const u = {
      config,
      plugged: config.plugged !== false,
      forgotten: false,
      opens: 0,
      pullAtFrame: 0, // pull the unit when the log reaches this many frames (0: never)
      frameLog: [], // what the page sent, as hex, whatever the model made of it
      frameTimes: [], // when each came, by the page's clock
      model: null, // the module once it is ready
      link: { nextIn: 0, nextOut: 0 }, // when a paced link next takes a report in and sends one out
    };
    u.ready = createUnitModel().then((m) => {
      u.model = m;
      reset(m, config);
      return m;
    });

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
        await u.ready;
        u.opens += 1;
        if (!u.plugged) {
          throw new DOMException('Failed to open the device.', 'NotFoundError');
        }
        if (config.openError) {
          throw new DOMException('Failed to open the device.', config.openError);
        }
        this._opened = true;
      }
      async close() {
        this._opened = false;
      }
      async forget() {
        this._opened = false;
        u.forgotten = true;
        const i = grants.indexOf(u);
        if (i >= 0) {
          grants.splice(i, 1);
        }
      }
      async sendReport(reportId, data) {
        await u.ready;
        while (held) {
          await held;
        }
        if (!u.plugged || !this._opened) {
          throw new DOMException('Failed to write the report.', u.plugged ? 'InvalidStateError' : 'NotFoundError');
        }
        const unit = u.model;
        const bytes = new Uint8Array(
          data.buffer ? data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength) : data
        );
        if (config.pace) {
          // Its place in the line is kept before the wait, so reports go in in order.
          const taken = Math.max(performance.now(), u.link.nextIn);
          u.link.nextIn = taken + 1;
          u.link.nextOut = Math.max(u.link.nextOut, taken + 1);
          await until(taken);
        }
        u.frameLog.push(hex(bytes.subarray(0, 8)));
        u.frameTimes.push(performance.now());
        const p = unit._malloc(Math.max(bytes.length, 1) + 80);
        unit.HEAPU8.set(bytes, p);
        unit._unit_output_report(reportId, p, bytes.length);
        const answers = [];
        for (let n = unit._unit_take_input_report(p); n > 0; n = unit._unit_take_input_report(p)) {
          answers.push(unit.HEAPU8.slice(p, p + n));
        }
        unit._free(p);
        if (config.pace) {
          const busy = unit._unit_take_busy() / 1000;
          if (busy > 0) {
            const free = performance.now() + busy;
            u.link.nextIn = Math.max(u.link.nextIn, free);
            u.link.nextOut = Math.max(u.link.nextOut, free);
          }
        }
        if (u.pullAtFrame !== 0 && u.frameLog.length >= u.pullAtFrame) {
          u.pullAtFrame = 0;
          setTimeout(() => pull(u), 0);
          return;
        }
        if (config.silent) {
          return;
        }
        // Input reports arrive as the browser delivers them: after this call
        // resolves, each in a task of its own (a message task: a timer's task
        // would be clamped to a millisecond or more).
        for (const a of answers) {
          if (config.pace) {
            const sent = Math.max(performance.now(), u.link.nextOut);
            u.link.nextOut = sent + 1;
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
        if (!u.plugged || !this._opened) {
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
    u.device = new FakeHIDDevice();
    return u;
  }

  const units = configs.map(makeUnit);
  for (const u of units) {
    if (u.config.granted) {
      grant(u);
    }
  }

  // The browser tells the page of granted units only.
  function pull(u) {
    if (!u.plugged) {
      return;
    }
    u.plugged = false;
    u.device._opened = false;
    if (grants.includes(u)) {
      hid.fire('disconnect', u.device);
    }
  }
  function arrive(u) {
    u.plugged = true;
    if (grants.includes(u)) {
      hid.fire('connect', u.device);
    }
  }
  function plug(u) {
    if (u.plugged) {
      return;
    }
    u.plugged = true;
    reset(u.model, u.config);
    if (grants.includes(u)) {
      hid.fire('connect', u.device);
    }
  }

  Object.defineProperty(Navigator.prototype, 'hid', { configurable: true, get: () => hid });

  // What the tests read and switch, one unit each.
  window.zovaTestUnits = units.map((u) => ({
    ready: u.ready,
    // Every output report's first eight bytes as the page sent them, in hex.
    sent: () => u.frameLog.slice(),
    // The frames the unit's model logged: {hex, data}.
    frames: () => {
      const unit = u.model;
      const out = [];
      const p = unit._malloc(8);
      for (let i = 0; i < unit._unit_log_count(); ++i) {
        const data = unit._unit_log_frame(i, p);
        out.push({ hex: hex(unit.HEAPU8.subarray(p, p + 8)), data: data === 1 });
      }
      unit._free(p);
      return out;
    },
    state: () => JSON.parse(u.model.UTF8ToString(u.model._unit_state())),
    // The picture the unit sends, width × height pixels from the top left,
    // red, green, blue each.
    picture: (width, height) => {
      const unit = u.model;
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
    // count bytes of the unit's flash from address on (0xFF where never written).
    flash: (address, count) => {
      const unit = u.model;
      const p = unit._malloc(Math.max(count, 1));
      unit._unit_flash(address, count, p);
      const out = unit.HEAPU8.slice(p, p + count);
      unit._free(p);
      return out;
    },
    // The flash as zova3-sim saves it: from address 0, trailing erased bytes left out.
    flashImage: () => window.zovaTestUnits[units.indexOf(u)].flash(0, u.model._unit_flash_size()),
    // When each report came, in milliseconds by performance.now().
    sentTimes: () => u.frameTimes.slice(),
    // The unit comes back by itself, as after its microcontroller write: the
    // browser's connect event, the unit's memory as it was.
    arrive: () => arrive(u),
    pull: () => pull(u),
    plug: () => plug(u),
    // Pulls the unit as the n-th frame from now arrives, before it is answered.
    pullAfterFrames: (n) => {
      u.pullAtFrame = u.frameLog.length + n;
    },
    plugged: () => u.plugged,
    granted: () => grants.includes(u),
    forgotten: () => u.forgotten,
    opens: () => u.opens,
  }));
  window.zovaTestUnit = Object.assign({}, window.zovaTestUnits[0], {
    ready: Promise.all(units.map((u) => u.ready)),
    // How often the page asked the person to choose a unit.
    chooserShown: () => chooserShown,
    // Output reports of every unit wait until release(): a write held running.
    hold: () => {
      if (!held) {
        held = new Promise((resolve) => {
          releaseHeld = resolve;
        });
      }
    },
    release: () => {
      const r = releaseHeld;
      held = null;
      releaseHeld = null;
      if (r) {
        r();
      }
    },
  });
})();
