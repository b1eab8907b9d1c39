// Saved games on the published example's page, in headless Chromium: a game
// saved, the page reloaded, the game loaded and going on where it was (the
// browser's storage); the saved game and the transcript downloaded with the
// page's buttons (the first reached with Tab and pressed with Intro); the storage emptied, the page reloaded, the downloaded
// file loaded back with "Cargar una partida de un fichero" and played on.
// Without it, after the storage is emptied, the game has nothing to load.
//   node saves.js PAGE.html
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [pagePath] = process.argv.slice(2);
const kWaitMs = 60000;

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vxkit-chromium-'));
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'vxkit-descargas-'));
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    ignoreDefaultArgs: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      `--user-data-dir=${profile}`, '--window-size=900,760'],
  });
  const failures = [];
  const check = (ok, what) => { if (!ok) failures.push(what); };
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => failures.push('page error: ' + e.message));
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    const key = async (event) => {
      await cdp.send('Input.dispatchKeyEvent', Object.assign({ type: 'keyDown' }, event));
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: event.key, code: event.code });
    };
    const enter = () => key({ key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' });
    const settled = () => page.waitForFunction(
      () => window.juego && (juego.terminado() || juego.esperando()), { timeout: kWaitMs, polling: 10 });
    // One line where the game asks for one, Intro for every key it waits
    // for before that.
    const answer = async (line) => {
      for (let i = 0; i < 50; ++i) {
        await settled();
        if (await page.evaluate(() => juego.espera()) === 'orden') {
          for (const c of Array.from(line)) await key({ key: c, text: c, unmodifiedText: c });
          await enter();
          await settled();
          return;
        }
        await enter();
      }
      throw new Error('the game never asked for "' + line + '"');
    };
    const text = () => page.evaluate(() => juego.transcripcion());
    const open = async () => {
      await page.goto('file://' + path.resolve(pagePath) + '?texto', { waitUntil: 'load' });
      await settled();
    };
    const loadAndLook = async () => {
      await answer('cargar');
      await answer('partida');
      await answer('inventario');
      return text();
    };
    const waitFile = async (name) => {
      const file = path.join(downloads, name);
      for (let i = 0; i < 200 && !fs.existsSync(file); ++i) await new Promise((r) => setTimeout(r, 50));
      return fs.existsSync(file) ? fs.readFileSync(file) : null;
    };

    await open();
    await answer('coger llave');
    await answer('guardar');
    await answer('partida');
    check((await text()).includes('Partida guardada.'), 'the game was not saved');

    // Downloaded: the saved game as the runtime wrote it, and the transcript.
    // From the keyboard: Tab reaches the first button, Intro presses it.
    await key({ key: 'Tab', code: 'Tab', windowsVirtualKeyCode: 9 });
    check(await page.evaluate(() => document.activeElement.id) === 'descargar', 'Tab does not reach "Descargar la partida"');
    await enter();
    const saved = await waitFile('PARTIDA.SAV');
    check(await page.evaluate(() => document.activeElement === document.body), 'the keys are not the game\'s after the button');
    const written = await page.evaluate(() => Array.from(Module.FS.readFile('/juego/PARTIDA.SAV')));
    check(saved !== null && Buffer.compare(saved, Buffer.from(written)) === 0, 'PARTIDA.SAV was not downloaded as saved');
    await page.click('#transcribir');
    const transcript = await waitFile('transcripcion.txt');
    check(transcript !== null && transcript.toString('utf8') === await text(), 'the transcript was not downloaded');

    // Reloaded: the browser kept it.
    await open();
    let after = await loadAndLook();
    check(after.includes('Partida cargada.') && after.includes('Llevas una llave de hierro.'),
      'after a reload the saved game was not loaded:\n' + after.split('\n').slice(-8).join('\n'));

    // The browser's copy gone: nothing to load...
    await page.evaluate(() => localStorage.clear());
    await open();
    after = await loadAndLook();
    check(!after.includes('Llevas una llave de hierro.'), 'a game was loaded with nothing saved');

    // ...until the downloaded file is loaded into the page.
    if (saved !== null) {
      await page.evaluate(() => localStorage.clear());
      await open();
      const input = await page.$('#fichero');
      await input.uploadFile(path.join(downloads, 'PARTIDA.SAV'));
      await page.waitForFunction(() => Module.FS.analyzePath('/juego/PARTIDA.SAV').exists, { timeout: kWaitMs });
      after = await loadAndLook();
      check(after.includes('Partida cargada.') && after.includes('Llevas una llave de hierro.'),
        'the downloaded game loaded from its file does not go on:\n' + after.split('\n').slice(-8).join('\n'));
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(downloads, { recursive: true, force: true });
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
