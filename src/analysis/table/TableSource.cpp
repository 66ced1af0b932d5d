#include "table/TableSource.h"

#include <poll.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

namespace quillon {

namespace {

constexpr std::size_t CopyBlockSize = std::size_t{1} << 20;

// How long a read waits for a pipe's bytes before it looks at the stop request again.
constexpr int StopPollMilliseconds = 50;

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

// A source that a limit or a stop ended.
TTableSource GaveUp(TSourceVerdict verdict, bool packed) {
  TTableSource source;
  source.Verdict = verdict;
  source.Packed = packed;
  return source;
}

// Unpacks every gzip member read through `packed` into the source's file.
TTableSource Unpack(gzFile packed, const TReadLimits& limits) {
  TTableSource source = TemporaryFile();
  if (!source.File) return source;
  source.Packed = true;
  TSourceCheck check(limits);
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
    if (!check.Pass(std::string_view(block.data(), static_cast<std::size_t>(read))))
      return GaveUp(check.Verdict, true);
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

// The open file's text from its current position on, unpacked: gzdopen
// takes over the descriptor it is given, so it gets a copy.
TTableSource UnpackOpenFile(const TTableSource& packedSource, const TReadLimits& limits) {
  const int descriptor = dup(fileno(packedSource.File.get()));
  if (descriptor < 0) return Failed(SystemErrorText(errno));
  const std::unique_ptr<gzFile_s, TGzCloser> packed(gzdopen(descriptor, "rb"));
  if (!packed) {
    ::close(descriptor);
    return Failed("cannot unpack the gzip data");
  }
  gzbuffer(packed.get(), 1u << 17);
  return Unpack(packed.get(), limits);
}

// Up to size bytes of stream, 0 at its end or on a failure (error set) or a
// stop (stopped set). Waits for a pipe's bytes in short steps, so that a stop
// is seen although the writer sends nothing and never closes.
std::size_t ReadSome(std::FILE* stream, char* data, std::size_t size, const std::atomic<bool>* stop,
                     int& error, bool& stopped) {
  const int descriptor = fileno(stream);
  if (descriptor < 0) {
    errno = 0;
    const std::size_t read = std::fread(data, 1, size, stream);
    if (read == 0 && std::ferror(stream)) error = errno != 0 ? errno : EIO;
    return read;
  }
  for (;;) {
    if (stop != nullptr && stop->load()) {
      stopped = true;
      return 0;
    }
    pollfd ready{descriptor, POLLIN, 0};
    const int polled = ::poll(&ready, 1, StopPollMilliseconds);
    if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
    const ssize_t read = ::read(descriptor, data, size);
    if (read >= 0) return static_cast<std::size_t>(read);
    if (errno == EINTR || errno == EAGAIN) continue;
    error = errno;
    return 0;
  }
}

}  // namespace

bool TSourceCheck::Pass(std::string_view block) {
  if (Limits.Stop != nullptr && Limits.Stop->load()) {
    Verdict = TSourceVerdict::Stopped;
    return false;
  }
  Bytes += block.size();
  if (Limits.Progress != nullptr) Limits.Progress->fetch_add(block.size(), std::memory_order_relaxed);
  if (Bytes > Limits.MaxBytes) {
    Verdict = TSourceVerdict::TooLarge;
    return false;
  }
  const char* begin = block.data();
  const char* const end = begin + block.size();
  for (;;) {
    const auto* feed =
        static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
    LineBytes += static_cast<std::uint64_t>((feed != nullptr ? feed : end) - begin);
    if (CheckLines && LineBytes > Limits.MaxLineBytes) {
      Verdict = TSourceVerdict::LongLine;
      return false;
    }
    if (feed == nullptr) return true;
    if (LineFeeds > 0) Longest = std::max(Longest, LineBytes);
    ++LineFeeds;
    LineBytes = 0;
    begin = feed + 1;
  }
}

bool StartsLikeGzip(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
         static_cast<unsigned char>(bytes[1]) == 0x8b;
}

TTableSource OpenTableSource(const std::string& fileName, const TReadLimits& limits) {
  TTableSource source;
  // Never by name again after this: what the name points to may change.
  TRegularFile opened = OpenRegularFile(fileName);
  source.File = std::move(opened.File);
  if (!source.File) {
    source.Reason = opened.Problem;
    return source;
  }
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
  if (std::fseek(source.File.get(), 0, SEEK_SET) != 0)
    return Failed(SystemErrorText(errno != 0 ? errno : EIO));
  return UnpackOpenFile(source, limits);
}

TTableSource TableSourceFromText(std::string_view text, const TReadLimits& limits) {
  TTableSource source = TemporaryFile();
  if (!source.File) return source;
  if (!WriteAll(source.File.get(), text.data(), text.size(), source.Reason) || !Rewind(source)) {
    source.File.reset();
    return source;
  }
  if (!StartsLikeGzip(text)) return source;
  return UnpackOpenFile(source, limits);
}

TTableSource TableSourceFromStream(std::FILE* stream, const TReadLimits& limits) {
  TTableSource source = TemporaryFile();
  if (!source.File) return source;
  std::vector<char> block(CopyBlockSize);
  // The first bytes say whether lines can be judged as they pass: gzip data
  // has none of its own.
  std::string start;
  std::optional<TSourceCheck> check;
  int error = 0;
  bool stopped = false;
  for (;;) {
    const std::size_t read = ReadSome(stream, block.data(), block.size(), limits.Stop, error, stopped);
    if (stopped) return GaveUp(TSourceVerdict::Stopped, false);
    if (error != 0) return Failed(SystemErrorText(error));
    const std::string_view bytes(block.data(), read);
    if (!check) {
      start.append(bytes.substr(0, 2 - std::min<std::size_t>(start.size(), 2)));
      if (start.size() >= 2 || read == 0) check.emplace(limits, !StartsLikeGzip(start));
    }
    if (read == 0) break;
    if (check && !check->Pass(bytes)) return GaveUp(check->Verdict, StartsLikeGzip(start));
    if (!check && limits.Stop != nullptr && limits.Stop->load())
      return GaveUp(TSourceVerdict::Stopped, false);
    if (!WriteAll(source.File.get(), block.data(), read, source.Reason)) {
      source.File.reset();
      return source;
    }
  }
  if (!Rewind(source) || !StartsLikeGzip(start)) return source;
  return UnpackOpenFile(source, limits);
}

}  // namespace quillon
