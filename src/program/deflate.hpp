#pragma once
// Raw deflate (RFC 1951, no zlib or gzip wrapper), as the browser's CompressionStream and
// DecompressionStream("deflate-raw") read and write it: through zlib, linked into the native
// programs (the page has the browser's own).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The bytes compressed as tightly as deflate can.
std::string RawDeflate(std::string_view bytes);

// Deflated bytes back to what they were: nothing, with `problem` set, where they are no
// deflate stream, are cut short, go on after its end, or would come to more than `limit` bytes.
std::optional<std::string> RawInflate(std::string_view deflated, std::size_t limit,
                                      std::string& problem);
