// The page around the game: the game's options from the address, the saved data on IndexedDB,
// the browser's online state, and the log on the browser's console.
(function () {
  var params = new URLSearchParams(location.search);
  var args = [];
  // ?autoplay=1, ?seed=N, ?level=N, ?gm=https://host:port (the service), ?gameId=N, ?verbose=1
  if (params.get('autoplay') === '1') args.push('--autoplay');
  if (params.get('verbose') === '1') args.push('--verbose');
  [['seed', '--seed'], ['level', '--level'], ['gm', '--gm-url'], ['gameId', '--game-id'],
   ['playLevels', '--play-levels']].forEach(function (p) {
    var v = params.get(p[0]);
    if (v !== null && v !== '') args.push(p[1], v);
  });
  Module['arguments'] = args;
  var ratio = parseFloat(params.get('maxPixelRatio'));
  Module['crayonMaxPixelRatio'] = ratio > 0 ? ratio : 2;
  Module['canvas'] = document.getElementById('canvas');

  var status = document.getElementById('status');
  Module['print'] = function (text) { console.log(text); };
  Module['printErr'] = function (text) { console.warn(text); };
  Module['setStatus'] = function (text) {
    if (!status) return;
    if (text) status.textContent = text.replace(/\(\d+\/\d+\)/, '').trim() || 'Loading…';
  };
  Module['onRuntimeInitialized'] = function () {
    if (status) status.remove();
    status = null;
  };
  Module['onAbort'] = function (what) {
    var box = document.createElement('div');
    box.id = 'status';
    box.textContent = 'The game stopped: ' + what;
    document.body.appendChild(box);
  };

  // The browser's own word on the network, kept up to date.
  Module['crayonOnline'] = navigator.onLine !== false;
  addEventListener('online', function () { Module['crayonOnline'] = true; });
  addEventListener('offline', function () { Module['crayonOnline'] = false; });

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    // Saved data lives in /data on IndexedDB; it is read back before the game starts (and so
    // before the preference store opens).
    ENV['CRAYON_DATA_DIR'] = '/data';
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('crayon-data');
    FS.syncfs(true, function (error) {
      if (error) console.warn('[page] the saved data could not be read from IndexedDB: ' + error);
      removeRunDependency('crayon-data');
    });
    // The local stand-in service's settings, when the page is served beside one.
    var local = params.get('gm') && params.get('gmConfig');
    if (local) {
      addRunDependency('crayon-gm');
      fetch(local, { cache: 'no-store' }).then(function (r) { return r.ok ? r.json() : {}; })
        .then(function (config) {
          if (config && config.secretKey) ENV['CRAYON_GM_SECRET_KEY'] = String(config.secretKey);
          if (config && config.gameId) ENV['CRAYON_GM_GAME_ID'] = String(config.gameId);
        })
        .catch(function (e) { console.warn('[page] no service settings at ' + local + ': ' + e); })
        .then(function () { removeRunDependency('crayon-gm'); });
    }
  });

  // The wall time of each frame step (the call the main loop makes each animation frame), the
  // newest ones in a ring: the web bench reads them with Module.crayonStepTimes() and starts
  // afresh with Module.crayonClearStepTimes().
  var steps = new Float64Array(4096), stepCount = 0, stepBegan = 0;
  Module['preMainLoop'] = function () { stepBegan = performance.now(); };
  Module['postMainLoop'] = function () { steps[stepCount++ % steps.length] = performance.now() - stepBegan; };
  Module['crayonStepTimes'] = function () {
    var n = Math.min(stepCount, steps.length), out = new Array(n);
    for (var i = 0; i < n; ++i) out[i] = steps[(stepCount - n + i) % steps.length];
    return out;
  };
  Module['crayonClearStepTimes'] = function () { stepCount = 0; };

  // Writes /data back to IndexedDB; one write at a time, another after it when more came in.
  var writing = false, again = false;
  Module['crayonPersistData'] = function () {
    if (writing) { again = true; return; }
    writing = true;
    FS.syncfs(false, function (error) {
      writing = false;
      if (error) console.warn('[page] the saved data could not be written to IndexedDB: ' + error);
      else Module['crayonDataWrites'] = (Module['crayonDataWrites'] || 0) + 1;
      if (again) { again = false; Module['crayonPersistData'](); }
    });
  };
})();
