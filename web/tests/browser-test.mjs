// The web build in a real browser: headless Chromium (SwiftShader's WebGL2) driven by touch
// events through puppeteer-core, as a phone would play it.
//
//   node web/tests/browser-test.mjs PAGE_DIR COMPARE_FRAME_JS
// Prints what it measured (time to the first frame, frames per second) and fails (status 1)
// with the first check that does not hold. COMPARE_FRAME_JS is the wasm build's compare-frame
// (tests/support), which holds the page's start frame to tests/reference/web-level1-start.png;
// with QF_UPDATE_REFERENCE=1 only that frame is taken, into the reference (`make reference-web`).
//
// The sessions run with --fixed-step: every animation frame advances the game by the same
// time, so frame N is the same picture on every run, on a slow machine as on a fast one. The
// touch session (touch-session.mjs) holds the game's frames while it touches (open() and
// playTouches() below), so that every touch reaches the game in the frame the script gives it.
import puppeteer from 'puppeteer-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve } from '../serve.mjs';
import { touchSession, touchScript } from './touch-session.mjs';

const pageDir = process.argv[2] || 'build/web';
const compareFrame = process.argv[3] || 'build/wasm/tests/compare-frame.js';
const reference = new URL('../../tests/reference/web-level1-start.png', import.meta.url).pathname;
const outDir = path.resolve(pageDir, '..', 'web-test');
fs.mkdirSync(outDir, { recursive: true });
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

