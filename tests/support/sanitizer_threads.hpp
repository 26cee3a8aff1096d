#pragma once
// ThreadSanitizer runs a thread of its own beside the program's from the first thread started
// on; it blocks every signal, the crash signals too. Tests that look at every thread of the
// process leave that many aside.

#if defined(__SANITIZE_THREAD__)
inline constexpr int SanitizerThreads = 1;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr int SanitizerThreads = 1;
#else
inline constexpr int SanitizerThreads = 0;
#endif
#else
inline constexpr int SanitizerThreads = 0;
#endif
