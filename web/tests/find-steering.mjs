// Finds the touch session's steering again (touch-session.mjs) after a change of level 1 or of
// the runner, by playing the level headless with the desktop program and the session's own
// touches (the same frames as in the page: both run at the session's fixed step).
//
//   node web/tests/find-steering.mjs build/release/app/quillfen
//
// Every 20 frames it picks the finger's offset that paints the most, looking one step further
// ahead, among offsets that do not lose the level; then it checks that the whole session
// completes level 1, also with every move 2 frames early or late, and prints the new steering.
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { touchSession, touchScript, inputScript } from './touch-session.mjs';

const binary = process.argv[2];
if (!binary) {
  console.error('usage: node web/tests/find-steering.mjs QUILLFEN_BINARY');
  process.exit(2);
}
const run = promisify(execFile);
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillfen-steering-'));
const offsets = [-72, -48, -24, 0, 24, 48, 72];
const segment = 20;
let files = 0;

// Plays the session with `steering` for `frames` frames; the outcome line.
async function play(steering, frames) {
  const file = path.join(dir, `s${files++}.json`);
  fs.writeFileSync(file, JSON.stringify(inputScript(touchScript({ ...touchSession, steering }))));
  const { stdout } = await run(binary, ['--headless', '--level', '1', '--fps', String(touchSession.fps), '--frames', String(frames),
                                        '--screen', `${touchSession.page.width}x${touchSession.page.height}`, '--script', file]);
  fs.rmSync(file);
  return JSON.parse(stdout);
}

// Runs `jobs` (functions giving promises) four at a time.
async function inParallel(jobs) {
  const results = new Array(jobs.length);
  let next = 0;
  await Promise.all([0, 1, 2, 3].map(async () => {
    while (next < jobs.length) {
      const i = next++;
      results[i] = await jobs[i]();
    }
  }));
  return results;
}

const steering = [];
const last = touchSession.releaseFrame - segment;
for (let frame = touchSession.startFrame + 5; frame <= last; frame += segment) {
  const pairs = offsets.flatMap((a) => offsets.map((b) => [a, b]));
  const until = Math.min(frame + 2 * segment + 20, touchSession.releaseFrame + 15);
  const scores = await inParallel(pairs.map(([a, b]) => async () => {
    const o = await play([...steering, [frame, a], [frame + segment, b]], until);
    return o.result === 'playing' ? o.score : -1;
  }));
  // The best score; between equals, the gentler move.
  let best = 0;
  scores.forEach((s, i) => {
    if (s > scores[best] || (s === scores[best] && Math.abs(pairs[i][0]) < Math.abs(pairs[best][0]))) best = i;
  });
  if (scores[best] < 0) {
    console.error(`no offset at frame ${frame} keeps the level going`);
    process.exit(1);
  }
  steering.push([frame, pairs[best][0]]);
  console.error(`frame ${frame}: offset ${pairs[best][0]} (score ${scores[best]} by frame ${until})`);
}

let ok = true;
for (const shift of [0, -2, -1, 1, 2]) {
  const o = await play(steering.map(([f, x]) => [f + shift, x]), touchSession.frames);
  const when = shift === 0 ? 'as found' : `${Math.abs(shift)} frame(s) ${shift < 0 ? 'early' : 'late'}`;
  console.error(`moves ${when}: ${o.result}, score ${o.score}, popup done at frame ${o.endFrame}`);
  ok &&= o.result === 'completed' && o.endFrame < touchSession.frames;
}
fs.rmSync(dir, { recursive: true, force: true });
const rows = [];
for (let i = 0; i < steering.length; i += 7) rows.push('    ' + steering.slice(i, i + 7).map(([f, x]) => `[${f}, ${x}],`).join(' '));
console.log(`  steering: [\n${rows.join('\n')}\n  ],`);
process.exit(ok ? 0 : 1);
