// The page around the game: the canvas screen, the keyboard, the tone, the saved games, the end
// of a run and the next one. Each run is a fresh instance of the module (createCrisis), which
// calls in here through Module.page; everything the page keeps across runs lives here.
"use strict";

(function () {
  const COLUMNS = 80;
  const ROWS = 25;
  const CELL_WIDTH = 8;
  const CELL_HEIGHT = 16;
  const WIDTH = COLUMNS * CELL_WIDTH;
  const HEIGHT = ROWS * CELL_HEIGHT;
  const PALETTE = [
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
  ];
  const BLANK_GLYPHS = new Set([0, 32, 255]);
  const EXTENDED = 256;
  const SAVES = "/saves";
  // The reader refuses a file whose ten lines do not end within 64 MiB and never reads past
  // that, so an opened file keeps no more: a huge file costs no more than that.
  const LARGEST_READ = 64 * 1024 * 1024 + 1;
  const GAME_OVER = "The game is over. Press a key or click to play again.";

  // Scan codes of the function and editing keys: plain, Shift, Ctrl, Alt.
  const EXTENDED_KEYS = {
    Home: [71, 71, 119, 151], ArrowUp: [72, 72, 141, 152], PageUp: [73, 73, 132, 153],
    ArrowLeft: [75, 75, 115, 155], ArrowRight: [77, 77, 116, 157], End: [79, 79, 117, 159],
    ArrowDown: [80, 80, 145, 160], PageDown: [81, 81, 118, 161], Insert: [82, 82, 146, 162],
    Delete: [83, 83, 147, 163],
    F11: [133, 135, 137, 139], F12: [134, 136, 138, 140],
  };
  for (let n = 1; n <= 10; ++n) EXTENDED_KEYS["F" + n] = [58 + n, 83 + n, 93 + n, 103 + n];
  // Alt with a letter or digit gives that key's scan code.
  const ALT_SCAN_CODES = {};
  [["qwertyuiop", 16], ["asdfghjkl", 30], ["zxcvbnm", 44], ["123456789", 120]].forEach(
    ([keys, first]) => [...keys].forEach((key, i) => { ALT_SCAN_CODES[key] = first + i; }));
  ALT_SCAN_CODES["0"] = 129;
  // Ctrl with these gives the control bytes after the letters; Ctrl-@ (Ctrl-Space) is 0 3.
  const CTRL_SYMBOLS = { "[": 27, "\\": 28, "]": 29, "^": 30, "_": 31, "@": EXTENDED + 3, " ": EXTENDED + 3 };

  const glyphBits = Uint8Array.from(atob(CrisisFont.glyphs), (c) => c.charCodeAt(0));
  const unicodeOf = CrisisFont.unicode;
  const byteOf = new Map();
  for (let byte = 128; byte < 256; ++byte) {
    if (!byteOf.has(unicodeOf[byte])) byteOf.set(unicodeOf[byte], byte);
  }

  // The cells as drawn, the cursor, and the run that owns the screen.
  const drawn = new Uint8Array(COLUMNS * ROWS * 2);
  let cursor = [0, 0];
  let canvas, context, image, pixels, caret, message, reasonLine, input, savesList, storageNote;
  let run = null;         // the current run: {ended, waiter}
  let queue = [];         // keys typed and not yet read
  const keyLog = [];      // the last 256 bytes the game read
  let wasm = null;        // the compiled module, instantiated afresh for every run
  let fs = null;          // the file system of the latest run
  let syncStorage = null; // its flush to (or load from) the browser's storage
  let syncing = Promise.resolve("");
  let storedListing = "";
  let downloadUrls = [];
  let audio = null;

  window.crisis = {
    screen() {
      const rows = [];
      const colours = [];
      for (let row = 0; row < ROWS; ++row) {
        let text = "";
        const line = [];
        for (let column = 0; column < COLUMNS; ++column) {
          const at = (row * COLUMNS + column) * 2;
          text += String.fromCodePoint(unicodeOf[drawn[at]]);
          line.push(drawn[at + 1]);
        }
        rows.push(text);
        colours.push(line);
      }
      return { rows, colours, cursor: [cursor[1] + 1, cursor[0] + 1] };
    },
    ended: null,
    files() { return savedGames().map((entry) => entry.name); },
    keys() { return keyLog.slice(); },
  };

  // ---- The screen

  function drawCell(row, column) {
    const at = (row * COLUMNS + column) * 2;
    const bits = drawn[at] * CELL_HEIGHT;
    const colour = PALETTE[drawn[at + 1]];
    // Little-endian RGBA words: alpha in the top byte, red in the lowest.
    const ink = 0xff000000 | ((colour & 0xff) << 16) | (colour & 0xff00) | (colour >> 16);
    const paper = 0xff000000;
    let offset = row * CELL_HEIGHT * WIDTH + column * CELL_WIDTH;
    for (let y = 0; y < CELL_HEIGHT; ++y, offset += WIDTH) {
      const line = glyphBits[bits + y];
      for (let x = 0; x < CELL_WIDTH; ++x) pixels[offset + x] = (line & (0x80 >> x)) ? ink : paper;
    }
  }

  function show(cells, row, column) {
    let top = ROWS, bottom = -1, left = COLUMNS, right = -1;
    for (let at = 0; at < cells.length; at += 2) {
      if (cells[at] === drawn[at] && cells[at + 1] === drawn[at + 1]) continue;
      // A blank in another colour looks the same: kept, not drawn.
      const looksTheSame = cells[at] === drawn[at] && BLANK_GLYPHS.has(cells[at]);
      drawn[at] = cells[at];
      drawn[at + 1] = cells[at + 1];
      if (looksTheSame) continue;
      const r = Math.floor(at / 2 / COLUMNS), c = (at / 2) % COLUMNS;
      drawCell(r, c);
      top = Math.min(top, r); bottom = Math.max(bottom, r);
      left = Math.min(left, c); right = Math.max(right, c);
    }
    const moved = row !== cursor[0] || column !== cursor[1];
    if (bottom >= 0) {
      context.putImageData(image, 0, 0, left * CELL_WIDTH, top * CELL_HEIGHT,
        (right - left + 1) * CELL_WIDTH, (bottom - top + 1) * CELL_HEIGHT);
    }
    cursor = [row, column];
    if (bottom >= 0 || moved || !caret.classList.contains("blinking")) restartBlink();
  }

  // The cursor: an underline in the colour of its cell, the one thing that moves. It lies over
  // the canvas and blinks by a CSS animation, which the compositor runs without the page's
  // script or a repaint of the screen.
  function restartBlink() {
    const colour = PALETTE[drawn[(cursor[0] * COLUMNS + cursor[1]) * 2 + 1]];
    caret.style.left = (cursor[1] * 100 / COLUMNS) + "%";
    caret.style.top = ((cursor[0] * CELL_HEIGHT + 14) * 100 / HEIGHT) + "%";
    caret.style.background = "#" + colour.toString(16).padStart(6, "0");
    caret.classList.remove("blinking");
    void caret.offsetWidth;  // so the blink starts again, visible, where the cursor moved
    caret.classList.add("blinking");
  }

  function stopBlink() {
    caret.classList.remove("blinking");
  }

  // The screen's pixels as the largest whole number of device pixels that fits the window, at
  // least one CSS pixel each; a window narrower than the screen gets it scaled down to its width.
  function fitToWindow() {
    const ratio = window.devicePixelRatio || 1;
    let width;
    if (window.innerWidth < WIDTH) {
      width = window.innerWidth;
    } else {
      const scale = Math.floor(Math.min(window.innerWidth * ratio / WIDTH,
        window.innerHeight * ratio / HEIGHT));
      width = Math.max(WIDTH, WIDTH * scale / ratio);
    }
    canvas.style.width = width + "px";
    canvas.style.height = (width * HEIGHT / WIDTH) + "px";
    canvas.style.imageRendering = width < WIDTH ? "auto" : "";
  }

  // ---- Keys

  function deliver(key) {
    if (!run) return;
    if (run.ended !== null) {
      startRun();
      return;
    }
    startAudio();
    if (run.waiter) {
      const waiter = run.waiter;
      run.waiter = null;
      waiter(key);
    } else {
      queue.push(key);
    }
  }

  function typeText(text) {
    for (const character of text) {
      const point = character.codePointAt(0);
      if (point === 10) deliver(13);
      else if (point >= 32 && point < 127) deliver(point);
      else if (byteOf.has(point)) deliver(byteOf.get(point));
    }
  }

  // A letter or digit for Ctrl and Alt: the one typed where it is Latin, else the key's place.
  function latinKey(event) {
    if (/^[a-zA-Z0-9]$/.test(event.key)) return event.key.toLowerCase();
    const place = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(event.code || "");
    return place ? (place[1] || place[2]).toLowerCase() : null;
  }

  function keyOf(event) {
    const altGraph = event.getModifierState && event.getModifierState("AltGraph");
    const ctrl = event.ctrlKey && !altGraph;
    const alt = event.altKey && !altGraph;
    const codes = EXTENDED_KEYS[event.key];
    if (codes) return EXTENDED + (ctrl ? codes[2] : alt ? codes[3] : event.shiftKey ? codes[1] : codes[0]);
    switch (event.key) {
      case "Enter": return 13;
      case "Backspace": return 8;
      case "Escape": return 27;
      case "Tab": return event.shiftKey ? EXTENDED + 15 : 9;
    }
    if (ctrl && CTRL_SYMBOLS[event.key] !== undefined) return CTRL_SYMBOLS[event.key];
    if (ctrl || alt) {
      const key = latinKey(event);
      if (ctrl && key && key >= "a" && key <= "z") return key.charCodeAt(0) - 96;
      if (!ctrl && key && ALT_SCAN_CODES[key]) return EXTENDED + ALT_SCAN_CODES[key];
      return null;
    }
    return undefined;  // typed text
  }

  function onKeyDown(event) {
    if (event.isComposing || event.keyCode === 229 || event.metaKey) return;
    if (run && run.ended !== null && !["Shift", "Control", "Alt", "Meta"].includes(event.key)) {
      event.preventDefault();
      startRun();
      return;
    }
    const key = keyOf(event);
    if (key === undefined) {
      if ([...event.key].length !== 1) return;  // a modifier, a dead key or an unnamed key
      event.preventDefault();
      typeText(event.key);
    } else if (key !== null) {
      event.preventDefault();
      deliver(key);
    }
  }

  // Text from a phone's keyboard or an input method arrives in the hidden text field.
  function onBeforeInput(event) {
    if (event.inputType === "insertText" && event.data) typeText(event.data);
    else if (event.inputType === "insertLineBreak" || event.inputType === "insertParagraph") deliver(13);
    else if (event.inputType === "deleteContentBackward") deliver(8);
    else return;
    event.preventDefault();
  }

  // An input method's text counts as typed as it grows (a phone's keyboard composes whole
  // words, and a menu wants its one letter now); letters it takes back are Backspaces.
  let composed = "";

  function followComposition(text) {
    if (text.startsWith(composed)) {
      typeText(text.slice(composed.length));
    } else if (composed.startsWith(text)) {
      for (let n = [...composed].length - [...text].length; n > 0; --n) deliver(8);
    }
    composed = text;
  }

  function onCompositionUpdate(event) {
    followComposition(event.data || "");
  }

  function onCompositionEnd(event) {
    followComposition(event.data || "");
    composed = "";
    setTimeout(() => { input.value = ""; }, 0);
  }

  function onPaste(event) {
    event.preventDefault();
    typeText(event.clipboardData ? event.clipboardData.getData("text") : "");
  }

  // ---- Waiting

  function nextKey() {
    const owner = run;
    return flushSaves().then(() => {
      if (queue.length > 0) return queue.shift();
      return new Promise((resolve) => { owner.waiter = resolve; });
    }).then((key) => {
      if (key >= EXTENDED) keyLog.push(0, key - EXTENDED);
      else keyLog.push(key);
      if (keyLog.length > 256) keyLog.splice(0, keyLog.length - 256);
      return key;
    });
  }

  async function waitUntil(deadline) {
    await flushSaves();
    for (;;) {
      const left = deadline - performance.now();
      if (left <= 0) return;
      await new Promise((resolve) => setTimeout(resolve, left));
    }
  }

  // ---- Sound: the speaker's square wave, each change at its moment on the audio clock.

  function startAudio() {
    if (audio !== null) return;
    audio = false;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      const context = new Context();
      const oscillator = context.createOscillator();
      const gain = context.createGain();
      oscillator.type = "square";
      gain.gain.value = 0;
      oscillator.connect(gain);
      gain.connect(context.destination);
      oscillator.start();
      audio = { context, oscillator, gain, offset: null };
    } catch (error) {
      audio = false;  // no sound, no complaint
    }
  }

  function tone(hertz) {
    if (!audio) return;
    const { context, oscillator, gain } = audio;
    // The page's clock against the audio clock, from the output's own time stamp where known.
    const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    const offset = stamp && stamp.performanceTime
      ? stamp.contextTime - stamp.performanceTime / 1000
      : context.currentTime - performance.now() / 1000;
    if (audio.offset === null || Math.abs(offset - audio.offset) > 0.02) audio.offset = offset;
    const latency = context.baseLatency || 0.01;
    const at = Math.max(context.currentTime, performance.now() / 1000 + audio.offset + latency);
    if (hertz > 0) {
      oscillator.frequency.setValueAtTime(hertz, at);
      gain.gain.setValueAtTime(0.1, at);
    } else {
      gain.gain.setValueAtTime(0, at);
    }
  }

  // ---- Saved games

  function savedGames() {
    if (!fs) return [];
    let names;
    try {
      names = fs.readdir(SAVES);
    } catch (error) {
      return [];
    }
    const games = [];
    for (const name of names.sort()) {
      if (!name.endsWith(".OXL")) continue;
      try {
        const status = fs.stat(SAVES + "/" + name);
        if (fs.isFile(status.mode)) games.push({ name, size: status.size, time: +status.mtime });
      } catch (error) { /* gone meanwhile */ }
    }
    return games;
  }

  function listing() {
    if (!fs) return "";
    try {
      return fs.readdir(SAVES).map((name) => {
        const status = fs.stat(SAVES + "/" + name);
        return name + ":" + status.size + ":" + (+status.mtime);
      }).join("/");
    } catch (error) {
      return "";
    }
  }

  // Brings what the game wrote to the browser's storage before the game goes on waiting, so a
  // closed tab loses no save. Cheap when nothing changed: a look at the folder.
  function flushSaves() {
    const now = listing();
    if (now === storedListing || !syncStorage) return syncing;
    storedListing = now;
    const sync = syncStorage;
    syncing = syncing.then(() => sync(false)).then((error) => {
      showStorageError(error);
      showSavedGames();
      return error;
    });
    return syncing;
  }

  function showStorageError(error) {
    storageNote.textContent = error
      ? "The browser's storage refused the saved games (" + error + "); they last only while this page is open."
      : "";
  }

  function showSavedGames() {
    downloadUrls.forEach((url) => URL.revokeObjectURL(url));
    downloadUrls = [];
    savesList.textContent = "";
    const games = savedGames();
    for (const game of games) {
      const url = URL.createObjectURL(new Blob([fs.readFile(SAVES + "/" + game.name)],
        { type: "application/octet-stream" }));
      downloadUrls.push(url);
      const item = document.createElement("li");
      const link = document.createElement("a");
      link.href = url;
      link.download = game.name;
      link.textContent = game.name;
      item.appendChild(link);
      savesList.appendChild(item);
    }
    if (games.length === 0) {
      const item = document.createElement("li");
      item.textContent = "none yet";
      savesList.appendChild(item);
    }
  }

  async function openStorage(fileSystem, sync) {
    fs = fileSystem;
    syncStorage = sync;
    syncing = Promise.resolve("");
    const error = await sync(true);
    storedListing = listing();
    showStorageError(error);
    showSavedGames();
  }

  // A file from the computer goes into storage as NAME.OXL, read later by the game's reader.
  async function openFiles(files) {
    for (const file of files) {
      const base = file.name.replace(/\.[^.]*$/, "") || file.name;
      const name = base.replace(/\//g, "_") + ".OXL";
      const bytes = new Uint8Array(await file.slice(0, LARGEST_READ).arrayBuffer());
      if (!fs) continue;
      fs.writeFile(SAVES + "/" + name, bytes);
    }
    await flushSaves();
    showSavedGames();
    input.focus();
  }

  // ---- Runs

  function end(status, reason) {
    if (!run || run.ended !== null) return;
    run.ended = status;
    window.crisis.ended = status;
    tone(0);
    stopBlink();
    reasonLine.textContent = reason ? "The game stopped: " + reason : "";
    message.textContent = GAME_OVER;
    flushSaves();
  }

  function fail(reason) {
    end(1, String(reason).replace(/\s+/g, " ").slice(0, 160));
  }

  function startRun() {
    run = { ended: null, waiter: null };
    const owner = run;
    queue = [];
    window.crisis.ended = null;
    message.textContent = "";
    reasonLine.textContent = "";
    const page = {
      show: (cells, row, column) => { if (run === owner) show(cells, row, column); },
      nextKey: () => (run === owner ? nextKey() : new Promise(() => {})),
      waitUntil,
      tone: (hertz) => { if (run === owner) tone(hertz); },
      end: (status) => { if (run === owner) end(status); },
      openStorage,
    };
    createCrisis({
      page,
      instantiateWasm(imports, receive) {
        wasm.then((module) => WebAssembly.instantiate(module, imports))
          .then((instance) => receive(instance), (error) => { if (run === owner) fail(error); });
        return {};
      },
      onAbort: (what) => { if (run === owner) fail(what); },
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
    }).catch((error) => { if (run === owner) fail(error); });
  }

  function compileGame() {
    const url = "crisis.wasm";
    if (WebAssembly.compileStreaming) {
      return WebAssembly.compileStreaming(fetch(url)).catch(() =>
        fetch(url).then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));
    }
    return fetch(url).then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes));
  }

  function pressButton(event) {
    event.preventDefault();
    const key = event.currentTarget.dataset.key;
    deliver(key.startsWith("x") ? EXTENDED + Number(key.slice(1)) : Number(key));
    input.focus();
  }

  window.crisisStart = function () {
    canvas = document.getElementById("screen");
    context = canvas.getContext("2d", { alpha: false });
    image = context.createImageData(WIDTH, HEIGHT);
    pixels = new Uint32Array(image.data.buffer);
    pixels.fill(0xff000000);
    context.putImageData(image, 0, 0);
    caret = document.getElementById("cursor");
    message = document.getElementById("message");
    reasonLine = document.getElementById("reason");
    input = document.getElementById("typing");
    savesList = document.getElementById("saves");
    storageNote = document.getElementById("storage");

    fitToWindow();
    window.addEventListener("resize", fitToWindow);
    document.addEventListener("keydown", onKeyDown);
    input.addEventListener("beforeinput", onBeforeInput);
    input.addEventListener("compositionupdate", onCompositionUpdate);
    input.addEventListener("compositionend", onCompositionEnd);
    input.addEventListener("paste", onPaste);
    document.getElementById("console").addEventListener("pointerdown", (event) => {
      startAudio();
      if (run && run.ended !== null) {
        event.preventDefault();
        startRun();
      }
      input.focus();
    });
    document.querySelectorAll("#buttons button").forEach((button) =>
      button.addEventListener("pointerdown", pressButton));
    document.getElementById("open").addEventListener("change", (event) => {
      openFiles([...event.target.files]);
      event.target.value = "";
    });
    document.addEventListener("dragover", (event) => event.preventDefault());
    document.addEventListener("drop", (event) => {
      event.preventDefault();
      if (event.dataTransfer && event.dataTransfer.files.length) openFiles([...event.dataTransfer.files]);
    });
    window.addEventListener("error", (event) => {
      if (run && run.ended === null) fail(event.message || event.error);
    });
    window.addEventListener("unhandledrejection", (event) => {
      if (run && run.ended === null) fail(event.reason && (event.reason.message || event.reason));
    });

    input.focus();
    wasm = compileGame();
    startRun();
  };
})();
