// Where the screen and the rest of the page go in the window: the whole 80x25 screen in view,
// the page's other parts (the panel: heading, key row, text view, saved games) beside it or
// below it and never over it, and nothing that scrolls but the panel itself. Pure arithmetic,
// tested alone; screen.js applies it at every resize.
//
// The screen's pixels are the largest whole number of device pixels that fits, where that is at
// least 2, so every pixel is crisp; where not even 2 fit (a phone held upright), the screen is
// as large as fits, drawn with nearest-neighbour sampling.

export const SCREEN_WIDTH = 640;
export const SCREEN_HEIGHT = 400;
// Room around the screen for the focus outline of the game area, in CSS pixels.
export const GAP = 4;
// The least room the panel gets, in rem (the browser's font size): beside the screen a column,
// below it a strip; more when the text view is on, since the game's text is read there; never
// more than half the window, so a small window still shows a screen that can be read.
const PANEL = { beside: 18, below: 7, besideWithText: 26, belowWithText: 16 };
const MOST_FOR_PANEL = 0.5;

const snap = (length, ratio) => Math.floor(length * ratio + 1e-6) / ratio;

// The least step of position that is a whole number of device pixels and that the browser
// keeps exactly (layout works in 64ths of a CSS pixel), so the screen's pixels start where a
// device pixel does: 1 at ratio 1 and 3, 1/2 at ratio 2.
function placeStep(ratio) {
  for (let sixtyFourths = 1; sixtyFourths <= 64 * 16; ++sixtyFourths) {
    const devicePixels = sixtyFourths / 64 * ratio;
    if (Math.abs(devicePixels - Math.round(devicePixels)) < 1e-6) return sixtyFourths / 64;
  }
  return 1;
}

const place = (offset, ratio) => Math.round(offset / placeStep(ratio)) * placeStep(ratio);
// The panel's edge, on such a step, clear of the screen and its outline.
const edge = (offset, ratio) => Math.ceil(offset / placeStep(ratio) - 1e-6) * placeStep(ratio);

// The screen's size in the room given (CSS pixels), and the whole multiple drawn (0: not whole).
export function fitScreen(roomWidth, roomHeight, ratio) {
  const width = Math.max(0, roomWidth - 2 * GAP);
  const height = Math.max(0, roomHeight - 2 * GAP);
  const whole = Math.floor(Math.min(width * ratio / SCREEN_WIDTH, height * ratio / SCREEN_HEIGHT) + 1e-6);
  if (whole >= 2) {
    return { width: SCREEN_WIDTH * whole / ratio, height: SCREEN_HEIGHT * whole / ratio, whole };
  }
  const scale = Math.min(width / SCREEN_WIDTH, height / SCREEN_HEIGHT);
  const fitted = snap(SCREEN_WIDTH * scale, ratio);
  return { width: fitted, height: snap(fitted * SCREEN_HEIGHT / SCREEN_WIDTH, ratio), whole: 0 };
}

// The page in a window of width x height CSS pixels at `ratio` device pixels each, with the
// browser's font size `rem`: {beside, screen: {left, top, width, height, whole}, panel: {...}}.
export function layOut(width, height, ratio, rem, textView) {
  const panelWidth = Math.min(rem * (textView ? PANEL.besideWithText : PANEL.beside), width * MOST_FOR_PANEL);
  const panelHeight = Math.min(rem * (textView ? PANEL.belowWithText : PANEL.below), height * MOST_FOR_PANEL);
  const besideRoom = width - panelWidth;
  const belowRoom = height - panelHeight;
  const beside = fitScreen(besideRoom, height, ratio);
  const below = fitScreen(width, belowRoom, ratio);
  const besideLeft = width - (beside.width + 2 * GAP);
  const belowLeft = height - (below.height + 2 * GAP);
  // The larger screen; of two the same, the one that leaves the panel more room.
  const useBeside = Math.abs(beside.width - below.width) < 0.5
    ? besideLeft * height >= belowLeft * width
    : beside.width > below.width;
  if (useBeside) {
    const top = place(GAP + (height - 2 * GAP - beside.height) / 2, ratio);
    const panelLeft = edge(beside.width + 2 * GAP, ratio);
    return {
      beside: true,
      screen: { left: GAP, top, ...beside },
      panel: { left: panelLeft, top: 0, width: width - panelLeft, height },
    };
  }
  const left = place(GAP + (width - 2 * GAP - below.width) / 2, ratio);
  const panelTop = edge(below.height + 2 * GAP, ratio);
  return {
    beside: false,
    screen: { left, top: GAP, ...below },
    panel: { left: 0, top: panelTop, width, height: height - panelTop },
  };
}

// Whether a window held upright would show the screen larger turned sideways, where upright
// its pixels are not even whole (a phone, which fits the 80 columns to its narrow side).
export function largerSideways(width, height, ratio, rem, textView) {
  if (height <= width) return false;
  const upright = layOut(width, height, ratio, rem, textView).screen;
  const sideways = layOut(height, width, ratio, rem, textView).screen;
  return upright.whole === 0 && sideways.width >= 1.05 * upright.width;
}
