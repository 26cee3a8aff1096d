#include "program/deflate.hpp"

#include <zlib.h>

#include <array>

namespace {

// Raw deflate: negative window bits leave out zlib's header and checksum.
constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 9;
constexpr std::size_t kPiece = std::size_t{64} << 10;

}  // namespace

std::string RawDeflate(std::string_view bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kRawWindowBits, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return {};
  }
  std::string deflated(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  // zlib reads its input through a pointer to non-const bytes, which it never writes.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(deflated.data());
  stream.avail_out = static_cast<uInt>(deflated.size());
  const int result = deflate(&stream, Z_FINISH);
  deflated.resize(result == Z_STREAM_END ? stream.total_out : 0);
  deflateEnd(&stream);
  return deflated;
}

std::optional<std::string> RawInflate(std::string_view deflated, std::size_t limit,
                                      std::string& problem) {
  z_stream stream{};
  if (inflateInit2(&stream, kRawWindowBits) != Z_OK) {
    problem = "there was no memory to inflate it";
    return std::nullopt;
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  stream.avail_in = static_cast<uInt>(deflated.size());
  std::string bytes;
  std::array<char, kPiece> piece{};
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(piece.data());
    stream.avail_out = static_cast<uInt>(piece.size());
    result = inflate(&stream, Z_NO_FLUSH);
    const std::size_t made = piece.size() - stream.avail_out;
    if (made > limit - bytes.size()) {
      inflateEnd(&stream);
      problem = "it inflates to more than " + std::to_string(limit) + " bytes";
      return std::nullopt;
    }
    bytes.append(piece.data(), made);
  }
  const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  if (!whole) {
    problem = result == Z_STREAM_END  ? "bytes follow the end of its deflate stream"
              : result == Z_BUF_ERROR ? "its deflate stream is cut short"
                                      : "it is no deflate stream";
    return std::nullopt;
  }
  return bytes;
}
