/*
 * Computes SHA-256 digests as lowercase hexadecimal text, either of a string in memory or of a
 * file's bytes. The file form reads from a descriptor in chunks and feeds an incremental digest
 * context, and the path form opens the file and passes it on. Any failure to set up the digest,
 * read or finish gives no value at all, never a partial hash.
 */
#include "files/content_hash.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <vector>

namespace files {

namespace {

std::string hexOf(const unsigned char* digest, unsigned int length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // Each byte becomes two digits, high half first: the byte 0x3c gives "3" then "c", so 32
    // digest bytes give 64 characters.
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

}  // namespace

std::string textHash(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return hexOf(digest.data(), length);
}

std::optional<std::string> contentHash(int fd, std::uintmax_t length) {
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                        EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  std::vector<unsigned char> buffer(1 << 20);
  // pread reads at an explicit offset, so hashing starts at byte 0 whatever the descriptor's
  // position is, and that position is left unmoved; each read asks for at most 1 MiB.
  for (off_t at = 0; static_cast<std::uintmax_t>(at) < length;) {
    const auto wanted =
        std::min<std::uintmax_t>(buffer.size(), length - static_cast<std::uintmax_t>(at));
    const ssize_t got = ::pread(fd, buffer.data(), static_cast<std::size_t>(wanted), at);
    // An interrupted read is retried at the same offset.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    // The end of the file before `length` ends the loop: with the default UINTMAX_MAX, the hash
    // covers the whole file.
    if (got == 0) break;
    EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(got));
    at += got;
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int digestLength = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &digestLength) != 1) return std::nullopt;
  return hexOf(digest.data(), digestLength);
}

std::optional<std::string> contentHash(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  auto hash = contentHash(fd);
  ::close(fd);
  return hash;
}

}  // namespace files
