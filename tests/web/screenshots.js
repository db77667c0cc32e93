// Takes the README's pictures of the page (docs/screenshots/web-en.png and
// web-ja.png): the built site in headless Chromium, tried without a unit
// (the page's own choice, named on the page as in use), the timing window
// open, in English and in Japanese as the page's switch sets them.
//   node screenshots.js SITE OUT_FOLDER
'use strict';

const fs = require('fs');
const path = require('path');
const { serve, launch } = require('./cdp');

async function shoot(browser, origin, lang, file) {
  const page = await browser.page();
  await page.send('Emulation.setDeviceMetricsOverride', {
    width: 1000,
    height: 1400,
    deviceScaleFactor: 1,
    mobile: false,
  });
  await page.goto(`${origin}/index.html`);
  await page.idle();
  await page.eval(`(() => { document.getElementById('language-${lang}').click(); return true; })()`);
  await page.eval(`(() => { document.getElementById('trial').click(); return true; })()`);
  await page.idle();
  await page.eval(`(() => { document.getElementById('timing-open').click(); return true; })()`);
  await page.idle();
  // The whole page, however long it is at this width.
  const height = await page.eval("Math.ceil(document.querySelector('footer').getBoundingClientRect().bottom + 16)");
  await page.send('Emulation.setDeviceMetricsOverride', { width: 1000, height, deviceScaleFactor: 1, mobile: false });
  const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
  fs.writeFileSync(file, Buffer.from(data, 'base64'));
  console.log(`${file}: ${height} px high`);
  await page.send('Page.close').catch(() => {});
}

async function main() {
  const [site, out] = process.argv.slice(2);
  if (!site || !out || !fs.existsSync(path.join(site, 'index.html'))) {
    console.error('usage: screenshots.js SITE OUT_FOLDER (SITE: the built page)');
    return 2;
  }
  fs.mkdirSync(out, { recursive: true });
  const server = await serve(site);
  const browser = await launch({ lang: 'en-US' });
  try {
    for (const lang of ['en', 'ja']) {
      await shoot(browser, server.origin, lang, path.join(out, `web-${lang}.png`));
    }
  } finally {
    await browser.close();
    server.close();
  }
  return 0;
}

main().then(
  (code) => process.exit(code),
  (e) => {
    console.error(e.stack || String(e));
    process.exit(1);
  }
);
