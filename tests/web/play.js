// Plays a published game page in headless Chromium as a player would: the
// walkthrough's orders typed as keys (Intro alone where the game waits for a
// key), until the game ends. Writes the page's transcript.
//   node play.js [--http] [--texto] PAGE.html WALKTHROUGH.utf8 TRANSCRIPT [SCREENSHOT.png]
// The page is opened from file://, or with --http from a static server of its
// directory that sends no special headers; --texto opens it with text alone.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const args = process.argv.slice(2);
let overHttp = false;
let textOnly = false;
while (args.length && args[0].startsWith('--')) {
  const flag = args.shift();
  if (flag === '--http') overHttp = true;
  else if (flag === '--texto') textOnly = true;
  else throw new Error('unknown flag ' + flag);
}
const [pagePath, walkPath, transcriptPath, screenshotPath] = args;
const kMaxSteps = 5000;
const kWaitMs = 60000;

// Walkthrough lines that are answers: orders and replies to questions.
const answers = fs.readFileSync(walkPath, 'utf8').split(/\r?\n/)
  .map((l) => l.trim())
  .filter((l) => l !== '' && !/^[;?!]/.test(l))
  .map((l) => l.replace(/^>\s*/, ''));

function serve(dir) {
  return new Promise((resolve) => {
    const server = http.createServer((req, res) => {
      const name = path.join(dir, path.normalize(decodeURIComponent(req.url.split('?')[0])));
      if (!name.startsWith(dir) || !fs.existsSync(name) || !fs.statSync(name).isFile()) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, { 'Content-Type': name.endsWith('.html') ? 'text/html; charset=utf-8' : 'application/octet-stream' });
      res.end(fs.readFileSync(name));
    });
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vxkit-chromium-'));
  let server = null;
  let url = 'file://' + path.resolve(pagePath);
  if (overHttp) {
    server = await serve(path.dirname(path.resolve(pagePath)));
    url = `http://127.0.0.1:${server.address().port}/${path.basename(pagePath)}`;
  }
  if (textOnly) url += '?texto';
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    ignoreDefaultArgs: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      `--user-data-dir=${profile}`, '--window-size=900,760'],
  });
  const failures = [];
  let page = null;
  try {
    page = await browser.newPage();
    await page.setViewport({ width: 900, height: 760 });
    page.on('pageerror', (e) => failures.push('page error: ' + e.message));
    page.on('console', (m) => { if (m.type() === 'error') failures.push('console: ' + m.text()); });
    await page.goto(url, { waitUntil: 'load' });
    const cdp = await page.createCDPSession();
    const key = async (event) => {
      await cdp.send('Input.dispatchKeyEvent', Object.assign({ type: 'keyDown' }, event));
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: event.key, code: event.code });
    };
    const enter = () => key({ key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' });
    const settled = () => page.waitForFunction(
      () => window.juego && (juego.terminado() || juego.esperando()), { timeout: kWaitMs, polling: 10 });
    let next = 0;
    let shot = false;
    for (let step = 0; ; ++step) {
      if (step >= kMaxSteps) throw new Error('the game never ended');
      await settled();
      if (await page.evaluate(() => juego.terminado())) break;
      const awaited = await page.evaluate(() => juego.espera());
      if (!shot && screenshotPath && awaited === 'orden') {
        await page.screenshot({ path: screenshotPath });  // the first place the player stands in
        shot = true;
      }
      if (awaited === 'orden') {
        if (next >= answers.length) throw new Error('the game asks for more than the walkthrough holds');
        for (const c of Array.from(answers[next++])) await key({ key: c, text: c, unmodifiedText: c });
      }
      await enter();
    }
    if (next < answers.length) failures.push(`the game ended with ${answers.length - next} lines of the walkthrough left`);
    fs.writeFileSync(transcriptPath, await page.evaluate(() => juego.transcripcion()));
  } catch (e) {
    // What the player saw when it went wrong, for the log.
    if (page) {
      const seen = await page.evaluate(() => window.juego ? juego.transcripcion() : '').catch(() => '');
      const state = await page.evaluate(() => JSON.stringify({
        espera: window.juego && juego.espera(), ocioso: !!Module.vxkitIdle, teclas: Module.vxkitKeys.length,
        estado: document.getElementById('estado').textContent })).catch(() => '');
      console.error('page state: ' + state + '\nlast text:\n' + seen.split('\n').slice(-12).join('\n'));
      if (screenshotPath) await page.screenshot({ path: screenshotPath }).catch(() => {});
    }
    throw e;
  } finally {
    await browser.close();
    if (server) server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  if (failures.length) {
    console.error(failures.join('\n'));
    process.exit(1);
  }
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
