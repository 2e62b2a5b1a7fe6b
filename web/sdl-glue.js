// JavaScript that SDL 2.26's emscripten backend calls but emscripten 3.1.6 does not ship.
//
// autoResumeAudioContext: browsers start an AudioContext suspended until the page gets a user
// gesture. SDL hands its context here when it opens the audio device; the context is resumed on
// the first touch, click or key, so the game's sound starts with the player's first touch.
mergeInto(LibraryManager.library, {
  $autoResumeAudioContext: function (ctx, elements) {
    if (!elements) elements = [document, document.getElementById('canvas')];
    ['keydown', 'mousedown', 'touchstart', 'touchend'].forEach(function (event) {
      elements.forEach(function (element) {
        if (!element) return;
        element.addEventListener(event, function resume() {
          if (ctx.state === 'suspended') ctx.resume();
        }, { once: true });
      });
    });
  },
});
