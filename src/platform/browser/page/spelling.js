// The verification code spelled out, a character at a time with its case and the names of its
// symbols: a screen reader at its usual settings says no case and skips ^ ' _ and others, and a
// code typed wrong ends the campaign. Pure, so its table is tested alone.

const SYMBOLS = {
  " ": "space", "!": "exclamation mark", "\"": "quotation mark", "#": "number sign", "$": "dollar sign",
  "%": "percent sign", "&": "ampersand", "'": "apostrophe", "(": "left parenthesis",
  ")": "right parenthesis", "*": "asterisk", "+": "plus sign", ",": "comma", "-": "hyphen",
  ".": "full stop", "/": "slash", ":": "colon", ";": "semicolon", "<": "less-than sign",
  "=": "equals sign", ">": "greater-than sign", "?": "question mark", "@": "at sign",
  "[": "left square bracket", "\\": "backslash", "]": "right square bracket", "^": "caret",
  "_": "underscore", "`": "grave accent", "{": "left curly bracket", "|": "vertical bar",
  "}": "right curly bracket", "~": "tilde",
};

const LABEL = "Your verification code is ";
const AFTER_NEW_CODE = "  Press any key to continue...";

// The code a line of the game's text shows, or null: the status's line, or a new campaign's
// with its request for a key after it.
export function codeInLine(line) {
  if (!line.startsWith(LABEL)) return null;
  const code = line.slice(LABEL.length);
  return code.endsWith(AFTER_NEW_CODE) ? code.slice(0, -AFTER_NEW_CODE.length) : code;
}

function spellCharacter(character) {
  if (SYMBOLS[character]) return SYMBOLS[character];
  if (character !== character.toLowerCase()) return "capital " + character;
  if (character !== character.toUpperCase()) return "small " + character;
  return character;
}

export function spell(code) {
  return [...code].map(spellCharacter).join(", ");
}
