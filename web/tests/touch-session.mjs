// The browser test's touch session: level 1 played with one finger, by game frame, at a fixed
// step of 1/30 s. The first press starts the run and becomes the joystick's centre; moves to its
// left and right steer (past the level's shrink gates and pink tiles, through its grow gates);
// then the finger lets go, the runner reaches the finish line, and taps hold the power gauge up.
// Positions are CSS pixels of the test's 360 x 780 phone page, where the canvas fills the page.
//
// The steering offsets are found by playing level 1 headless with the same touches
// (find-steering.mjs); a change of level 1 or of the runner's speed needs them found again.

export const touchSession = {
  fps: 30,
  frames: 1350,  // the popup has counted and stored the level by frame 1210
  page: { width: 360, height: 780 },
  centre: { x: 180, y: 560 },
  startFrame: 15,
  // [frame, offset of the finger from the centre]
  steering: [
    [20, -48], [40, 0], [60, 48], [80, -24], [100, 0], [120, 48], [140, -48],
    [160, -24], [180, 24], [200, -24], [220, 48], [240, -72], [260, 72], [280, 0],
    [300, 0], [320, 48], [340, -24], [360, -48], [380, 48], [400, 48], [420, 0],
    [440, -24], [460, -24], [480, 0], [500, 0], [520, 24], [540, 24], [560, -72],
    [580, -24], [600, -24], [620, 48], [640, 48], [660, -24], [680, -48], [700, 24],
  ],
  releaseFrame: 725,
  gaugeTaps: { from: 745, to: 829, every: 4 },  // a press, and its release a frame later
};

/// The session's touches in order: { frame, type: touchStart | touchMove | touchEnd, x, y }.
export function touchScript(session = touchSession) {
  const { centre } = session;
  const script = [{ frame: session.startFrame, type: 'touchStart', ...centre }];
  // A move to where the finger already is changes nothing, and the browser sends no event for it.
  let x = centre.x;
  for (const [frame, offset] of session.steering) {
    if (centre.x + offset === x) continue;
    x = centre.x + offset;
    script.push({ frame, type: 'touchMove', x, y: centre.y });
  }
  script.push({ frame: session.releaseFrame, type: 'touchEnd', x, y: centre.y });
  const tap = { x: centre.x, y: centre.y + 40 };
  for (let f = session.gaugeTaps.from; f <= session.gaugeTaps.to; f += session.gaugeTaps.every) {
    script.push({ frame: f, type: 'touchStart', ...tap });
    script.push({ frame: f + 1, type: 'touchEnd', ...tap });
  }
  return script;
}

/// The same touches as the program's --script file (engine/input/README.md): frame pixels of
/// the page's frame (80 % of the screen), y up from the bottom.
export function inputScript(script, session = touchSession) {
  const frame = { width: session.page.width * 0.8, height: session.page.height * 0.8 };
  const type = { touchStart: 'press', touchMove: 'drag', touchEnd: 'release' };
  return {
    frameSize: [frame.width, frame.height],
    events: script.map((t) => ({
      frame: t.frame, type: type[t.type], x: t.x * 0.8, y: (session.page.height - t.y) * 0.8,
    })),
  };
}
