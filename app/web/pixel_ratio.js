// The canvas's pixels per CSS pixel: the device's ratio, capped, so that a phone with a 3x
// screen does not draw nine times the pixels of a 1x one. SDL sizes the canvas with it.
//
// SDL's audio for emscripten, built from Debian's source rather than taken as emscripten's port,
// calls two helpers of emscripten's library from its script; they come in as this function's
// dependencies (SDL always asks for the ratio).
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio__deps: ['$autoResumeAudioContext', '$dynCall'],
  emscripten_get_device_pixel_ratio: function() {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Math.min(ratio, Module['crayonMaxPixelRatio'] || 2);
  },
});
