#include "table/TableSource.h"

#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace quillon {

namespace {

constexpr std::size_t CopyBlockSize = std::size_t{1} << 20;

TTableSource Failed(std::string reason) {
  TTableSource source;
  source.Reason = std::move(reason);
  return source;
}

TTableSource TemporaryFile() {
  errno = 0;
  TTableSource source;
  source.File.reset(std::tmpfile());
  if (!source.File) source.Reason = "no temporary file: " + SystemErrorText(errno != 0 ? errno : EIO);
  return source;
}

bool Rewind(TTableSource& source) {
  errno = 0;
  if (std::fflush(source.File.get()) == 0 && std::fseek(source.File.get(), 0, SEEK_SET) == 0) return true;
  source.Reason = SystemErrorText(errno != 0 ? errno : EIO);
  source.File.reset();
  return false;
}

bool WriteAll(std::FILE* file, const char* bytes, std::size_t size, std::string& reason) {
  errno = 0;
  if (std::fwrite(bytes, 1, size, file) == size) return true;
  reason = "cannot write the temporary file: " + SystemErrorText(errno != 0 ? errno : EIO);
  return false;
}

// Unpacks every gzip member read through `packed` into the source's file.
TTableSource Unpack(gzFile packed, std::uint64_t maxBytes) {
  TTableSource source = TemporaryFile();
  if (!source.File) return source;
  std::vector<char> block(CopyBlockSize);
  for (;;) {
    const int read = gzread(packed, block.data(), static_cast<unsigned>(block.size()));
    if (read < 0) {
      int code = 0;
      const char* message = gzerror(packed, &code);
      return Failed(std::string("the gzip data is damaged: ") +
                    (message != nullptr ? message : "unknown error"));
    }
    if (read == 0) break;
    source.Bytes += static_cast<std::uint64_t>(read);
    if (source.Bytes > maxBytes) {
      source.File.reset();
      source.TooLarge = true;
      return source;
    }
    if (!WriteAll(source.File.get(), block.data(), static_cast<std::size_t>(read), source.Reason)) {
      source.File.reset();
      return source;
    }
  }
  // A stream cut short reads as its end; zlib tells it apart only here.
  int code = 0;
  const char* message = gzerror(packed, &code);
  if (code != Z_OK)
    return Failed(std::string("the gzip data is incomplete or damaged: ") +
                  (message != nullptr ? message : "unknown error"));
  Rewind(source);
  return source;
}

struct TGzCloser {
  void operator()(gzFile file) const { gzclose(file); }
};

}  // namespace

bool StartsLikeGzip(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
         static_cast<unsigned char>(bytes[1]) == 0x8b;
}

TTableSource OpenTableSource(const std::string& fileName, std::uint64_t maxBytes) {
  TTableSource source;
  source.File = OpenFile(fileName, "rb", source.Reason);
  if (!source.File) return source;
  char magic[2] = {};
  errno = 0;
  const std::size_t read = std::fread(magic, 1, sizeof magic, source.File.get());
  if (read < sizeof magic && std::ferror(source.File.get()))
    return Failed(SystemErrorText(errno != 0 ? errno : EIO));
  if (!StartsLikeGzip(std::string_view(magic, read))) {
    if (std::fseek(source.File.get(), 0, SEEK_SET) != 0)
      return Failed(SystemErrorText(errno != 0 ? errno : EIO));
    return source;
  }
  const std::unique_ptr<gzFile_s, TGzCloser> packed(gzopen(fileName.c_str(), "rb"));
  if (!packed) return Failed(SystemErrorText(errno != 0 ? errno : EIO));
  gzbuffer(packed.get(), 1u << 17);
  return Unpack(packed.get(), maxBytes);
}

TTableSource TableSourceFromText(std::string_view text, std::uint64_t maxBytes) {
  TTableSource source = TemporaryFile();
  if (!source.File) return source;
  if (!WriteAll(source.File.get(), text.data(), text.size(), source.Reason) || !Rewind(source)) {
    source.File.reset();
    return source;
  }
  if (!StartsLikeGzip(text)) return source;
  // gzdopen takes over the descriptor it is given: hand it a copy.
  const int descriptor = dup(fileno(source.File.get()));
  if (descriptor < 0) return Failed(SystemErrorText(errno));
  const std::unique_ptr<gzFile_s, TGzCloser> packed(gzdopen(descriptor, "rb"));
  if (!packed) return Failed("cannot unpack the gzip data");
  return Unpack(packed.get(), maxBytes);
}

}  // namespace quillon