// Opens the page with the program's options, collecting what the program writes. `holdAt`:
// the game is held after that many frames until the test lets it go on (0: before its first).
async function open(args, { holdAt = Infinity } = {}) {
  const page = await browser.newPage();
  await page.emulate({
    viewport: { ...touchSession.page, deviceScaleFactor: 1, isMobile: true, hasTouch: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile',
  });
  // Counts the game's frames (one per animation frame once the program runs) and, while the
  // test sets quillfenHoldAt, holds the game after that many: its animation frames go on
  // (touches are dispatched), but the game's step waits for the next frame the test allows.
  // Nothing else on the page asks for animation frames: the test's own waits poll on a timer.
  await page.evaluateOnNewDocument((hold) => {
    window.quillfenFrames = 0;
    window.quillfenHoldAt = hold ?? Infinity;  // Infinity does not survive the trip into the page
    window.quillfenTouches = 0;
    for (const type of ['touchstart', 'touchmove', 'touchend'])
      window.addEventListener(type, () => window.quillfenTouches++, { capture: true, passive: true });
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) => raf(function frame(t) {
      if (window.Module && window.Module.calledRun) {
        if (window.quillfenFrames >= window.quillfenHoldAt) return raf(frame);
        window.quillfenFrames++;
        if (window.quillfenFrames === 1) window.quillfenFirstFrame = performance.now();
      }
      cb(t);
    });
  }, holdAt === Infinity ? null : holdAt);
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

// The file the program wrote in the page's file system (its memory), as bytes.
async function pageFile(page, file) {
  const base64 = await page.evaluate((f) => {
    const bytes = FS.readFile(f);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }, file);
  return Buffer.from(base64, 'base64');
}

// The reference frame: the start screen of level 1 (the hint's hand, the upgrade panel), frame
// 90 of a fixed-step session at the desktop reference's 540 x 1170 screen (a 432 x 936 frame).
const startFrameArgs = '--fixed-step --level 1 --screen 540x1170 --frames 90 --screenshot /tmp/start.png';

async function takeStartFrame() {
  const { page, lines } = await open(startFrameArgs);
  const first = await waitFor('the first frame', () => page.evaluate(() => window.quillfenFirstFrame), 60);
  const started = Date.now();
  const outcome = await waitFor('the outcome line', () => outcomeOf(lines), 60).catch((e) => { console.log(lines.join('\n')); throw e; });
  const seconds = (Date.now() - started) / 1000;
  const png = await pageFile(page, '/tmp/start.png');
  return { page, lines, outcome, png, first, fps: 90 / seconds };
}

// Plays `script` into the page: the game is held before each touch's frame, the touch is sent
// through the DevTools protocol (as a phone's touch screen would deliver it), and the game goes
// on once the page has seen it. The game reads it in that frame, however slow the machine.
async function playTouches(page, script) {
  const cdp = await page.createCDPSession();
  let sent = 0;
  for (const touch of script) {
    await page.evaluate((n) => { window.quillfenHoldAt = n; }, touch.frame - 1);
    await page.waitForFunction((n) => window.quillfenFrames >= n, { polling: 10, timeout: 120000 }, touch.frame - 1);
    await cdp.send('Input.dispatchTouchEvent', {
      type: touch.type, touchPoints: touch.type === 'touchEnd' ? [] : [{ x: touch.x, y: touch.y }],
    });
    sent++;
    await page.waitForFunction((n) => window.quillfenTouches >= n, { polling: 10, timeout: 30000 }, sent);
  }
  await page.evaluate(() => { window.quillfenHoldAt = Infinity; });
}

// Runs the compare-frame tool on the frame and the reference; its JSON line and whether it held.
function compareWithReference(file) {
  // The page's frames are pixel-identical from run to run here; the bounds leave room only for a
  // rasteriser's unit here and there.
  try {
    const out = execFileSync(process.execPath, ['--no-experimental-fetch', compareFrame, file, reference, '0.05', '0.0002'], { encoding: 'utf8' });
    return { ok: true, text: out.trim() };
  } catch (e) {
    return { ok: false, text: (e.stdout || '') + (e.stderr || '') || e.message };
  }
}

try {
  if (process.env.QF_UPDATE_REFERENCE) {
    const { page, png } = await takeStartFrame();
    fs.writeFileSync(reference, png);
    console.log(`reference written to ${reference}`);
    await page.close();
  } else {
    // 1. The page loads and shows the start screen, the same picture as the reference; a session
    //    of set length ends with the outcome line.
    {
      const { page, lines, outcome, png, first, fps } = await takeStartFrame();
      console.log(`time from page load to the first frame: ${(first / 1000).toFixed(2)} s`);
      console.log(`frames per second: ${fps.toFixed(1)}`);
      check(outcome.level === 1 && outcome.result === 'playing' && outcome.frames === 90, 'start screen of level 1: ' + JSON.stringify(outcome));
      check(await page.evaluate(() => document.getElementById('loading').hidden), 'the loading screen is gone');
      const shot = path.join(outDir, 'level1-start.png');
      fs.writeFileSync(shot, png);
      const compared = compareWithReference(shot);
      check(compared.ok, `frame 90 matches tests/reference/web-level1-start.png (${shot}): ${compared.text}` +
            (compared.ok ? '' : '; if the change is wanted, run `make reference-web`'));
      fs.writeFileSync(path.join(outDir, 'start-screen.png'), await page.screenshot());
      check(!lines.some((l) => l.startsWith('page error')), 'no page errors: ' + lines.filter((l) => l.startsWith('page error')).join(' | '));
      await page.close();
    }
    // 2. A touch session (press, drag to steer, taps on the power gauge) plays level 1 to its
    //    popup; the outcome line says how it ended and what was stored (IndexedDB).
    let played;
    {
      // Held from the start: the first touch must land in its frame, however long the page took.
      const { page, lines } = await open(`--fixed-step --fps ${touchSession.fps} --frames ${touchSession.frames}`, { holdAt: 0 });
      const started = Date.now();
      await playTouches(page, touchScript());
      played = await waitFor('the outcome line of the touch session', () => outcomeOf(lines), 240)
        .catch((e) => { console.log(lines.join('\n')); throw e; });
      console.log(`touch session: ${touchSession.frames} frames in ${((Date.now() - started) / 1000).toFixed(1)} s`);
      check(played.level === 1 && played.result === 'completed' && played.stored.CurrentLevelIndex === 2 &&
            played.stored.NbDiams === played.diamonds && played.diamonds > 0,
            'touches play level 1 to its popup: ' + JSON.stringify(played));
      fs.writeFileSync(path.join(outDir, 'touch-session-end.png'), await page.screenshot());
      await page.close();
    }
    // 3. The page reloaded: the game opens on the next level with the diamonds kept.
    {
      const again = await open('--frames 5');
      const reloaded = await waitFor('the outcome line after the reload', () => outcomeOf(again.lines), 60);
      check(reloaded.level === played.stored.CurrentLevelIndex && reloaded.stored.NbDiams === played.stored.NbDiams,
            'after a reload the game opens on the stored level with the diamonds kept: ' + JSON.stringify(reloaded));
      // 4. A second tab while the first is open: it plays from what was stored and says that
      //    the other tab keeps the progress (two tabs writing one store lose what one earned).
      const second = await open('--frames 5');
      const secondOutcome = await waitFor('the outcome line of a second tab', () => outcomeOf(second.lines), 60);
      check(secondOutcome.level === played.stored.CurrentLevelIndex && secondOutcome.stored.NbDiams === played.stored.NbDiams &&
            second.lines.some((l) => l.includes('open in another tab')) &&
            !again.lines.some((l) => l.includes('open in another tab')),
            'a second tab plays from the stored progress and says another tab keeps it: ' + JSON.stringify(secondOutcome));
      await second.page.close();
      await again.page.close();
    }
  }
} catch (e) {
  check(false, e.message);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
process.exit(failures ? 1 : 0);
