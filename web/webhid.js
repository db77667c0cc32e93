// The JavaScript half of the page's HID platform (webhid_platform.cpp): the one
// device in use (one the person granted the page, or the page's model of the
// unit when they try it without one), the input reports it sent that no read
// has taken yet, and whether it has gone away. Bundled into zova3.js ahead of
// the compiled link.
Module.webhid = (() => {
  // As many reports as a hidraw node keeps for a reader that is late.
  const kept_reports = 64;
  let device = null;
  let gone = false;
  let queue = [];
  let waiter = null; // resolves the read that waits: a report, null (time-out) or undefined (gone)
  const lost_listeners = [];

  function arrived(event) {
    const data = new Uint8Array(event.data.buffer, event.data.byteOffset, event.data.byteLength);
    const report = new Uint8Array(1 + data.length);
    report[0] = event.reportId;
    report.set(data, 1);
    if (waiter) {
      waiter(report);
    } else {
      queue.push(report);
      if (queue.length > kept_reports) queue.shift();
    }
  }

  // The longest report of a kind, report ID byte included (as the system
  // counts it); 0 when the device describes none.
  function longest(kind) {
    let bytes = 0;
    for (const collection of device.collections || []) {
      for (const report of collection[kind] || []) {
        let bits = 0;
        for (const item of report.items || []) bits += (item.reportSize || 0) * (item.reportCount || 0);
        bytes = Math.max(bytes, Math.ceil(bits / 8) + 1);
      }
    }
    return bytes;
  }

  if (typeof navigator !== 'undefined' && navigator.hid) {
    navigator.hid.addEventListener('disconnect', (event) => {
      if (!device || event.device !== device) return;
      gone = true;
      queue = [];
      if (waiter) waiter(undefined);
      for (const listener of lost_listeners) listener();
    });
  }

  return {
    // The device the chooser gave; it replaces any earlier one.
    use(granted) {
      if (device && device !== granted) {
        device.removeEventListener('inputreport', arrived);
        if (device.opened) device.close().catch(() => {});
      }
      device = granted;
      gone = false;
      queue = [];
      device.addEventListener('inputreport', arrived);
    },
    // None in use any more: the link finds no unit until another is given.
    release() {
      if (device) {
        device.removeEventListener('inputreport', arrived);
        if (device.opened) device.close().catch(() => {});
      }
      device = null;
      gone = false;
      queue = [];
      if (waiter) waiter(undefined);
    },
    on_lost(listener) {
      lost_listeners.push(listener);
    },
    present() {
      return device !== null && !gone;
    },
    identity() {
      if (!device || gone) return null;
      // A unit whose descriptor the browser does not show is taken as a unit
      // sends it: 64 bytes each way after the report ID.
      return {
        vendor: device.vendorId,
        product: device.productId,
        input: longest('inputReports') || 65,
        output: longest('outputReports') || 65,
      };
    },
    async open() {
      if (!device || gone) return -1;
      if (device.opened) return 1;
      try {
        await device.open();
        return 1;
      } catch (error) {
        // The system refused: on Linux, a node the rules do not give the user.
        return error && (error.name === 'NotAllowedError' || error.name === 'NetworkError') ? -2 : -1;
      }
    },
    // 0 only when the device is gone; any other refusal counts as sent.
    async send(report) {
      if (!device || gone) return 0;
      try {
        await device.sendReport(report[0], report.subarray(1));
        return 1;
      } catch {
        return gone || !device.opened ? 0 : 1;
      }
    },
    // The next input report, null when none came within timeout_ms, undefined
    // when the device went away.
    next_report(timeout_ms) {
      if (!device || gone) return Promise.resolve(undefined);
      if (queue.length > 0) return Promise.resolve(queue.shift());
      return new Promise((resolve) => {
        const timer = setTimeout(() => {
          waiter = null;
          resolve(null);
        }, timeout_ms);
        waiter = (report) => {
          clearTimeout(timer);
          waiter = null;
          resolve(report);
        };
      });
    },
    discard() {
      queue = [];
    },
  };
})();
