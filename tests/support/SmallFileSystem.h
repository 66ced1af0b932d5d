#pragma once
// A small memory file system mounted for one test, where the test may mount
// one (as root); it is unmounted again when the object goes. Tests skip
// when Mounted() is false.
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace quillon::test {

class TSmallFileSystem {
 public:
  TSmallFileSystem(const std::string& mountPoint, const std::string& size) : Point(mountPoint) {
    std::filesystem::create_directories(Point);
    Mounted_ = ::geteuid() == 0 && ::mount("tmpfs", Point.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  ~TSmallFileSystem() {
    if (Mounted_) ::umount(Point.c_str());
  }
  TSmallFileSystem(const TSmallFileSystem&) = delete;
  TSmallFileSystem& operator=(const TSmallFileSystem&) = delete;

  bool Mounted() const { return Mounted_; }
  // Nothing can be written to it from now on; false when that failed.
  bool MakeReadOnly() const {
    return ::mount(nullptr, Point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::string Point;
  bool Mounted_ = false;
};

}  // namespace quillon::test
