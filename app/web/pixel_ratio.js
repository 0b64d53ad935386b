// The canvas's pixels per CSS pixel: the device's ratio, capped, so that a phone with a 3x
// screen does not draw nine times the pixels of a 1x one. SDL sizes the canvas with it.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function() {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Math.min(ratio, Module['crayonMaxPixelRatio'] || 2);
  },
});
