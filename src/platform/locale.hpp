#pragma once
// The user's locale, as the native devices need it: whether text goes out as UTF-8.

// Sets the program's locale from the environment and says whether its characters are UTF-8.
bool UseUtf8Locale();
