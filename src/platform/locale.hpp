#pragma once
// The user's locale, as the native devices need it: whether text goes out as UTF-8.

// Sets the program's character set from the environment's locale and says whether it is UTF-8.
bool UseUtf8Locale();
