// The web build in a real browser: headless Chromium (SwiftShader's WebGL2) driven by touch
// events through puppeteer-core, as a phone would play it.
//
//   node web/tests/browser-test.mjs PAGE_DIR
// Prints what it measured (time to the first frame, frames per second) and fails (status 1)
// with the first check that does not hold.
import puppeteer from 'puppeteer-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve } from '../serve.mjs';

const pageDir = process.argv[2] || 'build/web';
const server = await serve(pageDir);
const origin = `http://127.0.0.1:${server.address().port}/`;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillfen-browser-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  // Chromium refuses to start its sandbox as root (CI machines); a developer's run keeps it.
  args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
         '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'],
});

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

// Opens the page with the program's options, collecting what the program writes.
async function open(args) {
  const page = await browser.newPage();
  await page.emulate({
    viewport: { width: 360, height: 780, deviceScaleFactor: 1, isMobile: true, hasTouch: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile',
  });
  // Counts the page's animation frames, which step the game once each.
  await page.evaluateOnNewDocument(() => {
    window.quillfenFrames = 0;
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) => raf((t) => {
      if (window.Module && window.Module.calledRun) window.quillfenFrames++;
      if (window.quillfenFrames === 1) window.quillfenFirstFrame = performance.now();
      cb(t);
    });
  });
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('page error: ' + e.message));
  await page.goto(origin + (args ? '?args=' + encodeURIComponent(args) : ''), { waitUntil: 'load' });
  return { page, lines };
}

const outcomeOf = (lines) => lines.map((l) => { try { return JSON.parse(l); } catch { return null; } })
  .find((o) => o && typeof o.level === 'number' && o.stored);

async function waitFor(what, fn, seconds) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const v = await fn();
    if (v) return v;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('timed out waiting for ' + what);
}

let fps = 15;
try {
  // 1. The page loads and shows the start screen; a session of set length ends with the outcome line.
  {
    const { page, lines } = await open('--frames 120');
    const first = await waitFor('the first frame', () => page.evaluate(() => window.quillfenFirstFrame), 60);
    console.log(`time from page load to the first frame: ${(first / 1000).toFixed(2)} s`);
    const started = Date.now();
    const outcome = await waitFor('the outcome line', () => outcomeOf(lines), 40).catch((e) => { console.log(lines.join('\n')); throw e; });
    const seconds = (Date.now() - started) / 1000;
    fps = 120 / seconds;
    console.log(`frames per second: ${fps.toFixed(1)}`);
    check(outcome.level === 1 && outcome.result === 'playing' && outcome.frames === 120, 'start screen of level 1: ' + JSON.stringify(outcome));
    check(await page.evaluate(() => document.getElementById('loading').hidden), 'the loading screen is gone');
    const shot = await page.screenshot();
    fs.writeFileSync(path.join(pageDir, 'start-screen.png'), shot);
    check(!lines.some((l) => l.startsWith('page error')), 'no page errors: ' + lines.filter((l) => l.startsWith('page error')).join(' | '));
    await page.close();
  }
  // 2. A touch session: press, drag to steer, release; the runner paints tiles.
  {
    const { page, lines } = await open('--frames 600');
    await waitFor('the first frame', () => page.evaluate(() => window.quillfenFirstFrame), 60);
    const cdp = await page.createCDPSession();
    const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
    const frames = () => page.evaluate(() => window.quillfenFrames);
    await waitFor('frame 30', async () => (await frames()) >= 30, 30);
    await touch('touchStart', 180, 600);
    for (let i = 0; i < 40; i++) {
      await touch('touchMove', 180 + 20 * Math.sin(i / 6), 600);
      await new Promise((r) => setTimeout(r, 50));
    }
    await touch('touchEnd', 180, 600);
    const outcome = await waitFor('the outcome line', () => outcomeOf(lines), 180);
    check(outcome.score > 0, 'touches steer the runner, which paints tiles: ' + JSON.stringify(outcome));
    await page.close();
  }
  // 3. A level played to its popup (by the autoplay bot, through the same input layer), then the
  //    page reloaded: the game opens on the next level with the diamonds kept (IndexedDB).
  {
    // A level takes about 40 s of game time; frames are measured (at most 0.1 s each), so the
    // session is made long enough at the frame rate seen above, with room to spare.
    const frames = Math.ceil((60 / Math.min(0.1, 1 / fps)) + 300);
    const { page, lines } = await open(`--autoplay --frames ${frames}`);
    const played = await waitFor('the outcome line of a played level', () => outcomeOf(lines), frames / Math.max(fps, 5) * 2 + 60);
    // On a slow machine the frame rate drifts from the one measured, and the session may go on
    // past the popup into level 2 (the line then describes that level): what must hold is that
    // level 1 was completed and its results stored.
    const pastLevel1 = played.level === 1 ? played.result === 'completed' : played.level > 1;
    check(pastLevel1 && played.stored.CurrentLevelIndex >= 2 && played.stored.NbDiams > 0,
          'level 1 played to its popup: ' + JSON.stringify(played));
    await page.close();
    const again = await open('--frames 5');
    const reloaded = await waitFor('the outcome line after the reload', () => outcomeOf(again.lines), 60);
    check(reloaded.level === played.stored.CurrentLevelIndex && reloaded.stored.NbDiams === played.stored.NbDiams,
          'after a reload the game opens on the stored level with the diamonds kept: ' + JSON.stringify(reloaded));
    await again.page.close();
  }
} catch (e) {
  check(false, e.message);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
process.exit(failures ? 1 : 0);
