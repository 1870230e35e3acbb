/*
 * Measures status exchanges against two simulated printers: one watched by a page server whose
 * event stream a local reader drains, and one without a page. PageReader connects to the page's
 * loopback port and requests /events with the page's token. It then counts "event: frame" markers
 * on its own thread until Close shuts the socket. MeasurePage starts the page and both printers,
 * opens the reader, and alternates the two measurements round by round. After stopping, it takes
 * the frame, read and dropped counts so they can be compared.
 */
#include "page_bench.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "sim_printer.h"
#include "web/page_server.h"

namespace bench {

namespace {

// An open page that reads its event stream as fast as it comes and counts the frames in it.
class PageReader {
 public:
  bool Open(int port, const std::string& token) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
    const std::string get = "GET /events?token=" + token +
                            " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    if (write(fd_, get.data(), get.size()) != static_cast<ssize_t>(get.size())) return false;
    thread_ = std::thread([this] { Read(); });
    return true;
  }
  uint64_t Close() {
    // shutdown wakes the reader thread from its blocked read so join can return; the fd closes
    // only after join, so the thread never reads a closed descriptor.
    if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return frames_;
  }

 private:
  void Read() {
    static const std::string kFrame = "event: frame\n";
    std::string tail;
    char buffer[65536];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      std::string text = tail + std::string(buffer, static_cast<size_t>(n));
      for (size_t at = text.find(kFrame); at != std::string::npos;
           at = text.find(kFrame, at + kFrame.size())) {
        ++frames_;
      }
      // The last 12 bytes, one short of the 13-byte marker, carry into the next read. A marker
      // split across two reads is then found once, and a whole marker never counts twice.
      tail = text.substr(text.size() - std::min(text.size(), kFrame.size() - 1));
    }
  }

  int fd_ = -1;
  std::thread thread_;
  // Atomic because the reader thread increments it while Close reads it from the caller's thread.
  std::atomic<uint64_t> frames_{0};
};

}  // namespace

PageFigures MeasurePage(int rounds, const std::function<double(const std::string&)>& measure) {
  PageFigures f;
  ecfsim::SimPrinter watched, alone;
  ecfsim::web::PageServer page(&watched, nullptr);
  ecfsim::web::WebOptions options;
  options.port = 0;
  PageReader reader;
  if (!page.Start(options, &f.error) || !watched.Start(&f.error) || !alone.Start(&f.error)) {
    return f;
  }
  const std::string address = page.Address();
  // The token is everything after "token=" in the page's address; the port is read back from the
  // page after Start.
  if (!reader.Open(page.port(), address.substr(address.find("token=") + 6))) {
    f.error = "the page's events could not be opened";
    return f;
  }
  for (int round = 0; round < rounds; ++round) {
    // Each goes first every other round, so that neither has the machine's quieter moments.
    double with_page = 0, without = 0;
    // Even rounds measure the watched printer first, and odd rounds the lone one.
    if (round % 2 == 0) {
      with_page = measure(watched.device_path());
      without = measure(alone.device_path());
    } else {
      without = measure(alone.device_path());
      with_page = measure(watched.device_path());
    }
    std::fprintf(stderr, "  round %d: page open %.1f us, no page %.1f us\n", round + 1, with_page,
                 without);
    f.with_page.push_back(with_page);
    f.without.push_back(without);
    // A NaN from a failed measure carries into this round's ratio.
    f.ratio.push_back(with_page / without);
  }
  // The last frames' events leave within a batch of the page's.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  watched.Stop();
  page.Stop();
  f.frames = watched.FrameCount();
  f.events_read = reader.Close();
  f.events_dropped = page.events_dropped();
  return f;
}

}  // namespace bench
