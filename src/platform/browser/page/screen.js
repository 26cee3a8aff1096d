// The screen: the 80x25 cells drawn on a canvas in the standard text palette, only the cells that
// changed, with a blinking cursor over it, fitted to the window with the page's panel beside or
// below it (layout.js).

import { glyphBits, unicodeOf } from "./codepage.js";
import { largerSideways, layOut } from "./layout.js";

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
const SIDEWAYS_TIP = "Turn the phone sideways to see the whole screen larger.";

// The cells as drawn (glyph and colour, row by row) and the cursor.
const drawn = new Uint8Array(COLUMNS * ROWS * 2);
let cursor = [0, 0];
let canvas, context, image, pixels, caret, box, panel, tipLine;
let textView = false;
let ratioQuery = null;
let tipSaid = false;

// Takes the page's canvas and cursor element, blank, the box that holds them (the game area),
// the panel of the page's other parts and a line for the page's tip about the phone's turn.
export function openScreen(canvasElement, caretElement, boxElement, panelElement, tipElement) {
  canvas = canvasElement;
  caret = caretElement;
  box = boxElement;
  panel = panelElement;
  tipLine = tipElement;
  context = canvas.getContext("2d", { alpha: false });
  image = context.createImageData(WIDTH, HEIGHT);
  pixels = new Uint32Array(image.data.buffer);
  pixels.fill(0xff000000);
  context.putImageData(image, 0, 0);
  fitToWindow();
  window.addEventListener("resize", fitToWindow);
  // A phone's keyboard, where the browser keeps the page its size under it (interactive-widget
  // is not followed everywhere), makes the visual viewport smaller.
  if (window.visualViewport) window.visualViewport.addEventListener("resize", fitToWindow);
  // A touch screen taken up (a laptop folded into a tablet) may be turned.
  window.matchMedia("(pointer: coarse)").addEventListener("change", fitToWindow);
}

// What the screen shows, for scripts and tests: rows of text, colours, the cursor (1-based).
export function screenText() {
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
}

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

// Draws the cells (glyph and colour, row by row) that differ from what is drawn, and the cursor.
export function show(cells, row, column) {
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

export function stopBlink() {
  caret.classList.remove("blinking");
}

// The text view takes more of the panel, so the screen fits again.
export function fitForTextView(on) {
  textView = on;
  fitToWindow();
}

// The height of the window the player sees: less what a phone's keyboard covers, where the
// browser tells it only by the visual viewport (and not while the player zooms in).
function visibleHeight() {
  const visual = window.visualViewport;
  if (!visual || Math.abs(visual.scale - 1) > 0.01) return window.innerHeight;
  return Math.min(window.innerHeight, Math.floor(visual.height));
}

// Once, on a touch screen held upright that would show the screen larger turned: says so.
function tellOfTurning(width, height, ratio, rem) {
  if (!largerSideways(width, height, ratio, rem, textView)) {
    tipLine.textContent = "";
  } else if (!tipSaid && window.matchMedia("(pointer: coarse)").matches) {
    tipSaid = true;
    tipLine.textContent = SIDEWAYS_TIP;
  }
}

// Places the screen and the panel for the window as it is now; again at every resize, a
// rotation, a phone's keyboard shown or hidden, and a change of the device pixel ratio (a zoom,
// a move to another monitor).
function fitToWindow() {
  const ratio = window.devicePixelRatio || 1;
  const rem = parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
  const height = visibleHeight();
  const page = layOut(window.innerWidth, height, ratio, rem, textView);
  tellOfTurning(window.innerWidth, height, ratio, rem);
  for (const [element, place] of [[box, page.screen], [panel, page.panel]]) {
    element.style.left = place.left + "px";
    element.style.top = place.top + "px";
    element.style.width = place.width + "px";
    element.style.height = place.height + "px";
    element.style.right = element.style.bottom = "auto";
  }
  if (ratioQuery) ratioQuery.removeEventListener("change", fitToWindow);
  ratioQuery = window.matchMedia("(resolution: " + ratio + "dppx)");
  ratioQuery.addEventListener("change", fitToWindow);
}
