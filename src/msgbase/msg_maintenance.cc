#include "msgbase/msg_maintenance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/header.h"
#include "msgbase/area_files.h"
#include "msgbase/msgfile.h"
#include "platform/platform.h"

namespace kavel {

int deleteMessageFile(AreaPos area, uint16_t number) {
  const std::string& dir = areaDirectory(area);
  if (dir.empty() || number == 0) return kDosPathNotFound;
  const AreaFiles& files = areaFiles(area);
  if (auto odd = files.oddNames.find(number); odd != files.oddNames.end()) {
    return removeFile(dir + odd->second);
  }
  if (::unlink((dir + canonicalMessageName(number, files.upperExt)).c_str()) == 0) return 0;
  if (errno != ENOENT) return dosErrorFromErrno(errno);
  return removeFile(dir + canonicalMessageName(number, !files.upperExt));
}

int writeMessageHeader(AreaPos area, uint16_t number, const StoredMsgHeader& header) {
  std::string name = messageFileName(area, number);
  if (name.empty()) return kDosPathNotFound;
  int err = 0;
  int fd = openRegularFile(name, O_WRONLY, &err);
  if (fd < 0) return err;
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(kStoredHeaderSize)) {
    ::close(fd);
    return kDosDiskReadError;
  }
  ssize_t n;
  do {
    n = ::pwrite(fd, header.bytes.data(), kStoredHeaderSize, 0);
  } while (n < 0 && errno == EINTR);
  int e = n < 0 ? errno : (n != static_cast<ssize_t>(kStoredHeaderSize) ? ENOSPC : 0);
  if (::close(fd) != 0 && e == 0) e = errno;
  if (e == 0) return 0;
  return e == EIO ? kDosDiskWriteError : dosErrorFromErrno(e);
}

}  // namespace kavel
