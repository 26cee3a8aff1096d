#pragma once
// Descriptors 0, 1 and 2 as the game finds them. A program started with one of them closed
// would hand that number to the first file it opens (its wake-up pipe, a saved game), and then
// read its keys from, or write its screen into, the wrong file.

namespace standard_descriptors {

// Opens each of standard input, output and error that is closed on /dev/null: closed input
// then reads as an input that has ended, closed output takes every byte. Call first in main,
// before anything else is opened.
void OpenClosedOnes();

}  // namespace standard_descriptors
