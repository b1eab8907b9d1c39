// What a player waits for on a published page, in headless Chromium: from
// opening the page to the game's first wait for input (its first screen
// drawn), and from an order's Intro to the game waiting again with the
// answer on the screen. Prints the median of a few runs, in milliseconds.
//   node latency.js PAGE.html ORDER [RUNS]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [pagePath, order, runsArg] = process.argv.slice(2);
const runs = Number(runsArg || 5);

function median(v) {
  const s = v.slice().sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vxkit-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    ignoreDefaultArgs: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      `--user-data-dir=${profile}`, '--window-size=900,760'],
  });
  const opened = [], answered = [];
  try {
    for (let i = 0; i < runs; ++i) {
      const page = await browser.newPage();
      const cdp = await page.createCDPSession();
      const key = async (event) => {
        await cdp.send('Input.dispatchKeyEvent', Object.assign({ type: 'keyDown' }, event));
        await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: event.key, code: event.code });
      };
      const idle = () => page.waitForFunction(() => window.juego && juego.esperando(), { timeout: 60000, polling: 'raf' });
      await page.goto('file://' + path.resolve(pagePath) + '?texto', { waitUntil: 'domcontentloaded' });
      await idle();
      // From the navigation's start, as the page measures it.
      opened.push(await page.evaluate(() => performance.now()));
      // Through the keys the game waits for up to its first order.
      for (let k = 0; k < 20 && await page.evaluate(() => juego.espera()) !== 'orden'; ++k) {
        await key({ key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' });
        await idle();
      }
      for (const c of Array.from(order)) await key({ key: c, text: c, unmodifiedText: c });
      await idle();
      const start = await page.evaluate(() => performance.now());
      await key({ key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' });
      await page.waitForFunction(() => juego.esperando() && juego.espera() !== undefined, { timeout: 60000, polling: 'raf' });
      answered.push(await page.evaluate(() => performance.now()) - start);
      await page.close();
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(`page open to first screen: ${median(opened).toFixed(0)} ms (median of ${runs})`);
  console.log(`order "${order}" to its answer: ${median(answered).toFixed(0)} ms (median of ${runs})`);
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
