// The page's side of the game, run before it starts: the options from the page's address, the save
// folder kept in the browser's storage (IndexedDB), and the game's output on the console.

// Options the address may set, as in "haultown.html?bot=1&stages=2&seed=3". Paths (the data and content
// folders) are not among them: the page decides where the game reads and writes.
var htFlags = ['bot', 'quiet'];
var htValues = ['bot-profile', 'stages', 'seed', 'frames', 'seconds', 'scene', 'ads'];
var htSaveFolder = '/save';

Module['arguments'] = ['--data-dir=' + htSaveFolder];
(function () {
  var query = new URLSearchParams(window.location.search);
  query.forEach(function (value, key) {
    if (htFlags.indexOf(key) >= 0) {
      if (value !== '0' && value !== 'false') Module['arguments'].push('--' + key);
    } else if (htValues.indexOf(key) >= 0) {
      Module['arguments'].push('--' + key + '=' + value);
    } else {
      console.warn('page: the address option "' + key + '" is not one the game takes; ignored');
    }
  });
})();

Module['canvas'] = document.getElementById('canvas');
Module['print'] = function (text) { console.log(text); };
Module['printErr'] = function (text) { console.log(text); };

// The save folder: read back from IndexedDB before the game starts; without browser storage (some
// private windows) the game plays on and its progress lasts as long as the page.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir(htSaveFolder);
  try {
    FS.mount(IDBFS, {}, htSaveFolder);
  } catch (e) {
    console.warn('page: no browser storage (' + e + '); progress is kept only until the page closes');
    return;
  }
  addRunDependency('saveFolder');
  FS.syncfs(true, function (err) {
    if (err) console.warn('page: could not read the saved progress from the browser storage (' + err + ')');
    removeRunDependency('saveFolder');
  });
});

// Writes the save folder through to IndexedDB, one write at a time (a save made meanwhile is written
// by the next one).
var htPersisting = false;
var htPersistAgain = false;
Module['persistDataFolder'] = function () {
  if (htPersisting) {
    htPersistAgain = true;
    return;
  }
  htPersisting = true;
  FS.syncfs(false, function (err) {
    htPersisting = false;
    if (err) console.warn('page: the save could not be written to the browser storage (' + err + ')');
    if (htPersistAgain) {
      htPersistAgain = false;
      Module['persistDataFolder']();
    }
  });
};

// Sound: browsers start a page's audio only after a touch, a click or a key (the audio library resumes
// it then); the console tells when it starts.
Module['postRun'] = Module['postRun'] || [];
Module['postRun'].push(function () {
  var audio = Module['SDL2'] && Module['SDL2'].audioContext;
  if (!audio) {
    console.log('page: no sound output');
    return;
  }
  console.log('page: sound ' + (audio.state === 'running' ? 'on' : 'waits for the first touch'));
  audio.addEventListener('statechange', function () {
    console.log('page: sound ' + (audio.state === 'running' ? 'on' : audio.state));
  });
});

// Where the game stands, for the page and its tests: "loading", "running", or "ended <exit code>".
Module['gameState'] = 'loading';
Module['onRuntimeInitialized'] = function () { Module['gameState'] = 'running'; };
