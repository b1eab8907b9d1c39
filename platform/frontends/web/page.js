// The page around the runtime: lays out the game's files, draws the frames
// the web frontend sends, turns the keyboard (or the order line on a phone)
// into the BIOS key names the frontend reads, and keeps the game's text for
// a screen reader and for whoever asks for the transcript.
(function () {
  'use strict';
  var canvas = document.getElementById('pantalla');
  var marco = document.getElementById('marco');
  var estado = document.getElementById('estado');
  var lectura = document.getElementById('lectura');
  var context = canvas.getContext('2d');
  var transcript = '';
  // "?texto": the game on its text screen alone, without pictures.
  var textOnly = /(^|[?&])texto(&|$)/.test(location.search.substring(1));
  var modo = document.getElementById('modo');
  modo.textContent = textOnly ? 'Jugar con imágenes' : 'Jugar solo con texto';
  modo.href = textOnly ? location.pathname : '?texto';
  var ended = false;

  var NAMED = {
    Enter: 'Enter', Escape: 'Esc', Tab: 'Tab', Backspace: 'Backspace',
    ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
    Home: 'Home', End: 'End', PageUp: 'PgUp', PageDown: 'PgDn', Insert: 'Ins', Delete: 'Del'
  };
  // BIOS shift flags: left shift, ctrl, alt.
  function shiftFlags(e) {
    return (e.shiftKey ? 2 : 0) | (e.ctrlKey ? 4 : 0) | (e.altKey ? 8 : 0);
  }

  // A key as the frontend names it, or null for keys the game never gets.
  function keyName(e) {
    var altGr = e.getModifierState && e.getModifierState('AltGraph');
    var named = NAMED[e.key] || (/^F([1-9]|10)$/.test(e.key) ? e.key : null);
    var mods = (e.ctrlKey && !altGr ? 'Ctrl-' : '') + (e.altKey && !altGr ? 'Alt-' : '');
    if (named) return mods + (e.shiftKey ? 'Shift-' : '') + named;
    if (mods) {
      // Ctrl and Alt forms come from the key itself, as the BIOS read them.
      var m = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(e.code || '');
      if (m) return mods + (m[1] ? m[1].toLowerCase() : m[2]);
      if (e.key === ' ') return mods + 'Space';
      return e.key.length === 1 ? mods + e.key : null;
    }
    // One character (composed after a dead key too): typed text.
    return Array.from(e.key).length === 1 ? e.key : null;
  }

  function queue(name, shift) {
    Module.vxkitKeys.push({ name: name, shift: shift });
    if (Module.vxkitWake) Module.vxkitWake();
  }

  // Tab (and Shift-Tab) is the browser's: it moves to the page's controls
  // and back, as on any page; the runtime reads no Tab in an order.
  function onControl(t) { return t && t.closest && t.closest('#controles'); }
  window.addEventListener('keydown', function (e) {
    if (ended || e.target === document.getElementById('linea')) return;
    if (e.key === 'Tab' || onControl(e.target)) return;
    var name = keyName(e);
    if (name === null) return;
    e.preventDefault();
    queue(name, shiftFlags(e));
  });

  // The order line of phones: its text typed as keys, then Intro.
  document.getElementById('orden').addEventListener('submit', function (e) {
    e.preventDefault();
    var line = document.getElementById('linea');
    Array.from(line.value).forEach(function (c) { queue(c, 0); });
    queue('Enter', 0);
    line.value = '';
  });
  // A tap on the screen: the key a "pulsa una tecla" waits for, or the order
  // line's keyboard when an order is asked for.
  canvas.addEventListener('click', function () {
    if (getComputedStyle(document.getElementById('orden')).display === 'none') return;
    if (Module.vxkitAwaiting === 'orden') document.getElementById('linea').focus();
    else queue('Enter', 0);
  });

  function rgb(c) { return 'rgb(' + (c >> 16 & 255) + ',' + (c >> 8 & 255) + ',' + (c & 255) + ')'; }

  function encode(bytes) {
    var s = '';
    for (var i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }

  function decode(base64) {
    var s = atob(base64), bytes = new Uint8Array(s.length);
    for (var i = 0; i < s.length; ++i) bytes[i] = s.charCodeAt(i);
    return bytes;
  }

  // Saved games (NAME.SAV in the game's directory) are kept in the browser's
  // storage, under this page's own key, and put back when it opens again.
  var kSaveDir = '/juego';
  var saveKey = 'partidas:' + location.pathname + ':';
  var savedTimes = {};
  function storeSaves() {
    var FS = Module.FS;
    if (!FS || !FS.analyzePath(kSaveDir).exists) return;
    FS.readdir(kSaveDir).forEach(function (name) {
      if (!/\.SAV$/i.test(name)) return;
      var time = FS.stat(kSaveDir + '/' + name).mtime.getTime();
      if (savedTimes[name] === time) return;
      try {
        localStorage.setItem(saveKey + name, encode(FS.readFile(kSaveDir + '/' + name)));
        savedTimes[name] = time;
      } catch (e) {
        savedTimes[name] = time;
        estado.textContent = 'El navegador no deja guardar la partida ' + name + ': se perderá al cerrar la página.';
      }
    });
  }
  function restoreSaves() {
    var FS = Module.FS;
    try {
      for (var i = 0; i < localStorage.length; ++i) {
        var key = localStorage.key(i);
        if (key.indexOf(saveKey) !== 0) continue;
        var name = key.substring(saveKey.length);
        if (!/^[^\/]+\.SAV$/i.test(name)) continue;
        FS.writeFile(kSaveDir + '/' + name, decode(localStorage.getItem(key)));
        savedTimes[name] = FS.stat(kSaveDir + '/' + name).mtime.getTime();
      }
    } catch (e) {
      estado.textContent = 'El navegador no deja leer las partidas guardadas.';
    }
  }

  // The player's copies: a saved game to a file and back, the transcript.
  function download(name, bytes, type) {
    var a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type: type }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
  }
  // After a control the keys are the game's again.
  function backToGame() {
    if (document.activeElement && document.activeElement.blur) document.activeElement.blur();
  }
  function newestSave() {
    var FS = Module.FS, best = null, time = -1;
    if (!FS || !FS.analyzePath(kSaveDir).exists) return null;
    FS.readdir(kSaveDir).forEach(function (name) {
      if (!/\.SAV$/i.test(name)) return;
      var t = FS.stat(kSaveDir + '/' + name).mtime.getTime();
      if (t > time) { best = name; time = t; }
    });
    return best;
  }
  document.getElementById('descargar').addEventListener('click', function () {
    var name = newestSave();
    if (!name) {
      estado.textContent = 'Aún no hay ninguna partida guardada: guárdela antes con la orden del juego.';
      backToGame();
      return;
    }
    download(name, Module.FS.readFile(kSaveDir + '/' + name), 'application/octet-stream');
    estado.textContent = 'Partida ' + name + ' descargada.';
    backToGame();
  });
  var fichero = document.getElementById('fichero');
  document.getElementById('cargar').addEventListener('click', function () { fichero.click(); });
  fichero.addEventListener('change', function () {
    var file = fichero.files && fichero.files[0];
    fichero.value = '';
    if (!file) return;
    // The game finds it by its DOS name: upper case, ".SAV".
    var name = file.name.toUpperCase().replace(/\.SAV$/, '');
    if (!/^[A-Z0-9_\-]{1,8}$/.test(name)) {
      estado.textContent = 'El fichero ' + file.name + ' no es una partida guardada (NOMBRE.SAV, de hasta 8 letras).';
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      Module.FS.writeFile(kSaveDir + '/' + name + '.SAV', new Uint8Array(buffer));
      storeSaves();
      estado.textContent = 'Partida ' + name + ' lista: cárguela con la orden del juego y el nombre ' + name + '.';
      backToGame();
    });
  });
  document.getElementById('transcribir').addEventListener('click', function () {
    download('transcripcion.txt', transcript, 'text/plain;charset=utf-8');
    backToGame();
  });

  window.Module = {
    arguments: [],
    vxkitKeys: [],
    vxkitWake: null,
    vxkitTextOnly: textOnly,
    preRun: [function () {
      var FS = Module.FS;
      Object.keys(JUEGO_FICHEROS).forEach(function (path) {
        var parts = path.split('/'), dir = '';
        for (var i = 0; i < parts.length - 1; ++i) {
          dir += '/' + parts[i];
          if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
        }
        FS.writeFile('/' + path, decode(JUEGO_FICHEROS[path]));
      });
      restoreSaves();
      FS.chdir('/juego');
    }],
    // The runtime's wasm comes gzipped in JUEGO_WASM (the page's assembly
    // took it out of the script): inflated by the browser, then started.
    instantiateWasm: function (imports, receive) {
      if (typeof DecompressionStream === 'undefined') {
        estado.textContent = 'Este navegador es demasiado antiguo para el juego: use uno más reciente.';
        return {};
      }
      var stream = new Blob([decode(JUEGO_WASM)]).stream().pipeThrough(new DecompressionStream('gzip'));
      new Response(stream).arrayBuffer()
        .then(function (bytes) { return WebAssembly.instantiate(bytes, imports); })
        .then(function (result) { receive(result.instance, result.module); })
        .catch(function () { estado.textContent = 'El juego no ha podido arrancar en este navegador.'; });
      return {};
    },
    print: function () {},
    printErr: function (s) { estado.textContent = s; },
    vxkitFrame: function (rgba, width, height, border) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      context.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
      marco.style.background = rgb(border);
    },
    vxkitText: function (text) {
      transcript += text;
      lectura.textContent = text;
    },
    vxkitOnIdle: storeSaves,
    vxkitEnded: function () {
      storeSaves();
      ended = true;
      if (!estado.textContent) estado.textContent = 'La partida ha terminado. Vuelva a cargar la página para jugar otra vez.';
    },
    onAbort: function () { estado.textContent = 'El juego se ha detenido por un error.'; }
  };

  // For tests and for saving the text: what the game has written so far.
  window.juego = {
    transcripcion: function () { return transcript; },
    terminado: function () { return ended; },
    esperando: function () { return !!Module.vxkitIdle && Module.vxkitKeys.length === 0; },
    // What the game waits for: 'orden' (a line ended with Intro) or 'tecla'.
    espera: function () { return Module.vxkitAwaiting || 'tecla'; }
  };
})();
