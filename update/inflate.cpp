/*
 * Unpacks a gzip file in buffer-sized steps, writing and hashing the output in the same pass. The
 * loop refills the input when it is used up, inflates into a fixed buffer, and passes what came
 * out to the new file and to the digest. Errors inside the loop are gathered in one string, so
 * that zlib is released and the file closed on a common way out.
 */
#include "update/inflate.hpp"

#include <zlib.h>

#include <fstream>
#include <vector>

#include "update/digest.hpp"
#include "update/files.hpp"
#include "update/http_agent.hpp"

namespace kavra::update {

namespace fs = std::filesystem;

std::expected<ByteCount, std::string> inflate_file(const fs::path& source, const fs::path& target,
                                                   std::uint64_t limit) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return std::unexpected("reopen: " + errno_text(errno));
  std::expected<NewFile, std::string> out = NewFile::create(target, 0644);
  if (!out) return std::unexpected("could not inflate: " + out.error());

  z_stream z{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
  // format.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::unexpected(std::string("could not inflate: zlib"));
  std::vector<std::uint8_t> input(k_transfer_buffer);
  std::vector<std::uint8_t> output(k_transfer_buffer);
  Sha256 sha;
  ByteCount count;
  bool finished = false;
  std::string failure;
  // The limit is tested before each step, so the last one may go past it: with limit 100, a first
  // step may yield 262144 bytes and then the loop ends. That is not reported as an error; the
  // caller must compare bytes with its expected size.
  while (!finished && failure.empty() && count.bytes <= limit) {
    // Input may remain from the last step if the output buffer filled first, and must be used
    // before more is read.
    if (z.avail_in == 0) {
      in.read(reinterpret_cast<char*>(input.data()), static_cast<std::streamsize>(input.size()));
      if (in.bad()) {
        failure = "could not inflate: read error";
        break;
      }
      z.next_in = input.data();
      z.avail_in = static_cast<uInt>(in.gcount());
      // The file ended before the gzip stream did, so it was cut short.
      if (z.avail_in == 0) {
        failure = "could not inflate: unexpected end of file";
        break;
      }
    }
    z.next_out = output.data();
    z.avail_out = static_cast<uInt>(output.size());
    const int rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      finished = true;
    } else if (rc != Z_OK) {
      failure = std::string("could not inflate: ") + (z.msg != nullptr ? z.msg : "corrupt data");
      break;
    }
    // avail_out is the room left, so the difference is what this step produced. It can be empty,
    // for instance after header bytes alone, and write accepts that.
    const std::span<const std::uint8_t> produced(output.data(), output.size() - z.avail_out);
    if (std::expected<void, std::string> w = out->write(produced); !w) {
      failure = "could not inflate: " + w.error();
      break;
    }
    sha.update(produced);
    count.bytes += produced.size();
  }
  inflateEnd(&z);
  std::expected<void, std::string> closed = out->close();
  // The first failure takes precedence over an error from closing.
  if (!failure.empty()) return std::unexpected(failure);
  if (!closed) return std::unexpected("could not inflate: " + closed.error());
  count.digest = sha.finish();
  return count;
}

}  // namespace kavra::update
