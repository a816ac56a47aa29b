/*
 * Loads a secret key from a hex text file, making that file first when the path does not exist. A
 * new key goes to a temporary file that is synced, closed and linked to its final name, and is
 * returned at once. A call that finds the file there, or loses the race to create it, goes on to
 * the reading half, which checks type, mode and length.
 */
#include "server/SecretFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestrune::server {
namespace {

constexpr std::size_t keyBytes = 32;

}  // namespace

engine::Result<Bytes> loadOrCreateSecret(const std::string& path, bool* created) {
  if (created) *created = false;
  // A new key is written whole under a temporary name and then linked into place, so a second
  // server starting at the same moment reads either no file or the complete one, never half.
  if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT) {
    auto suffix = randomBytes(8);
    if (!suffix) {
      return engine::fail("cannot create secret file " + path + ": no random bytes");
    }
    std::string temporary = path + ".new." + toHex(*suffix);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      return engine::fail("cannot create secret file " + path + ": " + std::strerror(errno));
    }
    auto key = randomBytes(keyBytes);
    std::string text = key ? toHex(*key) + "\n" : std::string();
    bool ok = key && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              ::fsync(fd) == 0;
    // close() stands left of && so the descriptor is closed even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
      ::unlink(temporary.c_str());
      return engine::fail("cannot write secret file " + path + ": " + std::strerror(errno));
    }
    // link() fails with EEXIST when the name is taken, whereas rename() would replace the other
    // server's key. errno is saved because unlink() may change it.
    int linked = ::link(temporary.c_str(), path.c_str());
    int linkError = errno;
    ::unlink(temporary.c_str());
    if (linked == 0) {
      if (created) *created = true;
      return *key;
    }
    if (linkError != EEXIST) {
      return engine::fail("cannot create secret file " + path + ": " + std::strerror(linkError));
    }
    // Another server created it first: use that one.
  }
  int fd = -1;
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    return engine::fail("cannot open secret file " + path + ": " + std::strerror(errno));
  }
  struct stat info {};
  // Checked on the open descriptor, so the answer holds for the very file read below. Mode 0640
  // leaves 040 and is refused.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 077) != 0) {
    ::close(fd);
    return engine::fail("secret file " + path + " must be a regular file readable by its owner only (mode 0600)");
  }
  char buffer[256];
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  std::string text(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  auto key = fromHex(text);
  // 32 bytes take 64 hex digits; an empty file or a failed read ends here too.
  if (!key || key->size() < keyBytes) {
    return engine::fail("secret file " + path + " must hold at least 32 bytes as lower-case hex");
  }
  return *key;
}

}  // namespace kestrune::server
