#include "shell/core/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>

namespace shell {
namespace {

Error errno_error(std::string_view what, const std::filesystem::path& path) {
  return make_error(std::string(what) + " " + path.string() + ": " + std::strerror(errno));
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { close(); }

  int get() const { return fd_; }
  // Closing reports the error of a delayed write, so the caller checks it before renaming.
  bool close() {
    if (fd_ < 0) return true;
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;
  }

 private:
  int fd_;
};

// Removes the temporary file unless the rename consumed it.
class TemporaryName {
 public:
  explicit TemporaryName(std::filesystem::path path) : path_(std::move(path)) {}
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  ~TemporaryName() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  const std::filesystem::path& path() const { return path_; }
  void release() { path_.clear(); }

 private:
  std::filesystem::path path_;
};

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// mkstemp would create the file 0600; opening it ourselves with O_EXCL lets the umask decide, as
// it would for a file written in place.
Result<int> create_unique(const std::filesystem::path& target, std::filesystem::path& chosen) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", random());
    std::string name = ".";
    name += target.filename().string();
    name += ".tmp-";
    name += suffix;
    std::filesystem::path candidate = target.parent_path() / name;
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      chosen = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) return errno_error("cannot create", candidate);
  }
  return make_error("cannot create a temporary file next to " + target.string());
}

}  // namespace

Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::path temp_path;
  auto created = create_unique(path, temp_path);
  if (!created) return created.error();
  FileDescriptor fd(created.value());
  TemporaryName temp(temp_path);

  if (!write_all(fd.get(), content)) return errno_error("cannot write", temp.path());
  if (::fsync(fd.get()) != 0) return errno_error("cannot flush", temp.path());
  if (!fd.close()) return errno_error("cannot close", temp.path());
  if (::rename(temp.path().c_str(), path.c_str()) != 0) return errno_error("cannot replace", path);
  temp.release();

  // Make the rename itself durable; the file is already complete, so a failure here is not one.
  std::filesystem::path dir = path.parent_path().empty() ? "." : path.parent_path();
  if (int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return {};
}

}  // namespace shell
