#include "tests/support/update_fixtures.hpp"

#include <openssl/sha.h>
#include <zlib.h>

#include <stdexcept>

#include "tests/support/test_release_key.hpp"

namespace kavra::test {

std::string gzip_bytes(std::string_view data) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("gzip_bytes: deflateInit2");
  }
  std::string out(deflateBound(&z, data.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("gzip_bytes: deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string sha256_hex(std::string_view data) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  return hex_text(digest, sizeof digest);
}

std::string patch_value(const PatchFile& file) {
  const std::string gz = gzip_bytes(file.contents);
  const std::string url = file.url.empty() ? file.path + ".gz" : file.url;
  return file.path + "|" + std::to_string(file.contents.size()) + "|" + sha256_hex(file.contents) + "|" + url + "|" +
         std::to_string(gz.size()) + "|" + sha256_hex(gz);
}

std::string manifest_text(std::string_view version, std::string_view installer_name, std::string_view installer,
                          const std::vector<PatchFile>& patches) {
  std::string text = "# release manifest\n";
  text += "version = " + std::string(version) + "\n";
  text += "file = " + std::string(installer_name) + "\n";
  text += "size = " + std::to_string(installer.size()) + "\n";
  text += "sha256 = " + sha256_hex(installer) + "\n";
  for (const PatchFile& file : patches) text += "patch = " + patch_value(file) + "\n";
  return text;
}

}  // namespace kavra::test
