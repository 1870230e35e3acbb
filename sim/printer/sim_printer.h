// A simulated fiscal printer on a pseudo-terminal or a TCP port, for the driver's tests.
//
// Start() opens the line and a worker thread that reads command frames, records them, and answers
// as the printer does. Every setter may be called at any time from any thread; it applies to the
// frames that arrive after it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fiscal/fiscal_printer.h"
#include "line/make_line.h"
#include "os/append_file.h"
#include "os/worker_thread.h"
#include "printer/faults.h"
#include "printer/frame_observer.h"
#include "printer/replies.h"

namespace ecfsim {

class SimPrinter {
 public:
  static constexpr int kAlways = Faults::kAlways;  // SetSilent: every frame of the code from now on
  static constexpr const char* kAnyCode = Faults::kAnyCode;  // SetSilent, SetLostReply: any code

  SimPrinter() = default;
  ~SimPrinter();
  SimPrinter(const SimPrinter&) = delete;
  SimPrinter& operator=(const SimPrinter&) = delete;

  // Opens the line and starts answering: a pseudo-terminal, or the TCP port set by Listen
  // (MakeLine). False with a reason in *error.
  bool Start(std::string* error = nullptr);
  // Stops the worker and closes the line.
  void Stop();
  // The line from the next Start on: a TCP port (options.port >= 0) instead of a pseudo-terminal.
  void Listen(const ListenOptions& options) { listen_ = options; }
  // What the driver opens: a device such as /dev/pts/7, or a port map entry such as
  // tcp://127.0.0.1:4001.
  std::string device_path() const { return line_ ? line_->Where() : std::string(); }
  // True once the printer hung up (SetHangUpAfter) or the line failed.
  bool line_gone() const { return line_gone_; }

  // Every frame received so far, whole, in order of arrival.
  std::vector<std::string> Frames() const;
  size_t FrameCount() const;
  // Waits until at least count frames have arrived; false when timeout_ms passed first.
  bool WaitForFrames(size_t count, int timeout_ms) const;
  // Appends each frame from now on to path as one line of lowercase hex. False with the
  // system's reason in *error (when not null) if it cannot open.
  bool SetRecordFile(const std::string& path, std::string* error = nullptr);
  // The paper roll: what the printer printed for the commands it accepted, in the printer's
  // bytes (Windows-1252), one '\n' a line.
  std::string PaperRoll() const;
  // Appends each roll line from now on to path as well, as a text file of the system: UTF-8
  // decoded from Windows-1252 (Cp1252ToUtf8), so that a text sent in another encoding reads
  // wrong there as it would on paper; CR LF line ends on Windows. False with the system's reason
  // in *error (when not null) if it cannot open. Once a write to it fails (a full disk), the
  // printer is out of paper: the status read ("00") and every frame that would print are
  // answered with the paper-out status, until the roll is set again.
  bool SetRollFile(const std::string& path, std::string* error = nullptr);

  // The status byte answered to a code (default '!'; "53" defaults to 2, data follows).
  void SetStatus(const std::string& code, uint8_t status);
  // No answer at all to the code: for the next `frames` frames of it, or for all (kAlways).
  // 0 ends the silence.
  void SetSilent(const std::string& code, int frames = kAlways);
  // The frames of the code are carried out (the fiscal memory changes, the roll prints) but their
  // answer is lost on the way: for the next `frames` frames of it, or for all (kAlways). 0 ends
  // it. The driver reports 10 after its timeout, as for a silent code, yet the command was done.
  void SetLostReply(const std::string& code, int frames = kAlways);
  // A pause before every answer.
  void SetDelay(int ms);
  // Sends only `bytes` of the 30 bytes of register data ("04"); -1 sends all.
  void SetPartialReply(int bytes);
  // Paces both directions as a 9600-baud line: about 1.04 ms per byte received and sent.
  void SetPacing(bool on);
  // Sends every answer in pieces of `bytes`, pausing `pause_ms` between pieces: a printer that
  // streams its data slowly. 0 bytes: each answer in one piece.
  void SetChunks(int bytes, int pause_ms);
  // The `frames`-th frame from now is recorded, not answered, and the line is closed (both ends
  // the simulator holds). 0 cancels.
  void SetHangUpAfter(int frames);
  // The data stream of a reading ("16", modes '4'..'7'), sent before its ETX; empty: default.
  void SetReadingText(const std::string& text);
  // CMC-7 data sent after status 2 for "53"; empty: a default line.
  void SetCmc7Data(const std::string& data);
  // The answer to a raw command ("60"); empty: an echo of the command text (EchoText).
  void SetFreeText(const std::string& text);
  // The register data for "04" (cut or blank-filled to 30); empty: derived from the register field.
  void SetRegisterData(const std::string& data);
  // Back to the defaults: every setting above except the record and roll files.
  void ResetBehaviours();
  // Out of paper from the next frame on, as when the roll file fails (true), or a new roll (false):
  // the status read and every frame that would print are answered with the paper-out status.
  void SetPaperOut(bool on);
  // A stopped mechanism from the next frame on: every frame is answered with the printer-error
  // status and none is carried out. ResetBehaviours ends it.
  void SetPrinterError(bool on);

  // The settings above as they stand, for showing them.
  struct Behaviours {
    ReplySettings replies;
    Faults faults;
    bool paper_out = false;
  };
  Behaviours CurrentBehaviours() const;
  // Told of every frame from the next one on (null: nobody). The printer keeps the observer for
  // as long as it may still tell it of a frame.
  void SetObserver(std::shared_ptr<FrameObserver> observer);

  // The fiscal mode: from now on the fiscal codes are answered by the rules of a fiscal memory,
  // kept in state_file when it is not empty. Call before Start(). False with a reason (the
  // printer is then in the plain mode).
  bool EnableFiscal(const std::string& state_file, std::string* error,
                    FiscalPrinter::Clock clock = FiscalPrinter::Clock());
  // The fiscal memory, or null in the plain mode.
  FiscalPrinter* fiscal() { return fiscal_.get(); }

 private:
  void Run();
  // Records the frame and decides what to do with it, under the lock.
  Plan Receive(const std::string& frame, std::shared_ptr<FrameObserver>* observer);
  // What the printer answered to a frame (or would have, for a lost reply) and printed for it.
  struct Answered {
    std::string reply;
    std::string roll;
  };
  Answered Answer(const std::string& frame, const Plan& plan);
  // The fiscal rules' answer, when they answer the frame. False when they do not.
  bool AnswerFiscal(const std::string& frame, const Plan& plan, Answered* answered);
  static void Tell(FrameObserver* observer, std::chrono::system_clock::time_point arrived,
                   const std::string& frame, Plan plan, Answered answered);
  void AppendRoll(const std::string& lines);
  // Sleeps up to ms, in short slices so that Stop() is not held up. False once stopping.
  bool Pause(int ms);
  bool PauseUntil(std::chrono::steady_clock::time_point until);
  bool WriteReply(const std::string& reply, bool pacing);
  bool WriteChunked(const std::string& reply, const Plan& plan);

  ListenOptions listen_;
  std::unique_ptr<Line> line_;
  WorkerThread worker_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> line_gone_{false};

  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<std::string> frames_;
  std::string roll_;
  AppendFile record_file_;
  AppendFile roll_file_;
  bool paper_out_ = false;  // the roll file failed a write, or SetPaperOut; until a new roll
  ReplySettings replies_;
  Faults faults_;
  std::shared_ptr<FrameObserver> observer_;
  std::unique_ptr<FiscalPrinter> fiscal_;  // set before the worker starts, then only read
};

}  // namespace ecfsim
