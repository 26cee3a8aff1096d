// A game shared: its link, made from its recording (links.js) for this page's address, copied
// with the clipboard API where the browser lets the page, and shown as text for copying by hand.

import { LINK_LIMIT, makeLink, pageAddress } from "./links.js";

let field, row, line;

// Takes the page's field for the link, the part of the page that holds it, and the line that
// says what became of it.
export function openSharing(parts) {
  field = parts.link;
  row = parts.row;
  line = parts.line;
  field.addEventListener("focus", () => field.select());
}

// Shows the link to the recording, and copies it where `copy` (a player asked, so the browser
// may let the page write to the clipboard). Resolves with the link, or null when the recording
// is too large for one.
export async function offerLink(bytes, copy) {
  const link = await makeLink(pageAddress(location.href), bytes);
  if (link.length > LINK_LIMIT) {
    row.hidden = true;
    line.textContent = "This game's link would be " + link.length + " characters long, and a link holds at most " +
      LINK_LIMIT + " (256 KiB): share its recording as a file instead.";
    return null;
  }
  field.value = link;
  row.hidden = false;
  if (!copy) {
    line.textContent = "The link to this game is below, to copy and share.";
    return link;
  }
  try {
    await navigator.clipboard.writeText(link);
    line.textContent = "The link to this game is copied: paste it to share the game. It is below too.";
  } catch (error) {
    line.textContent = "The link to this game is below: copy it from there (the browser did not let the page copy it).";
  }
  return link;
}
